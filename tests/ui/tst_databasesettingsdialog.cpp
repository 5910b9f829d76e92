// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/databasechoice.h"
#include "support/fakesettings.h"
#include "ui/databasesettingsdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

class TestDatabaseSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
};

void TestDatabaseSettingsDialog::choice_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("storedKind");
    QTest::addColumn<QVariant>("storedUrl");
    const QString url = "postgresql://lab@db.example:5432/zeltra";
    QTest::newRow("local file") << false << "" << true << QVariant("file") << QVariant();
    QTest::newRow("server") << true << url << true << QVariant("server") << QVariant(url);
    QTest::newRow("local file, address kept for later") << false << url << true << QVariant("file") << QVariant(url);
    QTest::newRow("password refused") << true << "postgresql://lab:secret@db.example/zeltra" << false << QVariant()
                                      << QVariant();
    QTest::newRow("local file, password never kept")
        << false << "postgresql://lab:secret@db.example/zeltra" << true << QVariant("file") << QVariant();
    QTest::newRow("not a server address") << true << "/home/lab/measurements.db" << false << QVariant() << QVariant();
    const QString tls = url + "?sslmode=verify-full&sslrootcert=/etc/zeltra/lab-ca.pem";
    QTest::newRow("libpq's parameters") << true << tls << true << QVariant("server") << QVariant(tls);
    QTest::newRow("a parameter libpq does not know")
        << true << url + "?sslmdoe=verify-full" << false << QVariant() << QVariant();
}

void TestDatabaseSettingsDialog::choice()
{
    QFETCH(bool, server);
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QFETCH(QVariant, storedKind);
    QFETCH(QVariant, storedUrl);
    FakeSettings preferences;
    DatabaseSettingsDialog dialog(&preferences);
    const QList<QRadioButton *> buttons = dialog.findChildren<QRadioButton *>();
    QCOMPARE(buttons.size(), 2);
    buttons.at(server ? 1 : 0)->setChecked(true);
    dialog.findChild<QLineEdit *>("serverUrl")->setText(url);
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(preferences.values.value(DatabaseChoice::kindKey), storedKind);
    QCOMPARE(preferences.values.value(DatabaseChoice::serverKey), storedUrl);
    QCOMPARE(dialog.findChild<QLabel *>("problem")->text().isEmpty(), accepted);
}

QTEST_MAIN(TestDatabaseSettingsDialog)
#include "tst_databasesettingsdialog.moc"
