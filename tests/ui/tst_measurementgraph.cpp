// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/measurementgraph.h"

#include "graph/graph.h"
#include "graph/valueaxes.h"
#include "storage/localstoragesqlite.h"
#include "ui/graphsettings.h"
#include "ui/typecolors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

// Drives the measurement graph dialog against a real SQLite file and checks what reaches its list,
// fields, chart lines and value axes. Before each test a temporary database gets three polls of
// one device and one of another, and a dialog is built that does not know the storage yet. Most
// tests then call open(), which hands over settings, storage and definitions in a fixed order and
// delivers the queued load, so results can be checked at once. Widgets are found by object name,
// so those names are part of what is tested. Expected values build on the polls stored at the
// start: T 10, 15, 20, O3 0.5 and X1 -3.
class TestMeasurementGraph : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these two around every test function and around every data row, so no row sees
    // polls or ticks left by another.
    void init();
    void cleanup();
    void openingLoadsDeviceAndSavedSelection();
    void reopeningShowsNewPollsAndSelection();
    void checkingTypesAddsAndRemovesLines();
    void clearUnchecksEverything();
    void openingWithoutSelectionShowsEveryLine();
    void changingDeviceListsItsTypes();
    void valueAxisSpansLinesWithMargin_data();
    void valueAxisSpansLinesWithMargin();
    void unitsConvertLinesAndLabels();
    void showLatestEndsRangeNow();
    void newPollJoinsTheOpenChart_data();
    void newPollJoinsTheOpenChart();
    void nonFiniteStoredValuesAreSkipped();
    void withoutStorageNothingLoads();
    void zoomReadsTheViewsOwnValues();
    void manualRangeIsSetPerAxis();
    void splitUnitAxesHaveRangesOfTheirOwn();
    void typedTimeIsTaken_data();
    void typedTimeIsTaken();
    void listIsSortedByNameAndShowsItsRows();

private:
    // Adds one poll with its readings. A failed QVERIFY in here leaves only this helper, though
    // the running test is still marked as failed.
    void storePoll(const DeviceDetails &device, const QDateTime &time,
                   const QVector<MeasurementReading> &readings);
    void open(const GraphSettings &settings, const QString &serial = "A100");
    GraphSettings settingsWith(const QStringList &types) const;
    QStringList listed() const;
    QListWidgetItem *listItem(const QString &name) const;
    // Looked up on each call rather than kept, because a test may replace the dialog and with it
    // the chart.
    Graph *graph() const { return dialog->findChild<Graph *>("chart"); }
    const QVector<GraphSeries> &lines() const { return graph()->lines(); }
    // What a line draws, as time and value.
    QVector<QPointF> drawn(int line) const;
    // The first axis only; value() gives a default axis when the chart has none, so an empty chart
    // does not crash the test.
    ValueAxis valueAxis() const { return graph()->valueAxes().value(0); }
    std::pair<double, double> axisRange(int axis) const
    {
        return { graph()->valueAxes().value(axis).minimum, graph()->valueAxes().value(axis).maximum };
    }

    // Shown in the device box as "ZT-1 - A100", the last field followed by the serial. open()
    // selects this device by default through that serial.
    const DeviceDetails deviceA { "1.0", "A", "A100", "ZT-1" };
    const DeviceDetails deviceB { "2.0", "B", "B200", "ZT-2" };
    // A fixed moment in UTC, so the stored times and the expected points do not depend on the
    // clock or time zone of the machine.
    const QDateTime start = QDateTime(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    // Declared in the order they depend on each other: members are destroyed in reverse, so the
    // dialog goes before the storage and the storage before its directory.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LocalStorageSqlite> storage;
    std::unique_ptr<MeasurementGraph> dialog;
};

void TestMeasurementGraph::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    storage = std::make_unique<LocalStorageSqlite>();
    QVERIFY(storage->open(dir->filePath("measurements.db")));
    // Polls at 12:00, 12:01 and 12:02 with T at 10, 15 and 20, while O3 and X1 stay flat. The
    // rising line tests scaling, the flat ones test axes without any span.
    for (int minute = 0; minute < 3; ++minute)
        storePoll(deviceA, start.addSecs(60 * minute),
                  { { "T", true, 10.0 + 5 * minute }, { "O3", true, 0.5 }, { "X1", true, -3.0 } });
    // The second device has a type the first lacks, which lets a change of device be seen in the
    // list.
    storePoll(deviceB, start.addSecs(30), { { "RH", true, 40.0 } });
    dialog = std::make_unique<MeasurementGraph>();
}

