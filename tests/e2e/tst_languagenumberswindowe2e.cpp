// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/translation.h"
#include "support/eventloopwait.h"
#include "support/testfiles.h"
#include "support/windowsession.h"
#include "support/windowsessiontest.h"
#include "ui/logviewdialog.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace
{

// Runs the main window in German against the simulator and checks that numbers are shown and
// accepted with a decimal comma, while commands to the device and the saved log file use a point.
// One test types into a configuration cell and follows the text to the cell, its colour and the
// bytes the simulator received. The other compares a live value, the log table and the saved file
// with the simulator's own data. Answers arrive asynchronously, so each step waits for the window
// before reading it.
constexpr int answerTimeoutMs = 20000;

QString withComma(double value)
{
    // QString::number() writes a point whatever the language, so the expected text does not depend
    // on the translation under test: 0.018 gives "0,018".
    return QString::number(value).replace('.', ',');
}

} // namespace

// The window in German: its numbers with the decimal comma, its files and the device with the point.
class tst_LanguageNumbersWindowE2e : public WindowSessionTest
{
    Q_OBJECT

public:
    // The language is set on construction, before a test creates its window.
    tst_LanguageNumbersWindowE2e() { Translation::useLanguage(QLocale(QLocale::German)); }

private slots:
    void editorShowsAndTakesDecimalComma_data();
    void editorShowsAndTakesDecimalComma();
    void liveValuesAndLogShowCommaFileKeepsPoint();
};

void tst_LanguageNumbersWindowE2e::editorShowsAndTakesDecimalComma_data()
{
    QTest::addColumn<QString>("typed");
    // An empty value means the input must be refused and nothing sent.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma") << "1,5"
                           << "1.5"
                           << "1,5";
    // Taken, and shown in the language's form.
    QTest::newRow("point, as files write it") << "1.5"
                                              << "1.5"
                                              << "1,5";
    QTest::newRow("comma, below the limits") << "0,25" << QString() << "0,25";
    QTest::newRow("two commas") << "1,5,0" << QString() << "1,5,0";
}

void tst_LanguageNumbersWindowE2e::editorShowsAndTakesDecimalComma()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    WindowSession s;
    QVERIFY(s.start({ "--float-decimals", "3" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    auto *editor = s.window.findChild<QTableWidget *>("configuration");
    const int row = WindowSession::rowOf(editor, 1, "co2_gain");
    QVERIFY(row >= 0);
    QTableWidgetItem *cell = editor->item(row, 2);
    // The cell stays empty until the device answers; its format can be checked only after that.
    QVERIFY(EventLoopWait::until([&] { return !cell->text().isEmpty(); }, answerTimeoutMs));
    // The device's own value, as the simulator keeps it: three decimals.
    QVERIFY2(QRegExp("\\d,\\d{3}").exactMatch(cell->text()), qPrintable(cell->text()));
    // Establishes that the cell is not red beforehand, so red after the edit comes from the typed
    // text.
    QVERIFY(cell->foreground() != QBrush(Qt::red));

    editor->setCurrentItem(cell);
    editor->editItem(cell);
    // The line edit exists only while the cell is being edited, so it is looked up after
    // editItem().
    auto *field = editor->findChild<QLineEdit *>();
    QVERIFY(field);
    // With everything selected, typing replaces the device's value instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    // The field gets a style sheet while unacceptable text is in it, so the refusal is visible
    // before Return is pressed.
    QCOMPARE(field->styleSheet().isEmpty(), !sent.isEmpty());
    QTest::keyClick(field, Qt::Key_Return);

    EventLoopWait::until([&] { return cell->text() == shown; });
    QCOMPARE(cell->text(), shown);
    if (sent.isEmpty()) {
        QCOMPARE(cell->foreground().color(), QColor(Qt::red));
        // Both places are checked: a set job may still be waiting in the queue, or may already
        // have reached the device.
        QVERIFY(!s.queue->hasJob(JobSetValue));
        QVERIFY(!s.simulator.received().contains("\r\nset co2_gain"));
        return;
    }
    // The line ends on both sides make this match one whole command, so 1,5 typed must arrive as
    // exactly 1.5, not 1.50 or 1,5.
    QVERIFY(EventLoopWait::until(
        [&] { return s.simulator.received().contains(("\r\nset co2_gain=" + sent + "\r\n").toUtf8()); },
        answerTimeoutMs));
    QVERIFY(cell->foreground() != QBrush(Qt::red));
}

void tst_LanguageNumbersWindowE2e::liveValuesAndLogShowCommaFileKeepsPoint()
{
    WindowSession s;
    QVERIFY(s.start({ "--log-entries", "3" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const auto *table = s.window.findChild<QTableWidget *>("measurements");
    const int row = s.shownLiveRow("NO2", answerTimeoutMs);
    QVERIFY(row >= 0);
    const double ppb = s.storedValue("NO2");
    // A few parts per billion: a fraction of a ppm, such as 0,018.
    QVERIFY(ppb > 0 && ppb < 1000);
    // The stored value is in ppb and the window shows ppm: 18 becomes "0,018 ppm".
    QCOMPARE(table->item(row, 1)->text(), withComma(ppb / 1000) + " ppm");

    s.button("readLogButton")->click();
    auto *log = s.window.findChild<LogViewDialog *>();
    QVERIFY(EventLoopWait::until([&] { return log->isVisible(); }, answerTimeoutMs));
    // mid(1) drops the title line, leaving one line per entry.
    const QStringList device
        = QString::fromUtf8(s.simulator.dump("log.txt")).split('\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(device.size(), 3);
    const QAbstractItemModel &model = *log->findChild<QTableView *>("logTable")->model();
    const QString file = s.dir.filePath("log.csv");
    // The file name must be ready before the click, because saving asks for it.
    fileAnswers << file;
    log->findChild<QPushButton *>("saveLogButton")->click();
    const QList<QByteArray> saved = TestFiles::readAll(file).split('\n');
    // The two extra pieces are the title line and the empty text after the last newline: 3 entries
    // give 5.
    QCOMPARE(saved.size(), device.size() + 2);
    for (int entry = 0; entry < device.size(); ++entry) {
        const QStringList fields = device.at(entry).split(',');
        const QStringList written = QString::fromUtf8(saved.at(entry + 1)).split(',');
        // A decimal comma in the file would split a number in two and raise this count.
        QCOMPARE(written.size(), fields.size());
        // Starts at 1 because column 0 holds the time, not a number.
        for (int column = 1; column < fields.size(); ++column) {
            // Both sides go through double, so trailing zeros in the dump do not matter: 1.50 is
            // expected as "1,5" here and as "1.5" in the file.
            QCOMPARE(model.index(entry, column).data().toString(), withComma(fields.at(column).toDouble()));
            QCOMPARE(written.at(column), QString::number(fields.at(column).toDouble()));
        }
    }
}

QTEST_MAIN(tst_LanguageNumbersWindowE2e)
#include "tst_languagenumberswindowe2e.moc"
