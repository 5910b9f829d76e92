// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph.h"

#include "common/displaytime.h"
#include "common/localnumber.h"
#include "graph/graphpalette.h"
#include "graph/timeaxisutils.h"
#include "graph/valueaxes.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRubberBand>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

constexpr int margin = 8;
constexpr int tickLength = 4;
constexpr int swatchWidth = 16;
// A point further than this from the pointer is not named.
constexpr int nearestDistance = 24;
// Closer than a minute there is nothing more to see between minute polls.
constexpr qint64 shortestView = 60 * 1000;

// The room a legend entry takes: a name 50 pixels wide needs 16 + 4 + 50 + 16 = 86. layOut counts
// rows with it and drawLegend places entries with it, so both must use the same width or the
// legend runs into the plot.
int legendItemWidth(const QFontMetrics &metrics, const GraphSeries &line)
{
    return swatchWidth + 4 + metrics.horizontalAdvance(line.name) + 2 * margin;
}

// A line one logical pixel wide between two points on a row or a column: a fill, which costs no outline at
// any pixel ratio.
void fillLine(QPainter &painter, const QPoint &from, const QPoint &to, const QColor &color)
{
    // Both end points belong to the line. Normalizing allows an end left of the start, as with the
    // tick marks of an axis on the left.
    painter.fillRect(QRect(from, to).normalized(), color);
}

QString valueText(double value)
{
    return LocalNumber::text(value);
}

// The comparison for std::lower_bound over a line's points, which therefore have to be sorted by
// time.
auto timeOrder()
{
    return [](const GraphPoint &point, qint64 time) { return point.time < time; };
}

}

Graph::Graph(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // Focus is needed for the Home key to reach keyPressEvent.
    setFocusPolicy(Qt::WheelFocus);
    setMinimumSize(240, 160);
    // Every pixel is the picture's: the dialog need not fill a background under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    redraw();
}

void Graph::setLines(const QVector<GraphSeries> &lines)
{
    // The old lines, axes and plot are kept before layOut overwrites the last two, because
    // firstChange and the test below compare them with the new ones.
    const QVector<GraphSeries> before = std::exchange(drawn, lines);
    const QVector<ValueAxis> axesBefore = axes;
    const QRect plotBefore = plot;
    layOut();
    const qint64 changed = firstChange(before, axesBefore);
    if (!pictureValid || plot != plotBefore || changed == std::numeric_limits<qint64>::min()) {
        pictureValid = false;
        update();
    } else {
        // Only the plot right of the first changed point is drawn again.
        const int left = std::max(plot.left() + 1, int(std::floor(xOf(changed))) - 1);
        // Joined with what earlier calls left unpainted, since several may come before one paint.
        // The part stays inside the frame. If nothing changed, it is empty: with a plot from x 50
        // to 449, the view's end lies at 450, so left becomes 449 while the part ends at 448.
        stale
            = stale.united(QRect(QPoint(left, plot.top() + 1), QPoint(plot.right() - 1, plot.bottom() - 1)));
        update(stale);
    }
    emit linesChanged();
}

// The time of the last point before the earliest change of any line, where its drawing starts to differ;
// the least time when more than the lines' ends changed (other lines, axes or an earlier point).
qint64 Graph::firstChange(const QVector<GraphSeries> &before, const QVector<ValueAxis> &axesBefore) const
{
    const qint64 everything = std::numeric_limits<qint64>::min();
    // The loops below index both lists together, so their sizes must match first.
    if (before.size() != drawn.size() || axesBefore.size() != axes.size())
        return everything;
    for (int i = 0; i < axes.size(); ++i) {
        const ValueAxis &a = axes.at(i);
        const ValueAxis &b = axesBefore.at(i);
        // Another minimum or maximum moves every point of the axis, so nothing already drawn could
        // stay.
        if (a.unit != b.unit || a.title != b.title || a.lines != b.lines || a.minimum != b.minimum || a.maximum != b.maximum)
            return everything;
    }
    qint64 changed = std::numeric_limits<qint64>::max();
    const auto same
        = [](const GraphPoint &a, const GraphPoint &b) { return a.time == b.time && a.value == b.value; };
    for (int i = 0; i < drawn.size(); ++i) {
        const QVector<GraphPoint> &now = drawn.at(i).points;
        const QVector<GraphPoint> &was = before.at(i).points;
        if (drawn.at(i).name != before.at(i).name || drawn.at(i).color != before.at(i).color)
            return everything;
        // The number of leading points that are equal; the comparison stops at the end of the
        // shorter list. If a fourth point is appended to three, this is 3 and the change starts at
        // the third point, where the new segment begins.
        const int common = int(std::mismatch(now.cbegin(), now.cend(), was.cbegin(), was.cend(), same).first
                               - now.cbegin());
        if (common == now.size() && common == was.size())
            continue;
        // With no equal point in front there is no place to start from, and the index common - 1
        // below would be negative.
        if (common == 0)
            return everything;
        changed = std::min(changed, now.at(common - 1).time);
    }
    // Without a change the end of the view is returned, which leaves setLines nothing to draw
    // again.
    return changed == std::numeric_limits<qint64>::max() ? to : changed;
}