void TestMeasurementGraph::cleanup()
{
    // The dialog was given a bare pointer to the storage, so it must go first. The database is
    // closed before its directory is removed.
    dialog.reset();
    storage.reset();
    dir.reset();
}

void TestMeasurementGraph::storePoll(const DeviceDetails &device, const QDateTime &time,
                                     const QVector<MeasurementReading> &readings)
{
    qint64 deviceId = 0;
    // Called again for a device already stored; the id it fills in is the one the poll is filed
    // under, so polls of one device end up together.
    QVERIFY(storage->addDevice(device, deviceId));
    QVERIFY(storage->addPoll(deviceId, { MeasurementState::Ready, time }, readings));
}

// The main window's opening sequence.
void TestMeasurementGraph::open(const GraphSettings &settings, const QString &serial)
{
    // Only the serial is filled in, so the device has to be found by that alone.
    DeviceDetails connected;
    connected.serial = serial;
    dialog->setDisplayUnits({});
    dialog->setFrom(settings.from);
    dialog->setTo(settings.to);
    dialog->setMaximum(settings.maximum);
    dialog->setMinimum(settings.minimum);
    dialog->setManualRange(settings.manualRange);
    // Follows the single minimum and maximum. These ranges hold a pair per axis, and the test of
    // split axes expects them to decide what is shown.
    dialog->setValueRanges(settings.ranges);
    dialog->setStorage(storage.get());
    // X1, and the X2, CO2 and A9 of later tests, are left out on purpose: types without a
    // definition must still be listed and drawn, under their raw name and without a unit.
    dialog->setMeasurementDefinitions(
        { { "T", "Temperature", MeasurementUnit::Celsius, MeasurementType::AirTemperature, 1.0 },
          { "O3", "Ozone", MeasurementUnit::Ppm, MeasurementType::Pollutant, 2.0 },
          { "RH", "Humidity", MeasurementUnit::RelativeHumidity, MeasurementType::AirHumidity, 1.0 } });
    dialog->setShowLatest(settings.showLatest);
    dialog->fillDevices();
    dialog->selectDeviceBySerial(connected);
    dialog->endUpdate();
    // Comes after the device is chosen and the update ended. An empty list of types stands for no
    // saved choice and leads to every line being ticked.
    dialog->applySavedSelection(settings.measurementTypes);
    dialog->show();
    // Shown, the dialog reads its values from the event loop.
    QCoreApplication::sendPostedEvents(dialog.get(), QEvent::MetaCall);
}

GraphSettings TestMeasurementGraph::settingsWith(const QStringList &types) const
{
    GraphSettings settings;
    // An hour on both sides of the first poll, 11:00 to 13:00 UTC, so the fixture's polls lie well
    // inside and none sits on an edge.
    settings.from = start.addSecs(-3600);
    settings.to = start.addSecs(3600);
    settings.measurementTypes = types;
    settings.showLatest = false;
    return settings;
}

QStringList TestMeasurementGraph::listed() const
{
    auto *list = dialog->findChild<QListWidget *>("list");
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text() + (list->item(row)->checkState() == Qt::Checked ? "+" : "-");
    return texts;
}

QListWidgetItem *TestMeasurementGraph::listItem(const QString &name) const
{
    auto *list = dialog->findChild<QListWidget *>("list");
    for (int row = 0; row < list->count(); ++row) {
        // Matches the type's raw name kept in the item's data, not its text, which changes with
        // the display units. "O3" therefore finds the row reading "Ozone (ppm)".
        if (list->item(row)->data(Qt::UserRole + 2).toString() == name)
            return list->item(row);
    }
    // Callers use the result without a check, so a misspelt name ends the run in a crash rather
    // than a failed comparison.
    return nullptr;
}

QVector<QPointF> TestMeasurementGraph::drawn(int line) const
{
    QVector<QPointF> points;
    // An index past the last line gives a default line, and so an empty result instead of an
    // assertion.
    for (const GraphPoint &point : lines().value(line).points)
        points.append({ double(point.time), point.value });
    return points;
}

