// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph.h"
#include "graph/graphpalette.h"
#include "graph/valueaxes.h"

#include <QImage>
#include <QtTest>

#include <memory>

// Checks how curves are assigned to value axes, how ticks and colours are chosen, and how a graph
// widget responds to real input events. The axis, tick and palette tests call ValueAxes and
// GraphPalette directly, while the rest put a graph on screen with showDay() and read the result
// back through its view, axes, tool tip or grabbed image. Qt Test runs init() and cleanup() around
// each test function and each data row, so no zoom or manual range carries over. Times are
// milliseconds counted from one fixed UTC day, and at() turns them into pixels for the mouse.
class TestGraph : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachUnitHasItsAxis_data();
    void eachUnitHasItsAxis();
    void valuesFarApartGetAxesOfTheirOwn_data();
    void valuesFarApartGetAxesOfTheirOwn();
    void manualRangeSpansItsOwnAxis();
    void splitUnitAxesTakeRangesOfTheirOwn();
    void valueTicksAreRound_data();
    void valueTicksAreRound();
    void wheelZoomsAroundThePointer();
    void dragPansAndBandZooms();
    void homeAndDoubleClickReset();
    void toolTipNamesTheNearestPoint_data();
    void toolTipNamesTheNearestPoint();
    void paletteStandsOutFromTheBackground();
    void denseLineKeepsItsSpikes();

private:
    void showDay(const QVector<GraphSeries> &lines);
    QPoint at(qint64 time, double fraction = 0.5) const;
    // QTest moves the pointer by the system, which sends no event offscreen.
    void drag(const QPoint &to, Qt::MouseButton button);

    std::unique_ptr<Graph> graph;
    // Fixed in UTC, so the span and the pixels derived from it are the same in whatever time zone
    // the test runs.
    const qint64 from = QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 hour = 3600 * 1000;
    // Members are initialised in the order they are declared, so this must stay below from and
    // hour, which it reads.
    const qint64 to = from + 24 * hour;
};

// The graph exists only between init() and cleanup(). A fresh one per row matters because the
// tests leave it zoomed or with manual ranges set.
void TestGraph::init()
{
    graph = std::make_unique<Graph>();
}

void TestGraph::cleanup()
{
    graph.reset();
}

// Shows the lines over the whole day at a fixed size, so that pixel tolerances in the tests mean
// the same everywhere. QVERIFY returns only from this helper: if the window is not exposed in time
// the test is marked as failed, but its remaining lines still run.
void TestGraph::showDay(const QVector<GraphSeries> &lines)
{
    graph->resize(900, 500);
    graph->setTimeRange(from, to);
    graph->setLines(lines);
    graph->show();
    QVERIFY(QTest::qWaitForWindowExposed(graph.get()));
}

// The pixel of a time, at a fraction of the plot's height from its top.
QPoint TestGraph::at(qint64 time, double fraction) const
{
    // Maps over from to to, not over the current view, so the pixel lies at the given time only
    // while the graph shows the whole day. On a plot 800 pixels wide, from + 6 h gives left + 200.
    // A fraction of 1 gives top + height, one pixel below the last row of the QRect.
    const QRect plot = graph->plotArea();
    return QPoint(plot.left() + int(std::lround(double(time - from) * plot.width() / double(to - from))),
                  plot.top() + int(plot.height() * fraction));
}

