// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/exportmeasurementstocsvdialog.h"

#include "storage/localstoragesqlite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestExportMeasurementsToCsvDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void preselectsConnectedDevice_data();
    void preselectsConnectedDevice();
    void changingDeviceRelistsItsTypes();
    void returnsCheckedTypesOnly();
    void listsInCatalogueOrderAndReturnsListOrder();
    void returnsEditTimesInUtc_data();
    void returnsEditTimesInUtc();
    void opensOnLastStoredDayOfDevice_data();
    void opensOnLastStoredDayOfDevice();
    void emptyDatabaseGivesNoDevice();
    void fileChoices_data();
    void fileChoices();
    void localOffsetsOnlyWithLocalTimes_data();
    void localOffsetsOnlyWithLocalTimes();
    void buttonsAcceptOrReject_data();
    void buttonsAcceptOrReject();

private:
    void storePoll(const DeviceDetails &device, const QDateTime &time, const QStringList &names);
    std::unique_ptr<ExportMeasurementsToCsvDialog> openDialog(const QString &connectedSerial);
    QStringList listedTexts() const;
    QComboBox *devices() const { return dialog->findChild<QComboBox *>("deviceComboBox"); }
    QListWidget *types() const { return dialog->findChild<QListWidget *>("measurementTypeList"); }

    const DeviceDetails deviceA { "1.0", "A", "A100", "ZT-1" };
    const DeviceDetails deviceB { "2.0", "B", "B200", "ZT-2" };
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LocalStorageSqlite> storage;
    std::unique_ptr<ExportMeasurementsToCsvDialog> dialog;
};

void TestExportMeasurementsToCsvDialog::initTestCase()
{
    // Local time away from UTC, so a missing conversion shows.
    qputenv("TZ", "Europe/Helsinki");
}

void TestExportMeasurementsToCsvDialog::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    storage = std::make_unique<LocalStorageSqlite>();
    QVERIFY(storage->open(dir->filePath("measurements.db")));
    const QDateTime start(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    storePoll(deviceA, start, { "T", "O3" });
    storePoll(deviceA, start.addSecs(60), { "T", "O3" });
    storePoll(deviceB, start.addSecs(120), { "RH" });
}

void TestExportMeasurementsToCsvDialog::cleanup()
{
    dialog.reset();
    storage.reset();
    dir.reset();
}

void TestExportMeasurementsToCsvDialog::storePoll(const DeviceDetails &device, const QDateTime &time,
                                                  const QStringList &names)
{
    qint64 deviceId = 0;
    QVERIFY(storage->addDevice(device, deviceId));
    QVector<MeasurementReading> readings;
    for (const QString &name : names)
        readings.append({ name, true, 1.0 });
    QVERIFY(storage->addPoll(deviceId, { MeasurementState::Ready, time }, readings));
}

std::unique_ptr<ExportMeasurementsToCsvDialog>
TestExportMeasurementsToCsvDialog::openDialog(const QString &connectedSerial)
{
    auto opened = std::make_unique<ExportMeasurementsToCsvDialog>(storage.get());
    opened->setMeasurementDefinitions(
        { { "T", "Temperature", MeasurementUnit::Celsius, MeasurementType::AirTemperature, 1.0 },
          { "O3", "Ozone", MeasurementUnit::Ppm, MeasurementType::Pollutant, 2.0 } });
    opened->fillDevices();
    DeviceDetails connected;
    connected.serial = connectedSerial;
    opened->selectDeviceBySerial(connected);
    return opened;
}

QStringList TestExportMeasurementsToCsvDialog::listedTexts() const
{
    QStringList texts;
    for (int row = 0; row < types()->count(); ++row) {
        const QListWidgetItem *item = types()->item(row);
        texts << QStringLiteral("%1%2").arg(item->text(), item->checkState() == Qt::Checked ? "+" : "-");
    }
    return texts;
}

void TestExportMeasurementsToCsvDialog::preselectsConnectedDevice_data()
{
    QTest::addColumn<QString>("connectedSerial");
    QTest::addColumn<QString>("selectedText");
    QTest::addColumn<QStringList>("listed");

    // The device with the newest poll comes first.
    QTest::newRow("connected A") << "A100"
                                 << "ZT-1 - A100" << QStringList { "Temperature+", "Ozone+" };
    QTest::newRow("connected B") << "B200"
                                 << "ZT-2 - B200" << QStringList { "RH+" };
    QTest::newRow("none connected") << ""
                                    << "ZT-2 - B200" << QStringList { "RH+" };
    QTest::newRow("unknown device") << "C300"
                                    << "ZT-2 - B200" << QStringList { "RH+" };
    QTest::newRow("serial prefix only") << "A10"
                                        << "ZT-2 - B200" << QStringList { "RH+" };
}