void TestMeasurementGraph::openingLoadsDeviceAndSavedSelection()
{
    open(settingsWith({ "T" }));

    QCOMPARE(dialog->findChild<QComboBox *>("deviceComboBox")->currentText(), QStringLiteral("ZT-1 - A100"));
    QVERIFY(dialog->findChild<QListWidget *>("list")->isEnabled());
    // The row of X1 ends in a space before the mark: the label keeps its separator even when there
    // is no unit to follow it.
    QCOMPARE(listed(), QStringList({ "Ozone (ppm)-", "Temperature (°C)+", "X1 -" }));
    // Colours are handed out in the list's order.
    TypeColors colors;
    // Asked for first only to use up the first colour, since Ozone stands above Temperature in the
    // list. Without this call T would get the wrong expected colour.
    colors.colorOf("O3");
    QCOMPARE(listItem("T")->foreground().color(), colors.colorOf("T"));
    QCOMPARE(lines().size(), 1);
    QCOMPARE(lines().first().name, QStringLiteral("Temperature"));
    QCOMPARE(lines().first().unit, QStringLiteral("°C"));
    QCOMPARE(lines().first().color, colors.colorOf("T"));
    const QVector<QPointF> expected { { double(start.toMSecsSinceEpoch()), 10.0 },
                                      { double(start.addSecs(60).toMSecsSinceEpoch()), 15.0 },
                                      { double(start.addSecs(120).toMSecsSinceEpoch()), 20.0 } };
    QCOMPARE(drawn(0), expected);
    // Freshly opened, the chart views the whole chosen range and not just the two minutes that
    // hold polls.
    QCOMPARE(graph()->viewFrom(), start.addSecs(-3600).toMSecsSinceEpoch());
    QCOMPARE(graph()->viewTo(), start.addSecs(3600).toMSecsSinceEpoch());
    QCOMPARE(dialog->selectedTypes(), QStringList { "T" });
}

void TestMeasurementGraph::reopeningShowsNewPollsAndSelection()
{
    open(settingsWith({ "T" }));
    // The same dialog object is opened again below, so anything it remembers from the first
    // showing would come to light here.
    dialog->close();
    storePoll(deviceA, start.addSecs(180),
              { { "T", true, 25.0 }, { "O3", true, 0.5 }, { "X1", true, -3.0 } });

    open(settingsWith({ "O3", "X1" }));

    QCOMPARE(listed(), QStringList({ "Ozone (ppm)+", "Temperature (°C)-", "X1 +" }));
    QCOMPARE(lines().size(), 2);
    QCOMPARE(lines().at(0).name, QStringLiteral("Ozone"));
    // Three polls from the start plus the one stored while the dialog was closed.
    QCOMPARE(drawn(0).size(), 4);
    QCOMPARE(lines().at(1).name, QStringLiteral("X1"));
    QCOMPARE(lines().at(1).unit, QString());
}

void TestMeasurementGraph::checkingTypesAddsAndRemovesLines()
{
    open(settingsWith({ "T" }));

    listItem("O3")->setCheckState(Qt::Checked);
    QCOMPARE(lines().size(), 2);
    // The selection keeps the order of ticking, so T stays ahead of O3 although the list sorts
    // Ozone above Temperature.
    QCOMPARE(dialog->selectedTypes(), QStringList({ "T", "O3" }));

    listItem("T")->setCheckState(Qt::Unchecked);
    QCOMPARE(lines().size(), 1);
    QCOMPARE(lines().first().name, QStringLiteral("Ozone"));
    QCOMPARE(dialog->selectedTypes(), QStringList { "O3" });
}

void TestMeasurementGraph::clearUnchecksEverything()
{
    open(settingsWith({ "T", "O3" }));
    QTest::mouseClick(dialog->findChild<QPushButton *>("buttonClear"), Qt::LeftButton);

    QCOMPARE(listed(), QStringList({ "Ozone (ppm)-", "Temperature (°C)-", "X1 -" }));
    QVERIFY(lines().isEmpty());
    // With no lines there are no axes either; the chart keeps no leftover scale.
    QVERIFY(graph()->valueAxes().isEmpty());
    QVERIFY(dialog->selectedTypes().isEmpty());
    // The plot left empty says why.
    auto *hint = dialog->findChild<QLabel *>("emptyLabel");
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QString("Tick a measurement in the list to draw it."));
    listItem("T")->setCheckState(Qt::Checked);
    QVERIFY(!hint->isVisible());
}