// The parameter hides the member of the same name: here it is a pixel, not a time. A move has no
// button that caused it, so the held one goes in the buttons argument. sendEvent() delivers before
// it returns, so the release that follows comes after the move.
void TestGraph::drag(const QPoint &to, Qt::MouseButton button)
{
    QMouseEvent move(QEvent::MouseMove, to, graph->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(graph.get(), &move);
}

// Each letter in sides stands for one axis, L for left. Each inner list in lines holds the indices
// of the series drawn on that axis, in ascending order, which the test relies on for its expected
// limits.
void TestGraph::eachUnitHasItsAxis_data()
{
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QStringList>("axes");
    QTest::addColumn<QString>("sides");
    QTest::addColumn<QVector<QVector<int>>>("lines");
    QTest::newRow("one line") << QStringList { "°C" } << QStringList { "°C" } << "L"
                              << QVector<QVector<int>> { { 0 } };
    QTest::newRow("two units") << QStringList { "hPa", "%RH" } << QStringList { "hPa", "%RH" } << "LR"
                               << QVector<QVector<int>> { { 0 }, { 1 } };
    QTest::newRow("shared unit") << QStringList { "ppm", "°C", "ppm" } << QStringList { "ppm", "°C" } << "LR"
                                 << QVector<QVector<int>> { { 0, 2 }, { 1 } };
    QTest::newRow("three units") << QStringList { "°C", "%RH", "hPa", "" }
                                 << QStringList { "°C", "%RH", "hPa", "" } << "LRLR"
                                 << QVector<QVector<int>> { { 0 }, { 1 }, { 2 }, { 3 } };
}

void TestGraph::eachUnitHasItsAxis()
{
    QFETCH(QStringList, units);
    QFETCH(QStringList, axes);
    QFETCH(QString, sides);
    QFETCH(QVector<QVector<int>>, lines);
    QVector<GraphSeries> series;
    for (int i = 0; i < units.size(); ++i) {
        // Line i spans 10 * (i + 1) to 20 * (i + 1) in the range, where it enters from and leaves to 15 * (i
        // + 1); the points beyond are not shown.
        const double scale = i + 1;
        series.append({ QString::number(i),
                        units.at(i),
                        Qt::black,
                        { { from - 2 * hour, -1000.0 },
                          { from - hour, 15 * scale },
                          { from, 10 * scale },
                          { to, 20 * scale },
                          { to + hour, 15 * scale },
                          { to + 2 * hour, 1000.0 } } });
    }
    const QVector<ValueAxis> assigned = ValueAxes::assign(series, from, to);
    QCOMPARE(assigned.size(), axes.size());
    for (int a = 0; a < assigned.size(); ++a) {
        const ValueAxis &axis = assigned.at(a);
        QCOMPARE(axis.unit, axes.at(a));
        QCOMPARE(axis.left, sides.at(a) == QLatin1Char('L'));
        QCOMPARE(axis.lines, lines.at(a));
        QCOMPARE(axis.lowest, 10.0 * (lines.at(a).first() + 1));
        QCOMPARE(axis.highest, 20.0 * (lines.at(a).last() + 1));
        QCOMPARE(std::make_pair(axis.minimum, axis.maximum), ValueAxes::widened(axis.lowest, axis.highest));
    }
}

// Lines of one unit are split by size, and the title then names the lines on each axis. 20 and 430
// still share one axis, while 0.04 and 430 do not. Zero has no ratio to anything, so it must not
// force a split.
void TestGraph::valuesFarApartGetAxesOfTheirOwn_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QVector<QVector<int>>>("lines");
    // O3, CO2 and NO2, all in ppm.
    QTest::newRow("a thousandfold apart") << QVector<double> { 0.04, 430.0, 0.02 } << QStringList { "ppm (O3, NO2)", "ppm (CO2)" }
                                          << QVector<QVector<int>> { { 0, 2 }, { 1 } };
    QTest::newRow("tenfold apart") << QVector<double> { 40.0, 430.0, 20.0 } << QStringList { "ppm" }
                                   << QVector<QVector<int>> { { 0, 1, 2 } };
    QTest::newRow("zero joins any") << QVector<double> { 0.0, 430.0, 0.0 } << QStringList { "ppm" }
                                    << QVector<QVector<int>> { { 0, 1, 2 } };
}

