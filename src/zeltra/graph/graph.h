// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graph/graphseries.h"
#include "graph/valueaxis.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>
#include <QWidget>

class QRubberBand;

// The chart of the graph dialog: its lines over a time range, a value axis per unit. The wheel zooms the time
// around the pointer, a drag pans, a drag with the right button or Shift zooms to its band, Home or a double
// click returns to the chosen range; hovering names the nearest point.
class Graph : public QWidget
{
    Q_OBJECT
public:
    explicit Graph(QWidget *parent = nullptr);

    // The view keeps its time range.
    void setLines(const QVector<GraphSeries> &lines);
    // The chosen range (UTC milliseconds): a new one is shown at once.
    void setTimeRange(qint64 from, qint64 to);
    // A value axis whose key has a range there spans it instead of its own lines.
    void setManualValueRanges(const ValueRanges &ranges);
    void setView(qint64 from, qint64 to);
    void resetView();

    qint64 viewFrom() const;
    qint64 viewTo() const;
    bool isZoomed() const;
    const QVector<GraphSeries> &lines() const;
    const QVector<ValueAxis> &valueAxes() const;
    const QVector<qint64> &timeTicks() const;
    // The nearest point's time, line, value and unit; empty when no point is near.
    QString toolTipAt(const QPoint &position) const;
    QRect plotArea() const;
    // The logical pixel columns the plot spans.
    int plotColumns() const;

signals:
    // The operator zoomed, panned or reset the view.
    void viewChanged(qint64 from, qint64 to);
    void linesChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Pan, Band };

    void layOut();
    // Lays out and draws everything again at the next paint.
    void redraw();
    int axisWidth(const ValueAxis &axis) const;
    void moveView(qint64 from, qint64 to);
    qreal xOf(qint64 time) const;
    qreal yOf(double value, const ValueAxis &axis) const;
    qint64 timeAt(qreal x) const;
    const ValueAxis &axisOf(int line) const;
    QPolygonF polyline(const GraphSeries &line, qreal pixelRatio) const;
    qint64 firstChange(const QVector<GraphSeries> &before, const QVector<ValueAxis> &axesBefore) const;
    int mostValueTicks() const;
    void drawPicture();
    void drawPlot(QPainter &painter, const QRect &part) const;
    void drawLegend(QPainter &painter) const;
    void drawTimeAxis(QPainter &painter) const;
    void drawValueAxes(QPainter &painter) const;
    void drawLines(QPainter &painter, qreal pixelRatio) const;

    QVector<GraphSeries> drawn;
    QVector<ValueAxis> axes;
    QVector<qint64> ticks;
    qint64 homeFrom = 0;
    qint64 homeTo = 1;
    qint64 from = 0;
    qint64 to = 1;
    ValueRanges manualRanges;
    QRect plot;
    int legendRows = 1;
    // Everything drawn once, copied by every paint until something changes.
    QImage picture;
    bool pictureValid = false;
    // The part of the plot the picture has yet to draw again.
    QRect stale;
    Drag drag = Drag::None;
    QPoint dragStart;
    qint64 dragFrom = 0;
    qint64 dragTo = 0;
    QRubberBand *band = nullptr;
};
