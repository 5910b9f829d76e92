// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventloopwait.h"
#include "ui/configurationeditor.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// Each key as a keyboard sends it, also the keys that QTest only knows in ASCII.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

} // namespace

class TestConfigurationEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildsOneRowPerItem();
    void signalsOnlyWhileEnabled();
    void programsValuesAreNeverReported_data();
    void programsValuesAreNeverReported();
    void duplicateAliasesShareValues();
    void rowsStayTogetherWhenSorted_data();
    void rowsStayTogetherWhenSorted();
    void operatorEditIsSentOnlyWithinLimits_data();
    void operatorEditIsSentOnlyWithinLimits();
    void deviceValuesOutsideLimitsAreFlagged();
    void sentValuesAreMarkedUntilWritten();
    void deviceRefusalMarkedUntilEditedOrRead_data();
    void deviceRefusalMarkedUntilEditedOrRead();

private:
    static QVector<ConfigurationItem> fixture();

    ConfigurationEditor *editor = nullptr;
};

// The tests address these items by row, 0 for meas_int up to 3 for addr, so their order matters.
// The two numbers are the least and greatest value; for text the second is the longest length, 16
// characters for loc.
QVector<ConfigurationItem> TestConfigurationEditor::fixture()
{
    return {
        { "General", "Interval", "meas_int", 1, 3600, ConfigurationValueType::Int },
        { "General", "Location", "loc", 0, 16, ConfigurationValueType::Text },
        { "Sensor", "Offset", "t_off", -5, 5, ConfigurationValueType::Float },
        { "Sensor", "Address", "addr", 0, 247, ConfigurationValueType::Int },
    };
}

void TestConfigurationEditor::init()
{
    editor = new ConfigurationEditor();
    editor->setItems(fixture());
}

void TestConfigurationEditor::cleanup()
{
    delete editor;
    editor = nullptr;
}

void TestConfigurationEditor::buildsOneRowPerItem()
{
    QCOMPARE(editor->columnCount(), 3);
    QCOMPARE(editor->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
    QCOMPARE(editor->horizontalHeaderItem(1)->text(), QStringLiteral("Alias"));
    QCOMPARE(editor->horizontalHeaderItem(2)->text(), QStringLiteral("Value"));
    QCOMPARE(editor->aliases(), QStringList({ "meas_int", "loc", "t_off", "addr" }));
    QCOMPARE(editor->item(2, 0)->text(), QStringLiteral("Offset"));
    // Exact flags, so the name and alias cells are known not to be editable.
    QCOMPARE(editor->item(2, 0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(editor->item(2, 1)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(editor->item(2, 2)->flags() & Qt::ItemIsEditable);
    QCOMPARE(editor->item(2, 2)->text(), QString());

    // An empty list takes the rows away but leaves the three columns.
    editor->setItems({});
    QCOMPARE(editor->rowCount(), 0);
    QCOMPARE(editor->columnCount(), 3);
}

void TestConfigurationEditor::signalsOnlyWhileEnabled()
{
    QSignalSpy changed(editor, &ConfigurationEditor::valueChanged);
    editor->setEnabled(false);
    // Neither rebuilding the rows nor a changed cell is reported while the table is disabled.
    editor->setItems(fixture());
    editor->item(0, 2)->setText("60");
    QCOMPARE(changed.count(), 0);

    editor->setEnabled(true);
    // Row 3 is addr, and the signal carries the alias and the new text.
    editor->item(3, 2)->setText("5");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first(), QVariantList({ "addr", "5" }));
}

void TestConfigurationEditor::programsValuesAreNeverReported_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("sorted");
    QTest::newRow("enabled") << true << false;
    QTest::newRow("enabled, sorted by value") << true << true;
    QTest::newRow("disabled") << false << false;
}

void TestConfigurationEditor::programsValuesAreNeverReported()
{
    QFETCH(bool, enabled);
    QFETCH(bool, sorted);
    editor->setSortingEnabled(sorted);
    editor->sortByColumn(2, Qt::AscendingOrder);
    editor->setEnabled(enabled);
    QSignalSpy changed(editor, &ConfigurationEditor::valueChanged);
    // The values the device reports, read again and again, and the rows built anew for its model.
    for (const char *value : { "12", "13" }) {
        editor->setValue("meas_int", value);
        editor->setValue("addr", value);
        editor->setItems(fixture());
        editor->setValue("loc", value);
    }
    QCOMPARE(changed.count(), 0);
    // Sorting by value may have moved loc from row 1, so its row is looked up by alias.
    QCOMPARE(editor->item(editor->aliases().indexOf("loc"), 2)->text(), QString("13"));
}

void TestConfigurationEditor::duplicateAliasesShareValues()
{
    // Sorted by value, every new value moves its row while the others are still to be set.
    editor->setSortingEnabled(true);
    editor->sortByColumn(2, Qt::AscendingOrder);
    editor->setItems({ { "A", "First", "a", 0, 9, ConfigurationValueType::Int },
                       { "B", "Second", "a", 0, 9, ConfigurationValueType::Int },
                       { "C", "Third", "a", 0, 9, ConfigurationValueType::Int } });
    QSignalSpy changed(editor, &ConfigurationEditor::valueChanged);
    editor->setEnabled(false);
    editor->setValue("a", "7");
    for (int row = 0; row < 3; ++row)
        QCOMPARE(editor->item(row, 2)->text(), QStringLiteral("7"));

    editor->setEnabled(true);
    // One edit gives one signal, though three rows share the alias.
    editor->item(1, 2)->setText("8");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first(), QVariantList({ "a", "8" }));
}

void TestConfigurationEditor::rowsStayTogetherWhenSorted_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::newRow("name descending") << 0 << Qt::DescendingOrder;
    QTest::newRow("alias ascending") << 1 << Qt::AscendingOrder;
    QTest::newRow("value descending") << 2 << Qt::DescendingOrder;
}