void Graph::setTimeRange(qint64 from, qint64 to)
{
    // Compared with the home range and not the view, so setting the same range again keeps the
    // user's zoom.
    if (from == homeFrom && to == homeTo)
        return;
    homeFrom = from;
    // At least a millisecond long, because xOf divides by the length of the view.
    homeTo = std::max(to, from + 1);
    // A new range drops any zoom, and does so without emitting viewChanged.
    this->from = homeFrom;
    this->to = homeTo;
    redraw();
}

void Graph::setManualValueRanges(const ValueRanges &ranges)
{
    if (ranges == manualRanges)
        return;
    manualRanges = ranges;
    redraw();
}

void Graph::setView(qint64 from, qint64 to)
{
    // Too short a view is widened about its middle: 100000 to 120000 ms becomes 80000 to 140000.
    // Ends in reverse order have a negative length and so become a minute too.
    if (to - from < shortestView) {
        const qint64 middle = from + (to - from) / 2;
        from = middle - shortestView / 2;
        to = from + shortestView;
    }
    moveView(from, to);
}

void Graph::resetView()
{
    moveView(homeFrom, homeTo);
}

void Graph::moveView(qint64 from, qint64 to)
{
    // An unchanged view emits nothing, so a listener that sets the same view again does not start
    // a loop.
    if (from == this->from && to == this->to)
        return;
    // The parameters hide the fields of the same name, hence this-> here.
    this->from = from;
    this->to = to;
    redraw();
    emit viewChanged(from, to);
}

qint64 Graph::viewFrom() const
{
    return from;
}

qint64 Graph::viewTo() const
{
    return to;
}

bool Graph::isZoomed() const
{
    return from != homeFrom || to != homeTo;
}

const QVector<GraphSeries> &Graph::lines() const
{
    return drawn;
}

const QVector<ValueAxis> &Graph::valueAxes() const
{
    return axes;
}

const QVector<qint64> &Graph::timeTicks() const
{
    return ticks;
}

QRect Graph::plotArea() const
{
    return plot;
}

int Graph::plotColumns() const
{
    return std::max(plot.width(), 1);
}

// The axes follow the lines shown in the view; the plot is what the legend, the axes and their labels leave.
void Graph::layOut()
{
    // The order matters from here on: the axes decide the margins, the plot's height decides how
    // many value labels are measured, and its width decides the time ticks.
    axes = ValueAxes::assign(drawn, from, to);
    // Applied before axisWidth is called, since the range decides which labels have to fit.
    ValueAxes::setManualRanges(axes, manualRanges);
    const QFontMetrics metrics = fontMetrics();
    int rowWidth = 0;
    legendRows = 1;
    for (const GraphSeries &line : qAsConst(drawn)) {
        rowWidth += legendItemWidth(metrics, line);
        // With 200 pixels available, entries of 120 and 100 make two rows. The second condition
        // keeps an entry that is too wide by itself in the row it starts, instead of leaving an
        // empty one above it.
        if (rowWidth > width() - 2 * margin && rowWidth != legendItemWidth(metrics, line)) {
            ++legendRows;
            rowWidth = legendItemWidth(metrics, line);
        }
    }
    // Above the plot lie the legend rows and one more row of text for the axis titles.
    const int top = margin + legendRows * metrics.height() + margin + metrics.height() + tickLength;
    const int bottom = height() - margin - metrics.height() - tickLength;
    plot.setTop(top);
    // In a widget too small for the margins the plot still keeps two pixels each way, so its
    // height and width never reach zero.
    plot.setBottom(std::max(bottom, top + 1));
    int left = margin;
    int right = margin;
    for (const ValueAxis &axis : qAsConst(axes))
        (axis.left ? left : right) += axisWidth(axis);
    // Even without an axis on the left, room for two digits remains beside the plot.
    plot.setLeft(std::max(left, margin + metrics.horizontalAdvance(QLatin1Char('0')) * 2));
    plot.setRight(std::max(width() - 1 - right, plot.left() + 1));
    const QString format = TimeAxisUtils::widestFormat(from, to);
    // The width of a sample date and time in the widest format the view may use, taken as the
    // space each tick label needs.
    const int labelWidth
        = metrics.horizontalAdvance(QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), format));
    ticks = TimeAxisUtils::ticks(from, to, plot.width(), labelWidth + 2 * metrics.averageCharWidth());
}

