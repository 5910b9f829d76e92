// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/configurationeditor.h"
#include "ui/configurationitemdelegate.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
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
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<double>("expectedMinimum");
    QTest::addColumn<double>("expectedMaximum");

    const double noLimit = QLineEdit().maxLength();
    QTest::newRow("int truncated toward zero") << 1 << -0.5f << 10.7f << "QSpinBox" << 0.0 << 10.0;
    QTest::newRow("int negative") << 1 << -20.9f << -1.5f << "QSpinBox" << -20.0 << -1.0;
    QTest::newRow("int beyond range")
        << 1 << -1e20f << 1e20f << "QSpinBox" << double(std::numeric_limits<int>::min())
        << double(std::numeric_limits<int>::max());
    QTest::newRow("int not a number")
        << 1 << std::numeric_limits<float>::quiet_NaN() << 5.0f << "QSpinBox" << 0.0 << 5.0;
    QTest::newRow("float as is") << 2 << -5.25f << 99.5f << "QDoubleSpinBox" << -5.25 << 99.5;
    QTest::newRow("text without limit") << 0 << 0.0f << 0.0f << "QLineEdit" << 0.0 << noLimit;
    QTest::newRow("text limit truncated") << 0 << 0.0f << 8.9f << "QLineEdit" << 0.0 << 8.0;
    QTest::newRow("unknown type") << 7 << 0.0f << 10.0f << QString() << 0.0 << 0.0;
    QTest::newRow("negative type") << -1 << 0.0f << 10.0f << QString() << 0.0 << 0.0;
}

void TestConfigurationItemDelegate::editorMatchesTypeAndLimits()
{
    QFETCH(int, type);
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(QString, editorClass);
    QFETCH(double, expectedMinimum);
    QFETCH(double, expectedMaximum);

    ConfigurationEditor table;
    table.setItems(
        { { "G", "Parameter", "p", minimum, maximum, static_cast<ConfigurationValueType>(type) } });
    QAbstractItemDelegate *delegate = table.itemDelegateForColumn(2);
    QVERIFY(qobject_cast<ConfigurationItemDelegate *>(delegate));
    const QModelIndex index = table.model()->index(0, 2);

    std::unique_ptr<QWidget> editor(delegate->createEditor(table.viewport(), QStyleOptionViewItem(), index));

    if (editorClass.isEmpty()) {
        QVERIFY(!editor);
        return;
    }
    QVERIFY(editor);
    QVERIFY(editor->inherits(editorClass.toLatin1().constData()));
    if (auto *spinBox = qobject_cast<QSpinBox *>(editor.get())) {
        QCOMPARE(double(spinBox->minimum()), expectedMinimum);
        QCOMPARE(double(spinBox->maximum()), expectedMaximum);
    } else if (auto *doubleSpinBox = qobject_cast<QDoubleSpinBox *>(editor.get())) {
        QCOMPARE(doubleSpinBox->minimum(), expectedMinimum);
        QCOMPARE(doubleSpinBox->maximum(), expectedMaximum);
        QCOMPARE(doubleSpinBox->decimals(), 2);
    } else {
        QCOMPARE(double(qobject_cast<QLineEdit *>(editor.get())->maxLength()), expectedMaximum);
    }
}

QTEST_MAIN(TestConfigurationItemDelegate)
#include "tst_configurationitemdelegate.moc"
