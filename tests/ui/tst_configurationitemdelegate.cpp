// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/configurationeditor.h"
#include "ui/configurationitemdelegate.h"

#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <limits>
#include <memory>

class TestConfigurationItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void editorMatchesTypeAndLimits_data();
    void editorMatchesTypeAndLimits();
};

void TestConfigurationItemDelegate::editorMatchesTypeAndLimits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("int") << 1 << 1.0f << 60.0f << true << "Allowed: from 1 to 60";
    QTest::newRow("int with decimal limits") << 1 << -0.5f << 10.7f << true << "Allowed: from -0.5 to 10.7";
    QTest::newRow("int not a number")
        << 1 << std::numeric_limits<float>::quiet_NaN() << 5.0f << true << "Allowed: from nan to 5";
    QTest::newRow("float") << 2 << -5.25f << 99.5f << true << "Allowed: from -5.25 to 99.5";
    QTest::newRow("text without limit") << 0 << 0.0f << 0.0f << true << "";
    QTest::newRow("text") << 0 << 0.0f << 20.0f << true << "Allowed: at most 20 characters";
    QTest::newRow("text beyond range")
        << 0 << 0.0f << 1e20f << true << "Allowed: at most 1000000000 characters";
    QTest::newRow("unknown type") << 7 << 0.0f << 10.0f << false << "";
    QTest::newRow("negative type") << -1 << 0.0f << 10.0f << false << "";
}

// A plain field for every known type: a validator or a maximum length would drop what is typed.
void TestConfigurationItemDelegate::editorMatchesTypeAndLimits()
{
    QFETCH(int, type);
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(bool, editor);
    QFETCH(QString, toolTip);

    ConfigurationEditor table;
    table.setItems(
        { { "G", "Parameter", "p", minimum, maximum, static_cast<ConfigurationValueType>(type) } });
    QAbstractItemDelegate *delegate = table.itemDelegateForColumn(2);
    QVERIFY(qobject_cast<ConfigurationItemDelegate *>(delegate));
    const QModelIndex index = table.model()->index(0, 2);

    table.setValue("p", "3");

    std::unique_ptr<QWidget> field(delegate->createEditor(table.viewport(), QStyleOptionViewItem(), index));
    if (field)
        delegate->setEditorData(field.get(), index);

    QCOMPARE(bool(field), editor);
    if (!editor)
        return;
    auto *lineEdit = qobject_cast<QLineEdit *>(field.get());
    QVERIFY(lineEdit);
    QVERIFY(!lineEdit->validator());
    QCOMPARE(lineEdit->maxLength(), QLineEdit().maxLength());
    QCOMPARE(lineEdit->toolTip(), toolTip);
}

QTEST_MAIN(TestConfigurationItemDelegate)
#include "tst_configurationitemdelegate.moc"