void TestMeasurementGraph::openingWithoutSelectionShowsEveryLine()
{
    open(settingsWith({}));

    QCOMPARE(listed(), QStringList({ "Ozone (ppm)+", "Temperature (°C)+", "X1 +" }));
    QCOMPARE(lines().size(), 3);
    QVERIFY(!dialog->findChild<QLabel *>("emptyLabel")->isVisible());
}

void TestMeasurementGraph::changingDeviceListsItsTypes()
{
    open(settingsWith({ "T", "RH" }));
    auto *devices = dialog->findChild<QComboBox *>("deviceComboBox");
    QCOMPARE(devices->count(), 2);

    // Picked by its text, because the order of the devices in the box is not what this test is
    // about.
    devices->setCurrentIndex(devices->findText("ZT-2 - B200"));

    // RH is ticked at once: it was in the saved selection although the first device has no such
    // type.
    QCOMPARE(listed(), QStringList { "Humidity (%RH)+" });
    QCOMPARE(lines().size(), 1);
    QCOMPARE(drawn(0).first().y(), 40.0);
    // The selection of the other device's types is kept for when it comes back.
    QCOMPARE(dialog->selectedTypes(), QStringList({ "T", "RH" }));
}

void TestMeasurementGraph::valueAxisSpansLinesWithMargin_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<double>("manualMinimum");
    QTest::addColumn<double>("manualMaximum");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("axes");

    // The margin is one percent of each end's own size, not of the span: 10 - 0.1 = 9.9 and 20 +
    // 0.2 = 20.2.
    QTest::newRow("values 10 to 20") << QStringList { "T" } << false << 0.0 << 0.0 << 9.9 << 20.2 << 1;
    // X1 at -3 gets the second axis. Were it to share the first, the bottom would be near -3.03
    // instead of 9.9.
    QTest::newRow("two units, the first axis its own line's")
        << QStringList { "T", "X1" } << false << 0.0 << 0.0 << 9.9 << 20.2 << 2;
    // The margin moves outwards for negative values too: -3 - 0.03 = -3.03 below and -3 + 0.03 =
    // -2.97 above.
    QTest::newRow("negative only") << QStringList { "X1" } << false << 0.0 << 0.0 << -3.03 << -2.97 << 1;
    QTest::newRow("manual") << QStringList { "T" } << true << 0.0 << 100.0 << 0.0 << 101.0 << 1;
    // One percent of zero is nothing, so a flat range at zero is opened to -1 and 1; otherwise the
    // axis would have no height.
    QTest::newRow("manual flat at zero") << QStringList { "T" } << true << 0.0 << 0.0 << -1.0 << 1.0 << 1;
    const double huge = std::numeric_limits<double>::max();
    // One percent more than the largest double would be infinite, so the ends must stay at the
    // limits.
    QTest::newRow("manual at the limits")
        << QStringList { "T" } << true << -huge << huge << -huge << huge << 1;
}

void TestMeasurementGraph::valueAxisSpansLinesWithMargin()
{
    QFETCH(QStringList, types);
    QFETCH(bool, manual);
    QFETCH(double, manualMinimum);
    QFETCH(double, manualMaximum);
    QFETCH(double, bottom);
    QFETCH(double, top);
    QFETCH(int, axes);
    GraphSettings settings = settingsWith(types);
    settings.manualRange = manual;
    settings.minimum = manualMinimum;
    settings.maximum = manualMaximum;

    open(settings);

    QCOMPARE(graph()->valueAxes().size(), axes);
    // The tolerance of qFuzzyCompare shrinks with the smaller value, so an expected bottom of 0.0
    // passes only when the axis gives exactly zero.
    QVERIFY2(qFuzzyCompare(valueAxis().minimum, bottom), qPrintable(QString::number(valueAxis().minimum)));
    QVERIFY2(qFuzzyCompare(valueAxis().maximum, top), qPrintable(QString::number(valueAxis().maximum)));
}

