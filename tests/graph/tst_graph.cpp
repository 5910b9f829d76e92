// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph.h"
#include "graph/graphqt.h"
#include "graph/timeaxisutils.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>

#include <QPointer>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

using namespace QtCharts;

class TestGraph : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resetBuildsBothAxesFromStoredRanges();
    void rangesApplyOnlyOnReset();
    void resetDisposesPreviousChart();
    void addSeriesDrawsPointsWithColourAndAxes();
    void newPointsRedrawOnlyTheTail_data();
    void newPointsRedrawOnlyTheTail();
    void emptySeriesIsListedInLegend();
    void longSeriesKeepsShapeWithFewerPoints();
    void timeLabelsAreNeverCut_data();
    void timeLabelsAreNeverCut();

private:
    GraphQt *graphQt() const { return graph->findChild<GraphQt *>(); }
    QChart *chart() const { return graphQt()->chart(); }
    QDateTimeAxis *dateAxis() const;
    QValueAxis *valueAxis() const;

    Graph *graph = nullptr;
    const QDateTime from = QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    const QDateTime to = QDateTime(QDate(2024, 3, 2), QTime(8, 0), Qt::UTC);
};

QDateTimeAxis *TestGraph::dateAxis() const
{
    const auto axes = chart()->axes(Qt::Horizontal);
    return axes.size() == 1 ? qobject_cast<QDateTimeAxis *>(axes.first()) : nullptr;
}

QValueAxis *TestGraph::valueAxis() const
{
    const auto axes = chart()->axes(Qt::Vertical);
    return axes.size() == 1 ? qobject_cast<QValueAxis *>(axes.first()) : nullptr;
}

void TestGraph::init()
{
    graph = new Graph();
}

void TestGraph::cleanup()
{
    delete graph;
    graph = nullptr;
}

void TestGraph::resetBuildsBothAxesFromStoredRanges()
{
    graph->setTimeRange(from, to);
    graph->setValueRange(-2.5, 40.0);
    graph->resetChart();

    QCOMPARE(chart()->axes().size(), 2);
    QVERIFY(chart()->series().isEmpty());
    QDateTimeAxis *date = dateAxis();
    QVERIFY(date);
    QCOMPARE(date->alignment(), Qt::AlignBottom);
    QCOMPARE(date->format(), TimeAxisUtils::labelFormat(from, to));
    QCOMPARE(date->titleText(), QStringLiteral("Date"));
    QCOMPARE(date->min().toMSecsSinceEpoch(), from.toMSecsSinceEpoch());
    QCOMPARE(date->max().toMSecsSinceEpoch(), to.toMSecsSinceEpoch());
    QValueAxis *value = valueAxis();
    QVERIFY(value);
    QCOMPARE(value->alignment(), Qt::AlignLeft);
    QCOMPARE(value->titleText(), QStringLiteral("Value"));
    QCOMPARE(value->min(), -2.5);
    QCOMPARE(value->max(), 40.0);
}

void TestGraph::rangesApplyOnlyOnReset()
{
    graph->setTimeRange(from, to);
    graph->setValueRange(0.0, 10.0);
    graph->resetChart();

    graph->setTimeRange(from.addDays(-7), to.addDays(7));
    graph->setValueRange(100.0, 200.0);
    QCOMPARE(dateAxis()->min().toMSecsSinceEpoch(), from.toMSecsSinceEpoch());
    QCOMPARE(valueAxis()->max(), 10.0);

    graph->resetChart();
    QCOMPARE(dateAxis()->min().toMSecsSinceEpoch(), from.addDays(-7).toMSecsSinceEpoch());
    QCOMPARE(valueAxis()->min(), 100.0);
    QCOMPARE(valueAxis()->max(), 200.0);
}

void TestGraph::resetDisposesPreviousChart()
{
    graph->setTimeRange(from, to);
    graph->setValueRange(0.0, 10.0);
    graph->resetChart();
    graph->addSeries({ QStringLiteral("A0"), Qt::red, { { from, 1.0 } } });
    QPointer<QChart> first = chart();
    QPointer<QAbstractSeries> firstSeries = chart()->series().first();
    QPointer<QAbstractAxis> firstAxis = dateAxis();

    graph->resetChart();

    QVERIFY(first.isNull());
    QVERIFY(firstSeries.isNull());
    QVERIFY(firstAxis.isNull());
    QCOMPARE(chart()->axes().size(), 2);
    QVERIFY(chart()->series().isEmpty());
}

void TestGraph::addSeriesDrawsPointsWithColourAndAxes()
{
    graph->setTimeRange(from, to);
    graph->setValueRange(0.0, 30.0);
    graph->resetChart();
    const QColor colour(178, 97, 191);
    graph->addSeries(
        { QStringLiteral("Ozone (ppm)"), colour, { { from, 12.5 }, { from.addSecs(60), 7.25 } } });

    QCOMPARE(chart()->series().size(), 2);
    QCOMPARE(chart()->series().first()->name(), QStringLiteral("Ozone (ppm)"));
    for (QAbstractSeries *series : chart()->series()) {
        auto *line = qobject_cast<QLineSeries *>(series);
        QVERIFY(line);
        QCOMPARE(line->pen().color(), colour);
        QCOMPARE(line->pen().width(), 3);
        QCOMPARE(line->attachedAxes().size(), 2);
        QVERIFY(line->attachedAxes().contains(dateAxis()));
        QVERIFY(line->attachedAxes().contains(valueAxis()));
    }
    const QVector<QPointF> expected { { double(from.toMSecsSinceEpoch()), 12.5 },
                                      { double(from.addSecs(60).toMSecsSinceEpoch()), 7.25 } };
    QCOMPARE(graphQt()->linePoints(0), expected);
}