void TestExportMeasurementsToCsvDialog::preselectsConnectedDevice()
{
    QFETCH(QString, connectedSerial);
    QFETCH(QString, selectedText);
    QFETCH(QStringList, listed);

    dialog = openDialog(connectedSerial);

    QCOMPARE(devices()->count(), 2);
    QCOMPARE(devices()->currentText(), selectedText);
    QCOMPARE(listedTexts(), listed);
}

void TestExportMeasurementsToCsvDialog::changingDeviceRelistsItsTypes()
{
    dialog = openDialog("A100");
    types()->item(0)->setCheckState(Qt::Unchecked);

    devices()->setCurrentIndex(devices()->findText("ZT-2 - B200"));
    QCOMPARE(listedTexts(), QStringList { "RH+" });

    devices()->setCurrentIndex(devices()->findText("ZT-1 - A100"));
    QCOMPARE(listedTexts(), QStringList({ "Temperature+", "Ozone+" }));
}

void TestExportMeasurementsToCsvDialog::returnsCheckedTypesOnly()
{
    dialog = openDialog("A100");
    qint64 idA = 0;
    QVERIFY(storage->addDevice(deviceA, idA));
    QCOMPARE(dialog->selectedDeviceId(), idA);
    QCOMPARE(dialog->selectedMeasurementTypes(), QStringList({ "T", "O3" }));

    const int ozoneRow = listedTexts().indexOf("Ozone+");
    types()->item(ozoneRow)->setCheckState(Qt::Unchecked);
    QCOMPARE(dialog->selectedMeasurementTypes(), QStringList { "T" });

    for (int row = 0; row < types()->count(); ++row)
        types()->item(row)->setCheckState(Qt::Unchecked);
    QVERIFY(dialog->selectedMeasurementTypes().isEmpty());
}

// The catalogue's order, then names it does not know in alphabetical order, whatever order the store
// numbered them in; the columns then follow the list as the operator arranges it.
void TestExportMeasurementsToCsvDialog::listsInCatalogueOrderAndReturnsListOrder()
{
    const DeviceDetails deviceC { "3.0", "C", "C300", "ZT-1" };
    storePoll(deviceC, QDateTime(QDate(2024, 1, 11), QTime(12, 0), Qt::UTC), { "ZZ", "RH", "O3", "T" });
    dialog = openDialog("C300");
    QCOMPARE(listedTexts(), QStringList({ "Temperature+", "Ozone+", "RH+", "ZZ+" }));
    QVERIFY(types()->dragDropMode() == QAbstractItemView::InternalMove);

    // As a drag of the first row to the end leaves the list.
    types()->addItem(types()->takeItem(0));
    QCOMPARE(dialog->selectedMeasurementTypes(), QStringList({ "O3", "RH", "ZZ", "T" }));
}

void TestExportMeasurementsToCsvDialog::returnsEditTimesInUtc_data()
{
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::newRow("winter") << QDateTime(QDate(2024, 1, 10), QTime(14, 0), Qt::LocalTime)
                            << QDateTime(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC)
                            << QDateTime(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    QTest::newRow("summer") << QDateTime(QDate(2024, 7, 10), QTime(15, 30), Qt::LocalTime)
                            << QDateTime(QDate(2024, 7, 10), QTime(12, 30), Qt::UTC)
                            << QDateTime(QDate(2024, 7, 10), QTime(12, 30), Qt::UTC);
    // The hour the clocks go back is taken whole, as the command line takes it.
    QTest::newRow("the doubled hour") << QDateTime(QDate(2024, 10, 27), QTime(3, 30), Qt::LocalTime)
                                      << QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC)
                                      << QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC);
}

void TestExportMeasurementsToCsvDialog::returnsEditTimesInUtc()
{
    QFETCH(QDateTime, local);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    dialog = openDialog("A100");
    dialog->findChild<QDateTimeEdit *>("exportDateTimeFrom")->setDateTime(local);
    dialog->findChild<QDateTimeEdit *>("exportDateTimeTo")->setDateTime(local);

    QCOMPARE(dialog->fromTime(), from);
    QCOMPARE(dialog->fromTime().timeSpec(), Qt::UTC);
    QCOMPARE(dialog->toTime(), to);
}