// Sharing one axis, the smaller lines would lie flat along its bottom.
void TestGraph::valuesFarApartGetAxesOfTheirOwn()
{
    QFETCH(QVector<double>, values);
    QFETCH(QStringList, titles);
    QFETCH(QVector<QVector<int>>, lines);
    const QStringList names { "O3", "CO2", "NO2" };
    QVector<GraphSeries> series;
    for (int i = 0; i < values.size(); ++i)
        series.append({ names.at(i), "ppm", Qt::black, { { from, values.at(i) }, { to, values.at(i) * 1.1 } } });

    const QVector<ValueAxis> assigned = ValueAxes::assign(series, from, to);

    QCOMPARE(assigned.size(), titles.size());
    for (int a = 0; a < assigned.size(); ++a) {
        QCOMPARE(assigned.at(a).unit, QString("ppm"));
        QCOMPARE(assigned.at(a).title, titles.at(a));
        QCOMPARE(assigned.at(a).lines, lines.at(a));
    }
}

// Manual ranges are looked up per axis and are widened like automatic ones: 0 to 100 becomes 0 to
// 101, and the flat 0 to 0 becomes -1 to 1. Pressure has no entry and keeps the range of its
// lines.
void TestGraph::manualRangeSpansItsOwnAxis()
{
    showDay({ { "T", "°C", Qt::black, { { from, 20.0 } } },
              { "P", "hPa", Qt::black, { { from, 1015.0 }, { to, 1025.0 } } },
              { "RH", "%", Qt::black, { { from, 40.0 } } } });
    graph->setManualValueRanges({ { "°C", { 0.0, 100.0 } }, { "%", { 0.0, 0.0 } } });
    const QVector<ValueAxis> &axes = graph->valueAxes();
    QCOMPARE(axes.size(), 3);
    QCOMPARE(std::make_pair(axes.at(0).minimum, axes.at(0).maximum), std::make_pair(0.0, 101.0));
    // An axis without a range of its own follows its lines; a flat range still gets a band.
    QCOMPARE(std::make_pair(axes.at(1).minimum, axes.at(1).maximum), ValueAxes::widened(1015.0, 1025.0));
    QCOMPARE(std::make_pair(axes.at(2).minimum, axes.at(2).maximum), std::make_pair(-1.0, 1.0));
    // Each axis keeps what its own lines show.
    QCOMPARE(axes.at(0).lowest, 20.0);

    // An empty map takes the manual ranges away again, and the axis goes back to the range of its
    // single point at 20.
    graph->setManualValueRanges({});
    QCOMPARE(std::make_pair(graph->valueAxes().at(0).minimum, graph->valueAxes().at(0).maximum),
             ValueAxes::widened(20.0, 20.0));
}

// A unit split over axes of their own sizes: each axis by the unit and its first line.
void TestGraph::splitUnitAxesTakeRangesOfTheirOwn()
{
    showDay({ { "O3", "ppm", Qt::black, { { from, 0.04 } } },
              { "CO2", "ppm", Qt::black, { { from, 430.0 } } },
              { "NO2", "ppm", Qt::black, { { from, 0.02 } } } });
    const QVector<ValueAxis> &axes = graph->valueAxes();
    QCOMPARE(axes.size(), 2);
    // The key names only the first line of the axis, although NO2 is drawn on it too, whereas the
    // title lists both.
    QCOMPARE(axes.at(0).key, QString("ppm (O3)"));
    QCOMPARE(axes.at(1).key, QString("ppm (CO2)"));
    graph->setManualValueRanges({ { "ppm (O3)", { 0.0, 0.1 } }, { "ppm (CO2)", { 400.0, 500.0 } } });
    QCOMPARE(std::make_pair(graph->valueAxes().at(0).minimum, graph->valueAxes().at(0).maximum),
             ValueAxes::widened(0.0, 0.1));
    QCOMPARE(std::make_pair(graph->valueAxes().at(1).minimum, graph->valueAxes().at(1).maximum),
             ValueAxes::widened(400.0, 500.0));

    // The unit's own range is for an axis that has the unit alone.
    graph->setManualValueRanges({ { "ppm", { 0.0, 1000.0 } } });
    // Neither key is plain ppm, so the entry matches no axis and both fall back to their lines:
    // 0.02 to 0.04 for O3 and NO2 together, and the single 430 for CO2. It also replaces the
    // earlier map, whose ranges no longer apply.
    QCOMPARE(std::make_pair(graph->valueAxes().at(0).minimum, graph->valueAxes().at(0).maximum),
             ValueAxes::widened(0.02, 0.04));
    QCOMPARE(std::make_pair(graph->valueAxes().at(1).minimum, graph->valueAxes().at(1).maximum),
             ValueAxes::widened(430.0, 430.0));
}

