// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/displayunits.h"
#include "common/measurementdefinition.h"
#include "graph/valueaxis.h"
#include "storage/devicedetails.h"
#include "storage/linesampler.h"
#include "ui/typecolors.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>

class LocalStorage;
class QDateTimeEdit;
class QListWidgetItem;

namespace Ui
{
class MeasurementGraph;
}

// Plots the stored measurements of one device over a date range, one line per checked type.
class MeasurementGraph : public QDialog
{
    Q_OBJECT
public:
    enum Role {
        DeviceIdRole = Qt::UserRole,
        NameRole = Qt::UserRole + 2,
        SerialRole = Qt::UserRole + 3,
    };

    explicit MeasurementGraph(QWidget *parent = nullptr);
    ~MeasurementGraph() override;

    void setDisplayUnits(const DisplayUnits &units);
    void setFrom(const QDateTime &from);
    void setTo(const QDateTime &to);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setManualRange(bool manual);
    // Each axis's own range, by its key, as valueRanges() gave them; an axis without one starts from the
    // fields when it is the first shown, else from its values.
    void setValueRanges(const ValueRanges &ranges);
    void setShowLatest(bool showLatest);
    void setStorage(LocalStorage *storage);
    void setMeasurementDefinitions(const QVector<MeasurementDefinition> &definitions);
    void fillDevices();
    void selectDeviceBySerial(const DeviceDetails &device);
    void endUpdate();
    void applySelection(const QStringList &names);
    // At opening: the selection saved, or every type listed once there are any when none was saved.
    void applySavedSelection(const QStringList &names);
    // The range becomes the last day of the current device's stored data.
    void showLastDay();
    void refresh();
    // Reads and draws only the polls stored since the last load, while they fit the range drawn.
    void showNewPolls();

    QStringList selectedTypes() const;
    QDateTime fromTime() const;
    QDateTime toTime() const;
    double minimum() const;
    double maximum() const;
    bool isManualRange() const;
    const ValueRanges &valueRanges() const;
    bool isShowLatest() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void selectDevice(int index);
    void onDateChanged();
    void reloadGraph();
    void onClearClicked();
    void itemChanged(QListWidgetItem *item);
    void onGraphManualRangeChanged();
    void onGraphManualRangeToggled();
    void onGraphAxisChosen();
    void onShowLatestToggled();
    void onViewPaused();
    void onShown();

private:
    void load();
    qint64 drawnEnd() const;
    // The type names in the order they first appear in the range.
    QStringList listedTypes() const;
    QString typeText(const QString &name) const;
    void fillTypeList();
    QString chosenAxis() const;
    // Every axis shown without a range of its own gets one: the chosen axis the fields', another its values.
    void startManualRanges();
    void fillAxisList();
    void showChosenRange();
    void enableManualRange();
    static bool typesSeparatorPassed(QDateTimeEdit *edit, const QString &typed);
    void followLatest();
    // Under the list: why it is empty, or that nothing in it is ticked.
    void showHint();
    // Why the list of types is empty.
    QString emptyText() const;

    std::unique_ptr<Ui::MeasurementGraph> ui;
    LocalStorage *storage = nullptr;
    std::unique_ptr<LineSampler> sampler;
    // The zoomed view's own range, while it differs from the chosen one.
    std::unique_ptr<LineSampler> viewSampler;
    QTimer viewLoad;
    qint64 sampledDevice = 0;
    // The end of the range drawn, which the sampler's columns may pass.
    qint64 rangeEnd = 0;
    QStringList checkedTypes;
    // The ranges set by hand, by the key of their axis, while the manual range is ticked.
    ValueRanges manualRanges;
    QVector<MeasurementDefinition> definitions;
    DisplayUnits units;
    // Each dialog its own: two graphs, or two tests, never share the names' turns.
    TypeColors typeColors;
    bool updating = true;
    bool allWhenListed = false;
    // Shown, and its values not read yet.
    bool loadPending = false;
};