void TestMeasurementGraph::unitsConvertLinesAndLabels()
{
    open(settingsWith({ "T", "O3" }));

    // The first two flags turn off Celsius and ppm. The dialog is already open, so labels, lines
    // and axes have to be converted in place.
    dialog->setDisplayUnits({ false, false, true });

    QCOMPARE(listed(), QStringList({ "Ozone (µg/m³)+", "Temperature (°F)+", "X1 -" }));
    // Lines follow the order of the selection, T then O3, while the list above is sorted by name.
    QCOMPARE(lines().at(0).unit, QStringLiteral("°F"));
    QCOMPARE(lines().at(1).unit, QStringLiteral("µg/m³"));
    // The factor is a float widened to double, a little off 1.8. Writing 1.8 here would miss by
    // more than QCOMPARE allows.
    QCOMPARE(drawn(0).first().y(), 10.0 * double(1.8f) + 32);
    // 0.5 ppm times the 2.0 of Ozone's definition gives 1 µg/m³.
    QCOMPARE(drawn(1).first().y(), 1.0);
    // The margin is taken after conversion: 20 °C is 68 °F, and one percent more puts the top at
    // about 68.68.
    QVERIFY(qFuzzyCompare(valueAxis().maximum, (20.0 * double(1.8f) + 32) * 1.01));
}

void TestMeasurementGraph::showLatestEndsRangeNow()
{
    GraphSettings settings = settingsWith({ "T" });
    settings.showLatest = true;
    // Half an hour before the first poll. If this end were used, nothing would be drawn, so any
    // line shows that following the latest overrides it.
    settings.to = start.addSecs(-1800);
    // Now is between the two, however long the machine took; the field shows whole seconds.
    QDateTime before = QDateTime::currentDateTimeUtc();
    before = before.addMSecs(-before.time().msec());
    open(settings);
    const QDateTime end = dialog->toTime();
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QVERIFY(!dialog->findChild<QDateTimeEdit *>("toDateTimeEdit")->isEnabled());
    QVERIFY2(before <= end && end <= after, qPrintable(end.toString(Qt::ISODateWithMs)));
    QCOMPARE(end.timeSpec(), Qt::UTC);
    // Years up to now put the three polls into one pixel column: its lowest and highest are drawn.
    QVector<double> values;
    for (const QPointF &point : drawn(0))
        values << point.y();
    // The middle poll, 15, is left out because it is neither the lowest nor the highest of its
    // column.
    QCOMPARE(values, QVector<double>({ 10.0, 20.0 }));

    // The field says where the range ends, and keeps it once the latest are no longer followed.
    auto *to = dialog->findChild<QDateTimeEdit *>("toDateTimeEdit");
    const QDateTime shownEnd = to->dateTime();
    QVERIFY2(before <= shownEnd && shownEnd <= QDateTime::currentDateTimeUtc(),
             qPrintable(shownEnd.toString(Qt::ISODate)));
    QVERIFY(graph()->viewTo() >= shownEnd.toMSecsSinceEpoch());
    dialog->findChild<QCheckBox *>("showLatestCheckBox")->click();
    QVERIFY(to->isEnabled());
    QCOMPARE(to->dateTime(), shownEnd);
    QCOMPARE(drawn(0).size(), 2);

    // The range is now 11:00 to 11:30, before the first poll at 12:00, so the device has no types
    // to list.
    dialog->setTo(start.addSecs(-1800));
    QCOMPARE(dialog->toTime(), start.addSecs(-1800));
    QVERIFY(listed().isEmpty());
    QVERIFY(lines().isEmpty());
    // An empty list says why.
    auto *empty = dialog->findChild<QLabel *>("emptyLabel");
    QVERIFY(empty->isVisible());
    QVERIFY2(empty->text().contains("Always show latest"), qPrintable(empty->text()));
    // Following the latest again moves the end past the polls, so the list fills and the hint goes
    // away.
    dialog->findChild<QCheckBox *>("showLatestCheckBox")->click();
    QVERIFY(!empty->isVisible());
}