// The column most caps the number of ticks. For pressure, steps of 2 would give six ticks from
// 1010 to 1020, over the cap of 4, so the step is 5 and three remain. A flat range has no step and
// yields its value twice.
void TestGraph::valueTicksAreRound_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("most");
    QTest::addColumn<QVector<double>>("ticks");
    QTest::newRow("humidity") << 38.0 << 61.0 << 5 << QVector<double> { 40, 45, 50, 55, 60 };
    QTest::newRow("pressure") << 1009.7 << 1021.3 << 4 << QVector<double> { 1010, 1015, 1020 };
    QTest::newRow("around zero") << -0.3 << 0.25 << 6 << QVector<double> { -0.3, -0.2, -0.1, 0.0, 0.1, 0.2 };
    QTest::newRow("flat") << 5.0 << 5.0 << 5 << QVector<double> { 5.0, 5.0 };
}

void TestGraph::valueTicksAreRound()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, most);
    QFETCH(QVector<double>, ticks);
    const QVector<double> made = ValueAxes::ticks(minimum, maximum, most);
    QCOMPARE(made.size(), ticks.size());
    // Compared with an absolute tolerance, since multiples of 0.1 are not exact in binary and a
    // relative comparison would reject a tiny remainder where 0 is expected.
    for (int i = 0; i < made.size(); ++i)
        QVERIFY2(qAbs(made.at(i) - ticks.at(i)) < 1e-9, qPrintable(QString::number(made.at(i))));
}

