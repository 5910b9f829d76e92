// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/displaytime.h"
#include "support/eventloopwait.h"
#include "support/testfiles.h"
#include "support/windowsession.h"
#include "support/windowsessiontest.h"
#include "ui/logviewdialog.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace
{

// Checks the log dialog of the real window against the simulator's own dump of the same log. Each
// data row starts a WindowSession with its device options, waits for the connection and clicks the
// read button. The table is then compared cell by cell, with shown() giving the expected text and
// tableRow() the actual one. The save column picks the ending: the save button writes one CSV
// file, or Escape closes the dialog and the folder must stay as it was.
constexpr int answerTimeoutMs = 20000;

// The simulator's own record of its log, one line a row: titles, then time and values.
QVector<QStringList> deviceLog(const SimulatorProcess &sim)
{
    QVector<QStringList> rows;
    for (const QString &line : QString::fromUtf8(sim.dump("log.txt")).split('\n', Qt::SkipEmptyParts))
        rows.append(line.split(','));
    return rows;
}

// A row of the table as the window should show the device's line.
QStringList shown(const QStringList &deviceLine, const QString &checksum)
{
    QStringList row;
    QDateTime time = QDateTime::fromString(deviceLine.at(0), Qt::ISODate);
    // Relabels the time as UTC and leaves its figures alone; toUTC() would shift them by the local
    // offset.
    time.setTimeSpec(Qt::UTC);
    row << DisplayTime::text(time);
    // The default locale picks the decimal sign, so the expected text follows the machine as the
    // window does. With six significant digits 21.123456 is expected as 21.1235.
    for (int i = 1; i < deviceLine.size(); ++i)
        row << QLocale().toString(deviceLine.at(i).toDouble(), 'g', 6);
    // The dump has no checksum column, so the expected verdict is added last, under the table's
    // CRC title.
    return row << checksum;
}

QStringList tableRow(const QAbstractItemModel &model, int row)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
    return cells;
}

QStringList headers(const QAbstractItemModel &model)
{
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    return titles;
}

} // namespace

// Read shows the device log in a table of the window, saved as CSV only from there.
class tst_LogViewWindowE2e : public WindowSessionTest
{
    Q_OBJECT

private slots:
    void showsLogAndSavesOnlyOnSave_data();
    void showsLogAndSavesOnlyOnSave();
};

void tst_LogViewWindowE2e::showsLogAndSavesOnlyOnSave_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << QStringList() << 6 << "correct"
                           << "6 log entries" << true;
    QTest::newRow("closed") << QStringList() << 6 << "correct"
                            << "6 log entries" << false;
    // The row count stays 6: an entry read twice still takes one row, and the repeat shows only in
    // its checksum text.
    QTest::newRow("every entry repeated, saved")
        << QStringList { "--bad-crc", "1" } << 6 << "correct, read 2 times"
        << "6 log entries" << true;
    // The entries before one whose CRC never passes are shown, with why the read stopped.
    QTest::newRow("damaged entry, saved")
        << QStringList { "--bad-entry", "4" } << 3 << "correct"
        << "The read ended after 3 entries: Log entry 4 of 6 could not be read" << true;
    QTest::newRow("damaged entry, closed")
        << QStringList { "--bad-entry", "4" } << 3 << "correct"
        << "The read ended after 3 entries: Log entry 4 of 6 could not be read" << false;
}

void tst_LogViewWindowE2e::showsLogAndSavesOnlyOnSave()
{
    QFETCH(QStringList, options);
    QFETCH(int, rows);
    QFETCH(QString, checksum);
    QFETCH(QString, summary);
    QFETCH(bool, save);
    WindowSession s;
    QVERIFY(s.start(options + QStringList { "--log-entries", "6" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const QVector<QStringList> device = deviceLog(s.simulator);
    // One row of titles and the six entries asked for with --log-entries.
    QCOMPARE(device.size(), 7);

    s.button("readLogButton")->click();

    auto *dialog = s.window.findChild<LogViewDialog *>();
    QVERIFY(dialog);
    QVERIFY(EventLoopWait::until([&] { return dialog->isVisible(); }, answerTimeoutMs));
    QVERIFY(s.button("readLogButton")->isEnabled());
    const QString told = dialog->findChild<QLabel *>("logSummary")->text();
    // Only the start is compared, since the summary may go on after the expected words. The full
    // text is printed on failure.
    QVERIFY2(told.startsWith(summary), qPrintable(told));
    const QAbstractItemModel &model = *dialog->findChild<QTableView *>("logTable")->model();
    QCOMPARE(headers(model), device.at(0) + QStringList { "CRC" });
    QCOMPARE(model.rowCount(), rows);
    // Table row 0 belongs to device row 1, as device row 0 holds the titles. After a damaged entry
    // only the first three entries are compared.
    for (int row = 0; row < rows; ++row)
        QCOMPARE(tableRow(model, row), shown(device.at(row + 1), checksum));

    const QString file = s.dir.filePath("log.csv");
    // Listed before the dialog closes, so that a file written under any name would show, not just
    // log.csv.
    const QStringList before = QDir(s.dir.path()).entryList(QDir::Files);
    if (save) {
        // The answer has to be queued before the click; the empty list afterwards shows that it
        // was used.
        fileAnswers << file;
        dialog->findChild<QPushButton *>("saveLogButton")->click();
        QVERIFY(fileAnswers.isEmpty());
        const QList<QByteArray> lines = TestFiles::readAll(file).split('\n');
        // Titles, the entries and the empty piece that split() leaves after the last newline: 6
        // entries give 8 pieces, 3 give 5.
        QCOMPARE(lines.size(), rows + 2);
        QCOMPARE(QString::fromUtf8(lines.at(0)), device.at(0).join(','));
        QVERIFY(dialog->isVisible());
    } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files), before);
        QVERIFY(!QFile::exists(file));
    }
}

QTEST_MAIN(tst_LogViewWindowE2e)
#include "tst_logviewwindowe2e.moc"