void TestGraph::newPointsRedrawOnlyTheTail_data()
{
    QTest::addColumn<int>("changedFrom");
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("bodyKept");
    QTest::newRow("a point appended") << 100 << 1 << true;
    QTest::newRow("the last point changed") << 99 << 0 << true;
    QTest::newRow("the last column changed and one added") << 96 << 1 << true;
    QTest::newRow("an early point changed") << 10 << 0 << false;
    QTest::newRow("a tail too long") << 100 << 2000 << false;
}

void TestGraph::newPointsRedrawOnlyTheTail()
{
    QFETCH(int, changedFrom);
    QFETCH(int, added);
    QFETCH(bool, bodyKept);
    GraphSeries series { QStringLiteral("T"), Qt::red, {} };
    for (int minute = 0; minute < 100; ++minute)
        series.points.append({ from.addSecs(60 * minute), double(minute) });
    graph->resetChart();
    graph->addSeries(series);
    auto *body = qobject_cast<QXYSeries *>(chart()->series().first());
    const QVector<QPointF> bodyBefore = body->pointsVector();

    for (int i = changedFrom; i < series.points.size(); ++i)
        series.points[i].value = -1.0;
    for (int i = 0; i < added; ++i)
        series.points.append({ from.addSecs(60 * (100 + i)), 50.0 });
    graph->replacePoints(0, series.points);

    QVector<QPointF> expected;
    for (const GraphPoint &point : qAsConst(series.points))
        expected.append({ double(point.time.toMSecsSinceEpoch()), point.value });
    QCOMPARE(graphQt()->linePoints(0), expected);
    // The two series together draw the line once, joined at the body's last point.
    QVector<QPointF> joined = body->pointsVector();
    const QVector<QPointF> tail = qobject_cast<QXYSeries *>(chart()->series().at(1))->pointsVector();
    joined += joined.isEmpty() ? tail : tail.mid(1);
    QCOMPARE(joined, expected);
    QCOMPARE(body->pointsVector() == bodyBefore, bodyKept);
}

void TestGraph::emptySeriesIsListedInLegend()
{
    graph->resetChart();
    graph->addSeries({ QStringLiteral("Temperature"), Qt::blue, {} });

    auto *line = qobject_cast<QLineSeries *>(chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), 0);
    const auto markers = chart()->legend()->markers(line);
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers.first()->label(), QStringLiteral("Temperature"));
    QCOMPARE(line->pen().color(), QColor(Qt::blue));
}

void TestGraph::longSeriesKeepsShapeWithFewerPoints()
{
    const int count = 525600;
    GraphSeries series { QStringLiteral("year"), Qt::red, {} };
    series.points.reserve(count);
    for (int minute = 0; minute < count; ++minute)
        series.points.append({ from.addSecs(60 * minute), double(minute % 1440) });
    series.points[123457].value = 5000.0;
    series.points[400001].value = -5000.0;
    graph->resetChart();

    graph->addSeries(series);

    const QVector<QPointF> drawn = graphQt()->linePoints(0);
    QVERIFY(drawn.size() > 2000);
    QVERIFY(drawn.size() <= 8192);
    QCOMPARE(drawn.first().x(), double(from.toMSecsSinceEpoch()));
    QCOMPARE(drawn.last().x(), double(series.points.last().time.toMSecsSinceEpoch()));
    QVERIFY(std::is_sorted(drawn.begin(), drawn.end(),
                           [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }));
    const auto extremes = std::minmax_element(
        drawn.begin(), drawn.end(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    QCOMPARE(extremes.first->y(), -5000.0);
    QCOMPARE(extremes.first->x(), double(series.points[400001].time.toMSecsSinceEpoch()));
    QCOMPARE(extremes.second->y(), 5000.0);
    // Every daily low and high is still drawn.
    QCOMPARE(int(std::count_if(drawn.begin(), drawn.end(), [](const QPointF &p) { return p.y() == 1439.0; })),
             count / 1440);
}

void TestGraph::timeLabelsAreNeverCut_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("fewestTicks");
    for (int width : { 500, 900, 1400 }) {
        for (int days : { 1, 7, 90 })
            QTest::addRow("%d px, %d days", width, days) << width << days << (width >= 900 ? 4 : 2);
    }
}

void TestGraph::timeLabelsAreNeverCut()
{
    QFETCH(int, width);
    QFETCH(int, days);
    QFETCH(int, fewestTicks);
    graph->resize(width, 500);
    graph->show();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    graph->setTimeRange(from, from.addDays(days));
    graph->setValueRange(0.0, 10.0);
    graph->resetChart();
    graph->addSeries({ "T", Qt::red, { { from, 1.0 }, { from.addDays(days), 9.0 } } });
    QTRY_VERIFY(!chart()->plotArea().isEmpty());
    QCoreApplication::processEvents();

    QVERIFY2(dateAxis()->tickCount() >= fewestTicks, qPrintable(QString::number(dateAxis()->tickCount())));
    QStringList labels;
    for (QGraphicsItem *item : chart()->scene()->items()) {
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
            labels << text->toPlainText();
    }
    QVERIFY(labels.contains(from.toLocalTime().toString(dateAxis()->format())));
    for (const QString &label : qAsConst(labels))
        QVERIFY2(!label.contains("...") && !label.contains(QChar(0x2026)), qPrintable(label));
}

QTEST_MAIN(TestGraph)
#include "tst_graph.moc"