void TestGraph::wheelZoomsAroundThePointer()
{
    showDay({ { "T", "°C", Qt::black, { { from, 1.0 }, { to, 2.0 } } } });
    QSignalSpy changed(graph.get(), &Graph::viewChanged);
    const QPoint pointer = at(from + 6 * hour);
    // The time under the pointer is worked out from its whole pixel, not taken as from + 6 h,
    // because at() rounds and the error could be half a pixel.
    const qint64 before = graph->viewFrom()
        + (graph->viewTo() - graph->viewFrom()) * (pointer.x() - graph->plotArea().left())
            / graph->plotArea().width();

    // An angle delta of 120 is one notch of a usual wheel, turned away from the user.
    QWheelEvent wheel(pointer, graph->mapToGlobal(pointer), {}, { 0, 120 }, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(graph.get(), &wheel);

    QCOMPARE(changed.size(), 1);
    QVERIFY(graph->isZoomed());
    const qint64 span = graph->viewTo() - graph->viewFrom();
    // One notch keeps 0.8 of the span, so 24 h becomes 19.2 h, give or take a second of rounding.
    QVERIFY2(qAbs(span - qint64(0.8 * 24 * hour)) < 1000, qPrintable(QString::number(span)));
    const qint64 after
        = graph->viewFrom() + span * (pointer.x() - graph->plotArea().left()) / graph->plotArea().width();
    // At 19.2 h over at most 900 pixels, one pixel is at least 76 seconds, so a minute of drift is
    // less than a pixel.
    QVERIFY2(qAbs(after - before) < 60 * 1000, qPrintable(QString::number(after - before)));
    QCOMPARE(changed.last().at(0).toLongLong(), graph->viewFrom());
}

void TestGraph::dragPansAndBandZooms()
{
    showDay({ { "T", "°C", Qt::black, { { from, 1.0 }, { to, 2.0 } } } });
    // Six hours to the right shows six hours earlier.
    QTest::mousePress(graph.get(), Qt::LeftButton, {}, at(from + 6 * hour));
    drag(at(from + 12 * hour), Qt::LeftButton);
    QTest::mouseRelease(graph.get(), Qt::LeftButton, {}, at(from + 12 * hour));
    // Both ends of the drag are rounded to pixels of at least 96 seconds each, hence the five
    // minutes of tolerance. The span must match exactly, because panning moves both ends by the
    // same amount.
    QVERIFY(qAbs(graph->viewFrom() - (from - 6 * hour)) < 5 * 60 * 1000);
    QCOMPARE(graph->viewTo() - graph->viewFrom(), to - from);

    // Back to the whole day first, as at() gives the right pixels only for that view. The right
    // button then selects 3 h to 9 h, and these become the ends of the view.
    graph->resetView();
    QTest::mousePress(graph.get(), Qt::RightButton, {}, at(from + 3 * hour));
    drag(at(from + 9 * hour), Qt::RightButton);
    QTest::mouseRelease(graph.get(), Qt::RightButton, {}, at(from + 9 * hour));
    QVERIFY(qAbs(graph->viewFrom() - (from + 3 * hour)) < 5 * 60 * 1000);
    QVERIFY(qAbs(graph->viewTo() - (from + 9 * hour)) < 5 * 60 * 1000);
}

void TestGraph::homeAndDoubleClickReset()
{
    showDay({ { "T", "°C", Qt::black, { { from, 1.0 }, { to, 2.0 } } } });
    QSignalSpy changed(graph.get(), &Graph::viewChanged);
    graph->setView(from + hour, from + 2 * hour);
    QTest::keyClick(graph.get(), Qt::Key_Home);
    QVERIFY(!graph->isZoomed());
    // One signal for setView() and one for the reset by the key; the last carries the full range.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last(), QVariantList({ from, to }));

    graph->setView(from + hour, from + 2 * hour);
    // The view is zoomed to one hour here, so this is merely some pixel inside the plot, not the
    // one showing 5 h.
    QTest::mouseDClick(graph.get(), Qt::LeftButton, {}, at(from + 5 * hour));
    QVERIFY(!graph->isZoomed());
    // A new chosen range is shown at once; the same one again leaves the zoom alone.
    graph->setView(from + hour, from + 2 * hour);
    graph->setTimeRange(from, to);
    QVERIFY(graph->isZoomed());
    graph->setTimeRange(from, to + hour);
    QCOMPARE(graph->viewTo(), to + hour);
}

void TestGraph::toolTipNamesTheNearestPoint_data()
{
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("C") << QLocale::c() << 45.5 << "45.5";
    // The decimal comma, and no group separator that would read as one.
    QTest::newRow("German") << QLocale(QLocale::German) << 1045.5 << "1045,5";
}

// Both lines have a point at 6 h, so the pointer's height has to decide between them. The default
// locale is set before the graph is shown and the tip is made.
void TestGraph::toolTipNamesTheNearestPoint()
{
    QFETCH(QLocale, language);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QLocale::setDefault(language);
    showDay({ { "Temperature", "°C", Qt::black, { { from + 6 * hour, 10.0 }, { from + 7 * hour, 30.0 } } },
              { "Humidity", "%RH", Qt::black, { { from + 6 * hour, value } } } });
    const ValueAxis &humidity = graph->valueAxes().at(1);
    // The share of the axis above the value, as the maximum is at the top; at() takes it as the
    // height.
    const double fraction = (humidity.maximum - value) / (humidity.maximum - humidity.minimum);
    // Formatted in local time, like the tip, so the expected text follows the zone of the machine.
    const QString time = QDateTime::fromMSecsSinceEpoch(from + 6 * hour).toString("yyyy-MM-dd HH:mm:ss");

    const QString tip = graph->toolTipAt(at(from + 6 * hour, fraction) + QPoint(3, 2));
    // Put back before the comparisons, since a failing QCOMPARE returns at once and would leave
    // the German locale to later tests.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(tip, time + QStringLiteral("\nHumidity: ") + shown + QStringLiteral(" %RH"));
    // The nearest point in time is 11 hours away, too far for a tip.
    QCOMPARE(graph->toolTipAt(at(from + 18 * hour)), QString());
}

void TestGraph::paletteStandsOutFromTheBackground()
{
    // Pins both ends of the scale, so the ratios below can be relied on: 21 for black on white, 1
    // for a colour on itself.
    QCOMPARE(GraphPalette::contrastRatio(Qt::white, Qt::black), 21.0);
    QCOMPARE(GraphPalette::contrastRatio(Qt::gray, Qt::gray), 1.0);
    const QVector<QColor> &colors = GraphPalette::lines();
    QVERIFY(colors.size() >= 8);
    for (const QColor &color : colors) {
        // What graphics need against their background to be told apart from it.
        const double ratio = GraphPalette::contrastRatio(color, GraphPalette::background());
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(color.name()).arg(ratio)));
        QCOMPARE(colors.count(color), 1);
    }
    QVERIFY(GraphPalette::contrastRatio(GraphPalette::foreground(), GraphPalette::background()) >= 4.5);
}