void Graph::redraw()
{
    layOut();
    pictureValid = false;
    // The whole picture is going to be drawn, which covers any part still waiting.
    stale = QRect();
    update();
}

// The space an axis takes beside the plot. It uses the same tick values as drawValueAxes, so that
// the labels measured are the labels drawn. It reads the plot's height, which layOut therefore
// sets first.
int Graph::axisWidth(const ValueAxis &axis) const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = metrics.horizontalAdvance(axis.title);
    for (double value : ValueAxes::ticks(axis.minimum, axis.maximum, mostValueTicks()))
        widest = std::max(widest, metrics.horizontalAdvance(valueText(value)));
    return widest + tickLength + 2 * margin;
}

// With a view of 0 to 1000, a plot starting at 50 and 400 wide, time 250 lies at 150. Times
// outside the view give positions outside the plot, and the view must not be empty.
qreal Graph::xOf(qint64 time) const
{
    return plot.left() + qreal(time - from) * plot.width() / qreal(to - from);
}

qreal Graph::yOf(double value, const ValueAxis &axis) const
{
    // Widget rows count downwards, so values are subtracted from the bottom. The axis needs a
    // maximum different from its minimum.
    return plot.bottom() - (value - axis.minimum) * plot.height() / (axis.maximum - axis.minimum);
}

qint64 Graph::timeAt(qreal x) const
{
    // The inverse of xOf, to the nearest millisecond. It is not limited to the view: a pointer
    // left of the plot gives a time before it, which dragging and zooming make use of.
    return from + qint64(std::llround((x - plot.left()) * qreal(to - from) / std::max(plot.width(), 1)));
}

// The result of the search is used directly, so the index has to be listed in one of the axes.
// They belong to the lines of the last layOut.
const ValueAxis &Graph::axisOf(int line) const
{
    return *std::find_if(axes.cbegin(), axes.cend(),
                         [line](const ValueAxis &axis) { return axis.lines.contains(line); });
}

// At most the lowest and highest point of each device pixel column, in time order, from the last point before
// the view to the first after it: the same picture as every point, at a cost that does not grow with them.
QPolygonF Graph::polyline(const GraphSeries &line, qreal pixelRatio) const
{
    // The index comes from the address of the line, so callers must pass an element of drawn
    // itself and not a copy.
    const ValueAxis &axis = axisOf(int(&line - drawn.cbegin()));
    // The bound is to + 1 so that a point exactly at the end of the view counts as inside. The
    // extra point on each side lets the segments that cross the view's edges be drawn; the clip in
    // drawPlot cuts them off.
    auto begin = std::lower_bound(line.points.cbegin(), line.points.cend(), from, timeOrder());
    auto end = std::lower_bound(begin, line.points.cend(), to + 1, timeOrder());
    begin = begin == line.points.cbegin() ? begin : begin - 1;
    end = end == line.points.cend() ? end : end + 1;
    QPolygonF polygon;
    polygon.reserve(int(std::min<qint64>(end - begin, 2 * qint64(plot.width() * pixelRatio + 4))));
    // The least number stands for no column yet, so the first call of flush appends nothing.
    qint64 column = std::numeric_limits<qint64>::min();
    QPointF low;
    QPointF high;
    bool lowFirst = true;
    const auto flush = [&] {
        if (column == std::numeric_limits<qint64>::min())
            return;
        polygon.append(lowFirst ? low : high);
        if (low != high)
            polygon.append(lowFirst ? high : low);
    };
    for (auto point = begin; point != end; ++point) {
        const QPointF position(xOf(point->time), yOf(point->value, axis));
        // Columns are counted in device pixels: position 10.6 at a ratio of 2 falls in column 21.
        const qint64 pointColumn = qint64(std::floor(position.x() * pixelRatio));
        if (pointColumn != column) {
            flush();
            column = pointColumn;
            low = high = position;
            // A larger y is further down, so the low point is the one with the greater y.
            lowFirst = true;
        } else if (position.y() > low.y()) {
            low = position;
            lowFirst = false;
        } else if (position.y() < high.y()) {
            high = position;
        }
    }
    flush();
    return polygon;
}