void TestConfigurationEditor::rowsStayTogetherWhenSorted()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    editor->setSortingEnabled(true);
    editor->sortByColumn(column, order);

    // With sorting on, a table widget moves a row as soon as its cell in the sorted column is set,
    // so cells filled in afterwards by row number would land in another item's row.
    editor->setItems(fixture());
    const QVector<ConfigurationItem> items = fixture();
    // The name in capitals serves as the value, so each value shows which item it belongs to:
    // Offset gets OFFSET.
    for (const ConfigurationItem &item : items)
        editor->setValue(item.alias, item.name.toUpper());

    QCOMPARE(editor->rowCount(), items.size());
    for (int row = 0; row < editor->rowCount(); ++row) {
        const QString name = editor->item(row, 0)->text();
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const ConfigurationItem &item) { return item.name == name; });
        QVERIFY(it != items.end());
        QCOMPARE(editor->item(row, 1)->text(), it->alias);
        QCOMPARE(editor->item(row, 2)->text(), name.toUpper());
        // The value cell keeps its item's type and maximum under these roles, so they too have to
        // move with the row.
        QCOMPARE(editor->item(row, 2)->data(Qt::UserRole + 1).toInt(), int(it->type));
        QCOMPARE(editor->item(row, 2)->data(Qt::UserRole + 3).toFloat(), it->max);
    }
    // aliases() has to follow the rows as sorted, not the order of setItems().
    QStringList sorted = editor->aliases();
    QStringList expected;
    for (int row = 0; row < editor->rowCount(); ++row)
        expected.append(editor->item(row, 1)->text());
    QCOMPARE(sorted, expected);
}

void TestConfigurationEditor::operatorEditIsSentOnlyWithinLimits_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("limits");
    QTest::newRow("whole number") << 3 << "247" << true << "Allowed: from 0 to 247";
    QTest::newRow("over the maximum") << 3 << "999" << false << "Allowed: from 0 to 247";
    QTest::newRow("below the minimum") << 0 << "0" << false << "Allowed: from 1 to 3600";
    QTest::newRow("no number") << 3 << "" << false << "Allowed: from 0 to 247";
    QTest::newRow("decimal") << 2 << "-4.75" << true << "Allowed: from -5 to 5";
    QTest::newRow("decimal comma") << 2 << "1,5" << false << "Allowed: from -5 to 5";
    QTest::newRow("text at its limit") << 1 << "Hill 7 north 123" << true << "at most 16 characters";
    QTest::newRow("text too long") << 1 << "Station on the hill north 7" << false << "at most 16 characters";
    QTest::newRow("text") << 1 << "Hill 7" << true << "at most 16 characters";
    QTest::newRow("Latin-1 text") << 1 << "Café Åsa ½" << true << "at most 16 characters";
    // The device would store question marks for them.
    QTest::newRow("text the device cannot take")
        << 1 << "Hill € 日本" << false << "holds characters the device cannot take: € (U+20AC), 日 (U+65E5), 本 (U+672C)";
}