// A point every 15 seconds makes 5761 over the day, more than six for each pixel column. The
// spikes are single points, at 4 h 10 min and 12 h 30 min, so drawing that merely skipped points
// could lose them.
void TestGraph::denseLineKeepsItsSpikes()
{
    GraphSeries line { "T", "°C", QColor(0x00, 0x72, 0xb2), {} };
    const qint64 minute = 60 * 1000;
    for (qint64 time = from; time <= to; time += minute / 4)
        line.points.append({ time, 50.0 });
    line.points[1000].value = 100.0;
    line.points[3000].value = 0.0;
    showDay({ line, { "flat", "%", Qt::black, { { from, 0.0 }, { to, 100.0 } } } });
    // Fixed ranges make the height of each value known. Must come before the grab, or the image
    // would show the automatic ones.
    graph->setManualValueRanges({ { "°C", { 0.0, 100.0 } }, { "%", { 0.0, 100.0 } } });
    const QImage image = graph->grab().toImage();
    // Looks for the line's blue within three image pixels above and below. The full colour has 178
    // more blue than red, while black, white and grey have no difference, so 60 also accepts edges
    // blended with the background.
    const auto drawnAt = [&](const QPoint &point) {
        for (int dy = -3; dy <= 3; ++dy) {
            // The grab has the screen's pixel density, so widget coordinates are scaled before the
            // lookup.
            const QColor pixel = image.pixelColor(point * image.devicePixelRatio() + QPoint(0, dy));
            if (pixel.blue() - pixel.red() > 60)
                return true;
        }
        return false;
    };
    const ValueAxis &axis = graph->valueAxes().first();
    // With the axis running from 0 to 101, 100 lies about 0.01 from the top, 50 at about 0.5 and 0
    // at the very bottom.
    const auto y = [&](double value) { return (axis.maximum - value) / (axis.maximum - axis.minimum); };
    QVERIFY(drawnAt(at(line.points[1000].time, y(100.0))));
    QVERIFY(drawnAt(at(line.points[3000].time, y(0.0))));
    QVERIFY(drawnAt(at(from + 12 * hour, y(50.0))));
}

// Graph is a widget and needs the full QApplication that this macro creates; the guiless variant
// starts only a QCoreApplication.
QTEST_MAIN(TestGraph)
#include "tst_graph.moc"