void TestMeasurementGraph::newPollJoinsTheOpenChart_data()
{
    QTest::addColumn<bool>("showLatest");
    QTest::addColumn<int>("pointsAfter");
    // Two polls lie in the range at opening. The third joins them only when the range follows the
    // clock; a fixed end 30 seconds before it keeps the count at 2.
    QTest::newRow("latest shown") << true << 3;
    QTest::newRow("range ended before the poll") << false << 2;
}

void TestMeasurementGraph::newPollJoinsTheOpenChart()
{
    QFETCH(bool, showLatest);
    QFETCH(int, pointsAfter);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    storePoll(deviceA, now.addSecs(-120), { { "T", true, 1.0 } });
    storePoll(deviceA, now.addSecs(-60), { { "T", true, 2.0 } });
    GraphSettings settings = settingsWith({ "T" });
    // The last hour only, which keeps the fixture's polls of 2024 out of the counts.
    settings.from = now.addSecs(-3600);
    settings.to = now.addSecs(-30);
    settings.showLatest = showLatest;
    open(settings);
    QCOMPARE(drawn(0).size(), 2);

    storePoll(deviceA, now, { { "T", true, 30.0 } });
    // The poll has to be stored before this call, which brings the open chart up to date without
    // reopening it.
    dialog->showNewPolls();

    QCOMPARE(drawn(0).size(), pointsAfter);
    // With the new 30 the top is 30 * 1.01 = 30.3, without it 2 * 1.01 = 2.02, so the comparison
    // holds exactly when the poll was taken in.
    QCOMPARE(valueAxis().maximum > 30.0, showLatest);
}

void TestMeasurementGraph::nonFiniteStoredValuesAreSkipped()
{
    const double inf = std::numeric_limits<double>::infinity();
    // At 12:02:30, inside the range, with one infinity of each sign. O3 stays finite, so the poll
    // as a whole is still an ordinary one.
    storePoll(deviceA, start.addSecs(150), { { "T", true, inf }, { "O3", true, 0.5 }, { "X1", true, -inf } });

    open(settingsWith({ "T", "X1" }));

    QCOMPARE(drawn(0).size(), 3);
    QCOMPARE(drawn(1).size(), 3);
    // Counting points is not enough: an infinity that reached the axis would ruin its scale, so
    // both ends are compared with those of the finite values.
    QVERIFY(qFuzzyCompare(valueAxis().maximum, 20.2));
    QVERIFY(qFuzzyCompare(graph()->valueAxes().value(1).minimum, -3.03));
}

void TestMeasurementGraph::withoutStorageNothingLoads()
{
    // Each call expects one warning and must come before the code that prints it. An expected
    // warning that never comes fails the test as well.
    QTest::ignoreMessage(QtWarningMsg, "Database not set!");
    dialog->fillDevices();
    dialog->endUpdate();
    QTest::ignoreMessage(QtWarningMsg, "Database not set!");
    dialog->show();
    QCoreApplication::sendPostedEvents(dialog.get(), QEvent::MetaCall);

    QCOMPARE(dialog->findChild<QComboBox *>("deviceComboBox")->count(), 0);
    QVERIFY(!dialog->findChild<QListWidget *>("list")->isEnabled());
}

void TestMeasurementGraph::zoomReadsTheViewsOwnValues()
{
    qint64 deviceId = 0;
    QVERIFY(storage->addDevice(deviceA, deviceId));
    const QDateTime day = start.addDays(1);
    // 720 polls, one every two minutes over a day. The remainder by 97 keeps the values changing,
    // so a column's lowest and highest differ.
    for (int minute = 0; minute < 24 * 60; minute += 2)
        QVERIFY(storage->addPoll(deviceId, { MeasurementState::Ready, day.addSecs(60 * minute) },
                                 { { "T", true, double(minute % 97) } }));
    GraphSettings settings = settingsWith({ "T" });
    settings.from = day.addDays(-5);
    settings.to = day.addDays(5);
    open(settings);
    // Counts only points between the view's edges, as a line may also hold points beyond them.
    const auto inView = [this] {
        return int(std::count_if(
            lines().first().points.cbegin(), lines().first().points.cend(), [this](const GraphPoint &point) {
                return point.time >= graph()->viewFrom() && point.time <= graph()->viewTo();
            }));
    };
    // Ten days on the plot's columns keep a few points of each column's twelve polls.
    QVERIFY2(lines().first().points.size() < 400, qPrintable(QString::number(lines().first().points.size())));

    // Created before the view changes so that no signal is missed; the values for a new view
    // arrive later, from the event loop.
    QSignalSpy loaded(graph(), &Graph::linesChanged);
    graph()->setView(day.addSecs(3600).toMSecsSinceEpoch(), day.addSecs(3 * 3600).toMSecsSinceEpoch());
    QVERIFY(loaded.wait());
    // Two hours at a poll every two minutes are 60 steps, so 61 polls with both edges counted:
    // nothing is thinned out at this zoom.
    QCOMPARE(inView(), 61);

    // Home leaves the zoom, and the thinned lines of the whole range must be read again.
    QTest::keyClick(graph(), Qt::Key_Home);
    QVERIFY(loaded.wait());
    QVERIFY(!graph()->isZoomed());
    QVERIFY(lines().first().points.size() < 400);
}

