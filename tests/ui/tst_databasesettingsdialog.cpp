// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/databasechoice.h"
#include "storage/localstoragesqlite.h"
#include "support/fakesettings.h"
#include "support/postgresserver.h"
#include "ui/databasesettingsdialog.h"

#include <QCheckBox>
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
    void firstServerGetsTheEarlierPolls_data();
    void firstServerGetsTheEarlierPolls();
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
    DatabaseSettingsDialog dialog(&preferences, QString());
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

void TestDatabaseSettingsDialog::firstServerGetsTheEarlierPolls_data()
{
    QTest::addColumn<bool>("serverBefore");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("push");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("polls");
    QTest::newRow("first server, pushed") << false << true << true << true << 120;
    QTest::newRow("first server, not asked to") << false << true << false << true << 0;
    // The file sends its later polls by itself: nothing to offer.
    QTest::newRow("server chosen before") << true << true << true << true << 0;
    QTest::newRow("server out of reach") << false << false << true << false << 0;
}

void TestDatabaseSettingsDialog::firstServerGetsTheEarlierPolls()
{
    QFETCH(bool, serverBefore);
    QFETCH(bool, reachable);
    QFETCH(bool, push);
    QFETCH(bool, accepted);
    QFETCH(int, polls);
    PostgresServer server;
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    QTemporaryDir folder;
    const QString file = folder.filePath("measurements.db");
    {
        LocalStorageSqlite store;
        qint64 deviceId = 0;
        QVERIFY(store.open(file) && store.addDevice({ "1.0", "A", "W1", "ZT-500" }, deviceId));
        const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < 120; ++i)
            QVERIFY(store.addPoll(deviceId, { MeasurementState::Ready, start.addSecs(60 * i) },
                                  { { "CO2", true, 400.0 + i }, { "T", true, 21.5 } }));
    }
    const QString url = reachable ? server.url() : "postgresql://zeltra@/zeltra?host=/nonexistent&port=1";
    FakeSettings preferences;
    preferences.setValue(DatabaseChoice::kindKey, serverBefore ? "server" : "file");
    DatabaseSettingsDialog dialog(&preferences, file);
    auto *box = dialog.findChild<QCheckBox *>("push");
    QCOMPARE(box->isHidden(), serverBefore);
    box->setChecked(push);
    dialog.findChildren<QRadioButton *>().at(1)->setChecked(true);
    dialog.findChild<QLineEdit *>("serverUrl")->setText(url);
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(preferences.values.value(DatabaseChoice::kindKey), QVariant("server"));
    const QString problem = dialog.findChild<QLabel *>("problem")->text();
    QVERIFY2(accepted == problem.isEmpty() && (accepted || problem.contains("Unable to reach")), qPrintable(problem));
    if (!reachable)
        return;
    const QVariantList stored = server.query({ "select count(*) || ' ' || coalesce(sum(v.value), 0) from "
                                               "zeltra.measurement_value v join zeltra.measurement_type t on "
                                               "t.id = v.measurement_type_id where t.name = 'CO2'" },
                                             &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stored.value(0).toString(), QStringLiteral("%1 %2").arg(polls).arg(polls ? 400 * 120 + 119 * 60 : 0));
}

QTEST_MAIN(TestDatabaseSettingsDialog)
#include "tst_databasesettingsdialog.moc"