void TestExportMeasurementsToCsvDialog::opensOnLastStoredDayOfDevice_data()
{
    QTest::addColumn<QString>("connected");
    QTest::addColumn<QString>("chosenLater");
    QTest::addColumn<QDateTime>("last");
    const QDateTime start(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    QTest::newRow("connected device") << QString("A100") << QString() << start.addSecs(60);
    QTest::newRow("other device chosen") << QString("A100") << QString("B200") << start.addSecs(120);
    QTest::newRow("no data") << QString() << QString() << QDateTime();
}

void TestExportMeasurementsToCsvDialog::opensOnLastStoredDayOfDevice()
{
    QFETCH(QString, connected);
    QFETCH(QString, chosenLater);
    QFETCH(QDateTime, last);
    if (!last.isValid()) {
        storage.reset();
        storage = std::make_unique<LocalStorageSqlite>();
        QVERIFY(storage->open(dir->filePath("empty.db")));
    }
    dialog = openDialog(connected);
    if (!chosenLater.isEmpty())
        devices()->setCurrentIndex(
            devices()->findData(chosenLater, ExportMeasurementsToCsvDialog::SerialRole));
    if (last.isValid()) {
        QCOMPARE(dialog->toTime(), last);
        QCOMPARE(dialog->fromTime(), last.addDays(-1));
    } else {
        QVERIFY(qAbs(dialog->toTime().secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QCOMPARE(dialog->fromTime().secsTo(dialog->toTime()), 24 * 3600);
    }
}

void TestExportMeasurementsToCsvDialog::emptyDatabaseGivesNoDevice()
{
    storage.reset();
    storage = std::make_unique<LocalStorageSqlite>();
    QVERIFY(storage->open(dir->filePath("empty.db")));

    dialog = openDialog("A100");

    QCOMPARE(devices()->count(), 0);
    QCOMPARE(dialog->selectedDeviceId(), 0u);
    QCOMPARE(types()->count(), 0);
    QVERIFY(dialog->selectedMeasurementTypes().isEmpty());
}

void TestExportMeasurementsToCsvDialog::fileChoices_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("givenUtc");
    QTest::addColumn<bool>("givenUnits");
    QTest::addColumn<bool>("givenFull");
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<bool>("units");
    QTest::addColumn<bool>("full");
    QTest::newRow("off unless given")
        << false << false << false << false << QStringList() << false << false << false;
    QTest::newRow("given, shown") << true << true << false << true << QStringList() << true << false << true;
    QTest::newRow("ticked") << false << false << false << false
                            << QStringList { "utcTimesCheckBox", "unitTitlesCheckBox",
                                             "fullPrecisionCheckBox" }
                            << true << true << true;
    QTest::newRow("given, two cleared")
        << true << true << true << true << QStringList { "unitTitlesCheckBox", "fullPrecisionCheckBox" }
        << true << false << false;
}

void TestExportMeasurementsToCsvDialog::fileChoices()
{
    QFETCH(bool, given);
    QFETCH(bool, givenUtc);
    QFETCH(bool, givenUnits);
    QFETCH(bool, givenFull);
    QFETCH(QStringList, clicked);
    QFETCH(bool, utc);
    QFETCH(bool, units);
    QFETCH(bool, full);
    dialog = openDialog("A100");
    if (given)
        dialog->setFileChoices(givenUtc, givenUnits, givenFull);

    for (const QString &name : clicked)
        dialog->findChild<QCheckBox *>(name)->click();

    QCOMPARE(dialog->utcTimes(), utc);
    QCOMPARE(dialog->unitTitles(), units);
    QCOMPARE(dialog->fullPrecision(), full);
    QCOMPARE(dialog->findChild<QCheckBox *>("utcTimesCheckBox")->isChecked(), utc);
}

void TestExportMeasurementsToCsvDialog::localOffsetsOnlyWithLocalTimes_data()
{
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<bool>("offsets");
    QTest::newRow("off unless ticked") << QStringList() << false;
    QTest::newRow("ticked") << QStringList { "localOffsetsCheckBox" } << true;
    QTest::newRow("then UTC") << QStringList { "localOffsetsCheckBox", "utcTimesCheckBox" } << false;
    QTest::newRow("UTC first") << QStringList { "utcTimesCheckBox", "localOffsetsCheckBox" } << false;
    QTest::newRow("UTC and back") << QStringList { "localOffsetsCheckBox", "utcTimesCheckBox", "utcTimesCheckBox" }
                                  << true;
}

void TestExportMeasurementsToCsvDialog::localOffsetsOnlyWithLocalTimes()
{
    QFETCH(QStringList, clicked);
    QFETCH(bool, offsets);
    dialog = openDialog("A100");
    for (const QString &name : clicked)
        dialog->findChild<QCheckBox *>(name)->click();
    QCOMPARE(dialog->localOffsets(), offsets);
}

void TestExportMeasurementsToCsvDialog::buttonsAcceptOrReject_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
    QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
    QTest::newRow("window closed") << int(QDialogButtonBox::NoButton) << int(QDialog::Rejected);
}

void TestExportMeasurementsToCsvDialog::buttonsAcceptOrReject()
{
    QFETCH(int, button);
    QFETCH(int, result);
    dialog = openDialog("B200");
    QTimer::singleShot(0, dialog.get(), [&] {
        auto *box = dialog->findChild<QDialogButtonBox *>("buttonBox");
        if (button == QDialogButtonBox::NoButton)
            dialog->close();
        else
            box->button(QDialogButtonBox::StandardButton(button))->click();
    });

    QCOMPARE(dialog->exec(), result);
}

QTEST_MAIN(TestExportMeasurementsToCsvDialog)
#include "tst_exportmeasurementstocsvdialog.moc"