// Each unit's axis gets a range of its own, starting from the values it shows; the fields edit the chosen one.
void TestMeasurementGraph::manualRangeIsSetPerAxis()
{
    open(settingsWith({ "T", "O3" }));
    auto *manual = dialog->findChild<QCheckBox *>("enableSettingsMinMaxForGraphcheckBox");
    auto *axes = dialog->findChild<QComboBox *>("graphAxisComboBox");
    auto *maximum = dialog->findChild<QDoubleSpinBox *>("graphMaximumSpinBox");
    QVERIFY(!axes->isEnabled());

    manual->click();
    QVERIFY(axes->isEnabled());
    QCOMPARE(axes->count(), 2);
    QCOMPARE(axes->currentText(), QStringLiteral("°C"));
    // The fields start from the plain values, 10 and 20. The margin is added only on the axis, so
    // it does not pile up in what the user edits.
    QCOMPARE(std::make_pair(dialog->minimum(), dialog->maximum()), std::make_pair(10.0, 20.0));
    QCOMPARE(axisRange(0), ValueAxes::widened(10.0, 20.0));
    QCOMPARE(axisRange(1), ValueAxes::widened(0.5, 0.5));

    maximum->setValue(50.0);
    // Choosing the other axis must load its values into the fields without writing the 50 just
    // entered into it.
    axes->setCurrentIndex(1);
    QCOMPARE(std::make_pair(dialog->minimum(), dialog->maximum()), std::make_pair(0.5, 0.5));
    maximum->setValue(2.0);
    QCOMPARE(axisRange(0), ValueAxes::widened(10.0, 50.0));
    QCOMPARE(axisRange(1), ValueAxes::widened(0.5, 2.0));
    axes->setCurrentIndex(0);
    QCOMPARE(dialog->maximum(), 50.0);

    // Unticked, each axis follows its lines; ticked again, it starts from them.
    manual->click();
    QVERIFY(!axes->isEnabled());
    QCOMPARE(axisRange(0), ValueAxes::widened(10.0, 20.0));
    manual->click();
    // The 2.0 entered earlier is gone: unticking drops the manual ranges instead of keeping them
    // for later.
    QCOMPARE(axisRange(1), ValueAxes::widened(0.5, 0.5));
    QCOMPARE(dialog->maximum(), 20.0);
}