void Graph::drawPicture()
{
    const qreal pixelRatio = devicePixelRatioF();
    // The image is held in device pixels and allocated again only when its size changes. Setting
    // its ratio afterwards lets the painting code keep to logical coordinates.
    if (picture.size() != size() * pixelRatio)
        picture = QImage(size() * pixelRatio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(pixelRatio);
    // A newly allocated QImage has undefined contents, so it has to be filled before anything is
    // drawn.
    picture.fill(GraphPalette::background());
    QPainter painter(&picture);
    painter.setFont(font());
    drawLegend(painter);
    drawTimeAxis(painter);
    drawValueAxes(painter);
    drawPlot(painter, plot);
    pictureValid = true;
    stale = QRect();
}

// The grid, the frame and the lines inside a part of the plot, on the background already there.
void Graph::drawPlot(QPainter &painter, const QRect &part) const
{
    // Saved and restored so that the clip set here does not stay on the caller's painter.
    painter.save();
    painter.setClipRect(part);
    for (qint64 tick : ticks) {
        const int x = int(std::lround(xOf(tick)));
        fillLine(painter, { x, plot.top() }, { x, plot.bottom() }, GraphPalette::grid());
    }
    if (!axes.isEmpty()) {
        // Only the first axis has grid lines, at its own ticks; the ticks of other axes may fall
        // at other heights.
        for (double value : ValueAxes::ticks(axes.first().minimum, axes.first().maximum, mostValueTicks())) {
            const int y = int(std::lround(yOf(value, axes.first())));
            fillLine(painter, { plot.left() + 1, y }, { plot.right() - 1, y }, GraphPalette::grid());
        }
    }
    // Drawn after the grid, so that a time tick on the plot's edge does not cover the frame.
    const QColor frame = GraphPalette::foreground();
    fillLine(painter, plot.topLeft(), plot.topRight(), frame);
    fillLine(painter, plot.bottomLeft(), plot.bottomRight(), frame);
    fillLine(painter, plot.topLeft(), plot.bottomLeft(), frame);
    fillLine(painter, plot.topRight(), plot.bottomRight(), frame);
    // One pixel further in than the plot, so that the lines leave the frame intact and the points
    // beyond the view do not reach the axes.
    painter.setClipRect(plot.adjusted(1, 1, -1, -1).intersected(part));
    drawLines(painter, devicePixelRatioF());
    painter.restore();
}

int Graph::mostValueTicks() const
{
    // One value tick for every three text heights: a plot 300 pixels high with text of 15 gets 6,
    // and a very low plot still gets 2.
    return std::max(2, plot.height() / (3 * fontMetrics().height()));
}

void Graph::drawLegend(QPainter &painter) const
{
    const QFontMetrics metrics = fontMetrics();
    int x = margin;
    int y = margin;
    for (const GraphSeries &line : drawn) {
        const int itemWidth = legendItemWidth(metrics, line);
        // The same rule as in layOut, written in positions instead of widths; if the two differ,
        // the rows drawn no longer match the rows reserved.
        if (x + itemWidth > width() - margin && x > margin) {
            x = margin;
            y += metrics.height();
        }
        painter.fillRect(QRect(x, y + metrics.height() / 2 - 2, swatchWidth, 4), line.color);
        painter.setPen(GraphPalette::foreground());
        // Text is placed by its baseline, hence the ascent added to the top of the row.
        painter.drawText(QPoint(x + swatchWidth + 4, y + metrics.ascent()), line.name);
        x += itemWidth;
    }
}

void Graph::drawTimeAxis(QPainter &painter) const
{
    const QFontMetrics metrics = fontMetrics();
    const QStringList labels = TimeAxisUtils::labels(ticks, from, to);
    for (int i = 0; i < ticks.size(); ++i) {
        const int x = int(std::lround(xOf(ticks.at(i))));
        painter.setPen(GraphPalette::foreground());
        fillLine(painter, { x, plot.bottom() }, { x, plot.bottom() + tickLength }, GraphPalette::foreground());
        const QString &label = labels.at(i);
        const int labelWidth = metrics.horizontalAdvance(label);
        // Centred under the tick but kept within the widget: at a width of 400, a label of 60 for
        // a tick at 390 starts at 340 instead of 360. The inner maximum keeps the upper limit from
        // falling below 0, which std::clamp does not allow.
        const int left = std::clamp(x - labelWidth / 2, 0, std::max(width() - labelWidth, 0));
        painter.drawText(QPoint(left, plot.bottom() + tickLength + metrics.ascent()), label);
    }
}

// Each axis stands beside the plot, further out the more axes share its side; its unit heads it.
void Graph::drawValueAxes(QPainter &painter) const
{
    const QFontMetrics metrics = fontMetrics();
    const int most = mostValueTicks();
    // These edges move outwards by axisWidth after each axis: with the plot's left edge at 100 and
    // a first left axis 40 wide, the second stands at 60. layOut added up the same widths to make
    // this room.
    int leftEdge = plot.left();
    int rightEdge = plot.right();
    for (const ValueAxis &axis : axes) {
        const int axisX = axis.left ? leftEdge : rightEdge;
        const int outward = axis.left ? -1 : 1;
        painter.setPen(GraphPalette::foreground());
        fillLine(painter, { axisX, plot.top() }, { axisX, plot.bottom() }, GraphPalette::foreground());
        for (double value : ValueAxes::ticks(axis.minimum, axis.maximum, most)) {
            const int y = int(std::lround(yOf(value, axis)));
            fillLine(painter, { axisX, y }, { axisX + outward * tickLength, y }, GraphPalette::foreground());
            const QString label = valueText(value);
            const int labelX = axis.left ? axisX - tickLength - 2 - metrics.horizontalAdvance(label)
                                         : axisX + tickLength + 2;
            painter.drawText(QPoint(labelX, y + metrics.ascent() / 2), label);
        }
        // A title ends at an axis on the left and starts at one on the right, so it extends away
        // from the plot.
        const int unitX = axis.left ? axisX - metrics.horizontalAdvance(axis.title) : axisX;
        painter.drawText(QPoint(unitX, plot.top() - tickLength - metrics.descent()), axis.title);
        (axis.left ? leftEdge : rightEdge) += outward * axisWidth(axis);
    }
}

// Hairlines, which the raster engine draws without building an outline; at a higher pixel ratio the line is
// drawn again a device pixel lower, so that it keeps its weight, and without smoothing, which pixels that
// small do not need.
void Graph::drawLines(QPainter &painter, qreal pixelRatio) const
{
    painter.setRenderHint(QPainter::Antialiasing, pixelRatio < 1.5);
    // At a ratio of 2 there are two passes, half a logical pixel apart, which is one device pixel.
    const int passes = std::max(1, int(std::lround(pixelRatio)));
    for (const GraphSeries &line : drawn) {
        QPen pen(line.color, 0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        const QPolygonF polygon = polyline(line, pixelRatio);
        for (int pass = 0; pass < passes; ++pass)
            painter.drawPolyline(polygon.translated(0, pass / pixelRatio));
    }
}

void Graph::paintEvent(QPaintEvent *)
{
    // The size is checked too, because moving to a screen with another pixel ratio can make the
    // picture unfit without a call of redraw.
    if (!pictureValid || picture.size() != size() * devicePixelRatioF()) {
        drawPicture();
    } else if (!stale.isEmpty()) {
        QPainter painter(&picture);
        // The old lines have to be wiped first, since drawPlot only draws over what is there.
        painter.fillRect(stale, GraphPalette::background());
        drawPlot(painter, stale);
        stale = QRect();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void Graph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    redraw();
}

QString Graph::toolTipAt(const QPoint &position) const
{
    const GraphSeries *nearestLine = nullptr;
    const GraphPoint *nearest = nullptr;
    qreal best = nearestDistance;
    const qint64 time = timeAt(position.x());
    for (const GraphSeries &line : drawn) {
        const ValueAxis &axis = axisOf(int(&line - drawn.cbegin()));
        const auto at = std::lower_bound(line.points.cbegin(), line.points.cend(), time, timeOrder());
        // The time that 24 pixels cover: in a view of 1000 ms over 400 pixels, 60 ms. Points
        // further away in time could not be near enough, so only this stretch of each line is
        // measured.
        const qint64 slack = timeAt(plot.left() + nearestDistance) - from;
        const auto first = std::lower_bound(line.points.cbegin(), at, time - slack, timeOrder());
        const auto last = std::lower_bound(at, line.points.cend(), time + slack, timeOrder());
        for (auto point = first; point != last; ++point) {
            const qreal distance
                = std::hypot(xOf(point->time) - position.x(), yOf(point->value, axis) - position.y());
            // The limit shrinks with each nearer point found; at equal distances the first one
            // stays, which is that of the earlier line.
            if (distance < best) {
                best = distance;
                nearestLine = &line;
                nearest = &*point;
            }
        }
    }
    // Outside the plot nothing is named, even when a point lies close by.
    if (!nearest || !plot.contains(position))
        return {};
    // All the texts go into one arg call, so a percent sign and digit in a line's name are not
    // taken for a place to fill. Trimming removes the space left by an empty unit.
    return tr("%1\n%2: %3 %4")
        .arg(DisplayTime::text(QDateTime::fromMSecsSinceEpoch(nearest->time)), nearestLine->name,
             valueText(nearest->value), nearestLine->unit)
        .trimmed();
}

bool Graph::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void Graph::wheelEvent(QWheelEvent *event)
{
    // A usual wheel step is 120: one step forward shows 0.8 of the range, one step back 1.25 times
    // as much.
    const qreal factor = std::pow(0.8, event->angleDelta().y() / 120.0);
    const qint64 pointer = timeAt(event->position().x());
    // Both sides shrink by the same factor, so the time under the pointer stays there: 0 to 1000
    // minutes with the pointer at 250 becomes 50 to 850, and 250 is still a quarter of the way
    // along. Once setView widens a view to its minimum, it is centred instead.
    setView(pointer - qint64(qreal(pointer - from) * factor), pointer + qint64(qreal(to - pointer) * factor));
    event->accept();
}

void Graph::mousePressEvent(QMouseEvent *event)
{
    dragStart = event->pos();
    // The view at the press, from which each pan step is calculated.
    dragFrom = from;
    dragTo = to;
    if (event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier))) {
        drag = Drag::Band;
        // Created at the first use and kept for later drags; as a child of this widget it is
        // destroyed with it.
        if (!band)
            band = new QRubberBand(QRubberBand::Rectangle, this);
        band->setGeometry(QRect(dragStart, QSize()));
        band->show();
    } else if (event->button() == Qt::LeftButton) {
        drag = Drag::Pan;
        setCursor(Qt::ClosedHandCursor);
    }
}

void Graph::mouseMoveEvent(QMouseEvent *event)
{
    if (drag == Drag::Pan) {
        // Dragging to the right gives a negative shift and so shows earlier times: 100 pixels of a
        // 400 pixel plot showing 1000 minutes move it back by 250. The shift is added to the view
        // at the press and not to the current one, so rounding does not build up over a long drag.
        const qint64 shift = timeAt(dragStart.x()) - timeAt(event->pos().x());
        moveView(dragFrom + shift, dragTo + shift);
    } else if (drag == Drag::Band) {
        // The band takes the full height of the plot, because only the time range is zoomed.
        band->setGeometry(
            QRect(QPoint(dragStart.x(), plot.top()), QPoint(event->pos().x(), plot.bottom())).normalized());
    }
}

void Graph::mouseReleaseEvent(QMouseEvent *event)
{
    if (drag == Drag::Band) {
        band->hide();
        const int left = std::min(dragStart.x(), event->pos().x());
        const int right = std::max(dragStart.x(), event->pos().x());
        // A band narrower than 4 pixels counts as a click and leaves the view alone. The left and
        // right ends are sorted above, so dragging either way gives the same view.
        if (right - left >= 4)
            setView(timeAt(left), timeAt(right));
    }
    drag = Drag::None;
    unsetCursor();
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so it starts no
// drag.
void Graph::mouseDoubleClickEvent(QMouseEvent *)
{
    resetView();
}

void Graph::keyPressEvent(QKeyEvent *event)
{
    // Other keys go to the base class, which leaves them for the parent widget.
    if (event->key() == Qt::Key_Home)
        resetView();
    else
        QWidget::keyPressEvent(event);
}