// Typed as the operator does: every key stays, and what the limits do not take is shown, never sent.
void TestConfigurationEditor::operatorEditIsSentOnlyWithinLimits()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    QFETCH(QString, limits);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    editor->setValue(editor->aliases().at(row), "1");
    QSignalSpy changed(editor, &ConfigurationEditor::valueChanged);

    editor->editItem(editor->item(row, 2));
    auto *field = editor->viewport()->findChild<QLineEdit *>();
    QVERIFY(field);
    QVERIFY(field->validator() == nullptr);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, typed);
    QCOMPARE(field->text(), typed);
    QCOMPARE(field->styleSheet().contains("red"), !sent);
    QVERIFY2(field->toolTip().contains(limits), qPrintable(field->toolTip()));
    QTest::keyClick(field, Qt::Key_Return);

    // The delegate commits on Return through a queued call.
    EventLoopWait::until([&] { return editor->item(row, 2)->text() == typed; });
    QCOMPARE(editor->item(row, 2)->text(), typed);
    QCOMPARE(changed.count(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(changed.first(), QVariantList({ editor->aliases().at(row), typed }));
    const QTableWidgetItem *cell = editor->item(row, 2);
    QCOMPARE(cell->foreground().color() == Qt::red, !sent);
    QVERIFY2(cell->toolTip().contains(limits), qPrintable(cell->toolTip()));
    QCOMPARE(cell->toolTip().contains("not sent"), !sent);
}

void TestConfigurationEditor::deviceValuesOutsideLimitsAreFlagged()
{
    QSignalSpy changed(editor, &ConfigurationEditor::valueChanged);
    editor->setEnabled(true);
    // 300 is over the maximum of 247 for addr, and the text for loc is longer than 16 characters.
    editor->setValue("addr", "300");
    editor->setValue("loc", "A site name of 27 characters");

    for (int row : { 3, 1 }) {
        const QTableWidgetItem *cell = editor->item(row, 2);
        QCOMPARE(cell->foreground().color(), QColor(Qt::red));
        QVERIFY2(cell->toolTip().startsWith("The device holds \"" + cell->text() + "\""),
                 qPrintable(cell->toolTip()));
    }
    // The text is shown in full, not cut to the limit.
    QCOMPARE(editor->item(1, 2)->text(), QString("A site name of 27 characters"));

    editor->setValue("addr", "5");
    // Within the limits again, the cell has no brush of its own, so the table's normal colour
    // applies.
    QCOMPARE(editor->item(3, 2)->foreground().style(), Qt::NoBrush);
    QCOMPARE(editor->item(3, 2)->toolTip(), QString("Allowed: from 0 to 247"));
    QCOMPARE(changed.count(), 0);
}

void TestConfigurationEditor::sentValuesAreMarkedUntilWritten()
{
    const QString marker("Sent, not yet written to EEPROM");
    editor->setValue("addr", "5");
    editor->setValueSent("addr");
    // The pointer is used to the end of the test, so setValue(), setValuesWritten() and
    // clearValues() have to change this item in place; a replaced one would be deleted.
    QTableWidgetItem *cell = editor->item(3, 2);
    QVERIFY(cell->font().italic());
    QVERIFY2(cell->toolTip().contains(marker), qPrintable(cell->toolTip()));
    QVERIFY(!editor->item(0, 2)->font().italic());

    // Read back, the value is still only in the device's memory.
    editor->setValue("addr", "6");
    QVERIFY(cell->font().italic());

    editor->setValuesWritten();
    QVERIFY(!cell->font().italic());
    QVERIFY(!cell->toolTip().contains(marker));

    // Marked anew, because clearing the values has to drop the mark as well.
    editor->setValueSent("addr");
    editor->clearValues();
    QVERIFY(!cell->font().italic());
}

void TestConfigurationEditor::deviceRefusalMarkedUntilEditedOrRead_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("edited again") << "edit";
    QTest::newRow("read from the device") << "read";
    QTest::newRow("device gone") << "clear";
}

void TestConfigurationEditor::deviceRefusalMarkedUntilEditedOrRead()
{
    QFETCH(QString, then);
    editor->setEnabled(true);
    editor->setValue("addr", "5");
    QTableWidgetItem *cell = editor->item(3, 2);
    cell->setText("7");
    editor->setValueRefused("addr", "it did not answer");
    QCOMPARE(cell->foreground().color(), QColor(Qt::red));
    QVERIFY2(cell->toolTip().startsWith("The device did not take \"7\": it did not answer."),
             qPrintable(cell->toolTip()));
    QCOMPARE(cell->text(), QString("7"));
    // Written to EEPROM or not, the device still holds its own value.
    editor->setValuesWritten();
    QCOMPARE(cell->foreground().color(), QColor(Qt::red));

    if (then == "edit")
        cell->setText("8");
    else if (then == "read")
        editor->setValue("addr", "5");
    else
        editor->clearValues();
    QCOMPARE(cell->foreground().style(), Qt::NoBrush);
    QVERIFY2(!cell->toolTip().contains("did not take"), qPrintable(cell->toolTip()));
}

QTEST_MAIN(TestConfigurationEditor)
#include "tst_configurationeditor.moc"