// Lines of one unit far apart have an axis each, each axis a range of its own, kept with the preferences.
void TestMeasurementGraph::splitUnitAxesHaveRangesOfTheirOwn()
{
    // X2 at 500 to 502 lies far from X1 at -3. Neither has a unit, so only the distance can part
    // them, and the axes are named after their lines.
    for (int minute = 0; minute < 3; ++minute)
        storePoll(deviceA, start.addSecs(60 * minute + 10), { { "X2", true, 500.0 + minute } });
    open(settingsWith({ "X1", "X2" }));
    auto *manual = dialog->findChild<QCheckBox *>("enableSettingsMinMaxForGraphcheckBox");
    auto *axes = dialog->findChild<QComboBox *>("graphAxisComboBox");
    auto *minimum = dialog->findChild<QDoubleSpinBox *>("graphMinimumSpinBox");
    auto *maximum = dialog->findChild<QDoubleSpinBox *>("graphMaximumSpinBox");
    manual->click();
    QCOMPARE(axes->count(), 2);
    QCOMPARE(axes->itemText(0), QString("(X1)"));
    QCOMPARE(axes->itemText(1), QString("(X2)"));
    maximum->setValue(10.0);
    axes->setCurrentIndex(1);
    QCOMPARE(std::make_pair(dialog->minimum(), dialog->maximum()), std::make_pair(500.0, 502.0));
    minimum->setValue(0.0);
    QCOMPARE(axisRange(0), ValueAxes::widened(-3.0, 10.0));
    QCOMPARE(axisRange(1), ValueAxes::widened(0.0, 502.0));

    GraphSettings kept = settingsWith({ "X1", "X2" });
    kept.manualRange = true;
    // These two belong to the axis chosen last, 0 and 502 for X2, while valueRanges() carries
    // every axis.
    kept.minimum = dialog->minimum();
    kept.maximum = dialog->maximum();
    kept.ranges = dialog->valueRanges();
    // The widgets found above belonged to the old dialog and must not be touched from here on.
    dialog = std::make_unique<MeasurementGraph>();
    open(kept);
    QCOMPARE(axisRange(0), ValueAxes::widened(-3.0, 10.0));
    QCOMPARE(axisRange(1), ValueAxes::widened(0.0, 502.0));
    // The first axis is chosen after reopening and shows its own -3 to 10, not the 0 to 502 passed
    // as the single minimum and maximum.
    QCOMPARE(std::make_pair(dialog->minimum(), dialog->maximum()), std::make_pair(-3.0, 10.0));
}

// The generated main() needs only the class declaration, so the tests defined below it run like
// the others.
QTEST_MAIN(TestMeasurementGraph)
void TestMeasurementGraph::typedTimeIsTaken_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("from, a new year") << "fromDateTimeEdit" << "2024-01-01 00:00:00";
    QTest::newRow("from, within the day") << "fromDateTimeEdit" << "2024-01-10 11:30:15";
    QTest::newRow("to") << "toDateTimeEdit" << "2024-01-10 13:05:00";
}

// Typed as the operator does, over the whole field, then Enter.
void TestMeasurementGraph::typedTimeIsTaken()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    open(settingsWith({ "T" }));
    // Typing needs a window that is really on screen, or the field may not get the focus.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *edit = dialog->findChild<QDateTimeEdit *>(field);
    edit->setFocus();
    // The first key replaces the old text, so the whole time is typed from the start.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    // The string names no zone and is read as local time, which is what the field shows.
    QCOMPARE(edit->dateTime(), QDateTime::fromString(typed, "yyyy-MM-dd HH:mm:ss"));
    const QDateTime taken = field == "fromDateTimeEdit" ? dialog->fromTime() : dialog->toTime();
    // Turned back into local time first, because the dialog may hand its times out in UTC.
    QCOMPARE(taken.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"), typed);
}

void TestMeasurementGraph::listIsSortedByNameAndShowsItsRows()
{
    // Three more types join T, O3 and X1, which makes the six rows counted below.
    for (int minute = 3; minute < 6; ++minute)
        storePoll(deviceA, start.addSecs(60 * minute),
                  { { "RH", true, 40.0 }, { "CO2", true, 420.0 }, { "A9", true, 1.0 }, { "T", true, 10.0 } });
    open(settingsWith({ "T" }));

    // Sorted by the name shown: RH stands under H as Humidity, and O3 under O as Ozone.
    QCOMPARE(listed(), QStringList({ "A9 -", "CO2 -", "Humidity (%RH)-", "Ozone (ppm)-", "Temperature (°C)+", "X1 -" }));
    // All six in view without scrolling, at the dialog's smallest.
    dialog->resize(dialog->minimumSizeHint());
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *list = dialog->findChild<QListWidget *>("list");
    // Measured in row heights, not pixels, so the check holds for any font or style.
    QVERIFY2(list->viewport()->height() >= 6 * list->sizeHintForRow(0),
             qPrintable(QStringLiteral("%1 < 6 * %2").arg(list->viewport()->height()).arg(list->sizeHintForRow(0))));
}

#include "tst_measurementgraph.moc"
