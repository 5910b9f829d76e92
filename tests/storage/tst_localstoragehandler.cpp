// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragehandler.h"
#include "storage/localstoragesqlite.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const DeviceDetails first { "1.0", "A", "S1", "Z200" };
const DeviceDetails second { "2.0", "B", "S2", "Z300" };

MeasurementMetadata poll(int minute)
{
    return { MeasurementState::Ready, QDateTime(QDate(2023, 5, 17), QTime(10, minute), Qt::UTC) };
}

const QVector<MeasurementReading> readings { { "t", true, 21.5 }, { "h", false, 0 } };

QString setDeviceLine(qint64 id, const QString &serial)
{
    return QString("void LocalStorageHandler::setDevice(const DeviceDetails&) Device database id is %1 "
                   "current device \"%2\"")
        .arg(id)
        .arg(serial);
}

} // namespace

class TestLocalStorageHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pollBeforeDevice();
    void filesPollsUnderCurrentDevice();
    void failedSetDevice();
    void failedPoll();
    void holdsPollsWhileLocked_data();
    void holdsPollsWhileLocked();
    void boundsNamesBeyondTheCatalogue();

private:
    QVector<MeasurementRecord> stored(qint64 deviceId)
    {
        return handler->loadMeasurements(poll(0).timestamp, poll(59).timestamp, deviceId);
    }

    QTemporaryDir dir;
    QScopedPointer<LocalStorageSqlite> storage;
    QScopedPointer<LocalStorageHandler> handler;
};

void TestLocalStorageHandler::init()
{
    QFile::remove(dir.filePath("measurements.db"));
    storage.reset(new LocalStorageSqlite);
    handler.reset(new LocalStorageHandler(storage.data()));
    QCOMPARE(handler->storage(), storage.data());
    QVERIFY(handler->open(dir.filePath("measurements.db")));
}

void TestLocalStorageHandler::cleanup()
{
    handler.reset();
    storage.reset();
}

void TestLocalStorageHandler::pollBeforeDevice()
{
    QTest::ignoreMessage(QtWarningMsg, "The device is not in the measurement database: no device connected");
    handler->addMeasurements(poll(1), readings);
    QCOMPARE(handler->failureText(), QStringLiteral("no device connected"));
    QVERIFY(storage->loadMeasurementMetadata(1).isEmpty());
}

void TestLocalStorageHandler::filesPollsUnderCurrentDevice()
{
    QTest::ignoreMessage(QtDebugMsg, qPrintable(setDeviceLine(1, "S1")));
    handler->setDevice(first);
    handler->addMeasurements(poll(1), readings);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(setDeviceLine(2, "S2")));
    handler->setDevice(second);
    handler->addMeasurements(poll(2), readings);

    // Reconnecting the first device finds its row again.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(setDeviceLine(1, "S1")));
    handler->setDevice({ "1.1", "A", "S1", "Z200" });
    handler->addMeasurements(poll(3), readings);

    const QVector<MeasurementRecord> firstPolls = stored(1);
    QCOMPARE(firstPolls.size(), 2);
    QCOMPARE(firstPolls.at(0).timestamp, poll(1).timestamp);
    QCOMPARE(firstPolls.at(1).timestamp, poll(3).timestamp);
    QCOMPARE(firstPolls.at(1).readings.size(), 1);
    QCOMPARE(firstPolls.at(1).readings.at(0).name, QStringLiteral("t"));
    QCOMPARE(stored(2).size(), 1);
    QCOMPARE(storage->loadDevices().size(), 2);
}

void TestLocalStorageHandler::failedSetDevice()
{
    handler->setDevice(first);
    storage->close();
    QTest::ignoreMessage(QtWarningMsg, "Failed to add device to local database");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(setDeviceLine(-1, "S2")));
    handler->setDevice(second);

    QTest::ignoreMessage(QtWarningMsg, "Failed to add device to local database");
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression("^The device is not in the measurement database: .*measurements.db: "));
    QCOMPARE(handler->addMeasurements(poll(1), readings), LocalStorageHandler::Result::Failed);

    // Once the store takes the device, its polls are filed under it, never under the earlier one.
    QVERIFY(handler->open(dir.filePath("measurements.db")));
    QCOMPARE(handler->addMeasurements(poll(2), readings), LocalStorageHandler::Result::Stored);
    QVERIFY(stored(1).isEmpty());
    QCOMPARE(stored(2).size(), 1);
}

void TestLocalStorageHandler::failedPoll()
{
    handler->setDevice(first);
    storage->close();
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression("^Failed to add measurements to local database: .*measurements.db: "));
    QCOMPARE(handler->addMeasurements(poll(1), readings), LocalStorageHandler::Result::Failed);
    QVERIFY(handler->failureText().startsWith(dir.filePath("measurements.db") + ": "));
    QVERIFY(handler->open(dir.filePath("measurements.db")));
    QVERIFY(stored(1).isEmpty());
}

void TestLocalStorageHandler::holdsPollsWhileLocked_data()
{
    QTest::addColumn<QString>("afterwards");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("lost");
    QTest::newRow("lock freed") << QString() << 2 << 0;
    QTest::newRow("then the disk fills") << "create trigger full before insert on measurement_metadata begin "
                                            "select raise(abort, 'database or disk is full'); end"
                                         << 0 << 2;
}

// Held back by another connection's write lock, up to the bound, and stored in order once it frees;
// a poll failing then for another reason is lost with those after it.
void TestLocalStorageHandler::holdsPollsWhileLocked()
{
    QFETCH(QString, afterwards);
    QFETCH(int, stored);
    QFETCH(int, lost);
    handler->setDevice(first);
    handler->setHeldBound(2);
    storage->setBusyWait(0);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(dir.filePath("measurements.db"));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Polls are held back in memory until the lock "
                                                              "frees: .*measurements.db: database is locked$"));
        QCOMPARE(handler->addMeasurements(poll(1), readings), LocalStorageHandler::Result::Held);
        QCOMPARE(handler->addMeasurements(poll(2), readings), LocalStorageHandler::Result::Held);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^2 polls are held back for .*measurements.db: "
                                                              "database is locked already; further ones are "
                                                              "lost until it frees$"));
        QCOMPARE(handler->addMeasurements(poll(3), readings), LocalStorageHandler::Result::Failed);
        QCOMPARE(handler->addMeasurements(poll(4), readings), LocalStorageHandler::Result::Failed);
        QCOMPARE(handler->storeHeld().stored, 0);
        QCOMPARE(handler->heldCount(), 2);
        QVERIFY(QSqlQuery(other).exec("COMMIT"));
        QVERIFY(afterwards.isEmpty() || QSqlQuery(other).exec(afterwards));
    }
    QSqlDatabase::removeDatabase("other program");
    if (lost)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to add held measurements"));

    const LocalStorageHandler::LateStore late = handler->storeHeld();
    QCOMPARE(late.stored, stored);
    QCOMPARE(late.lost, lost);
    QCOMPARE(handler->heldCount(), 0);
    QVector<QDateTime> times;
    for (const MeasurementRecord &record : this->stored(1))
        times << record.timestamp;
    const QVector<QDateTime> inOrder { poll(1).timestamp, poll(2).timestamp };
    QCOMPARE(times, stored ? inOrder : QVector<QDateTime>());
}

void TestLocalStorageHandler::boundsNamesBeyondTheCatalogue()
{
    const int bound = LocalStorageHandler::maxOtherNames;
    handler->setKnownNames({ "t", "h" });
    handler->setDevice(first);
    const auto invented = [](int from, int count) {
        QVector<MeasurementReading> result { { "t", true, 1 }, { "h", true, 2 } };
        for (int i = from; i < from + count; ++i)
            result.append({ QStringLiteral("x%1").arg(i), true, double(i) });
        // Invalid readings are not stored, so their names do not count.
        result.append({ "void", false, 0 });
        return result;
    };
    QCOMPARE(handler->addMeasurements(poll(1), invented(0, bound - 2)), LocalStorageHandler::Result::Stored);

    // Told once, with the catalogue's names and those stored before still taken.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("more than 64 measurement names"));
    QCOMPARE(handler->addMeasurements(poll(2), invented(0, 100)),
             LocalStorageHandler::Result::StoredWithoutNewNames);
    QCOMPARE(handler->addMeasurements(poll(3), invented(100, 100)), LocalStorageHandler::Result::Stored);
    // Connected again, the names the device has stored already count.
    handler->setDevice(first);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("more than 64 measurement names"));
    QCOMPARE(handler->addMeasurements(poll(4), invented(200, 1)),
             LocalStorageHandler::Result::StoredWithoutNewNames);

    const QVector<MeasurementRecord> polls = stored(1);
    QCOMPARE(polls.size(), 4);
    QCOMPARE(polls.at(0).readings.size(), bound);
    QCOMPARE(polls.at(1).readings.size(), bound + 2);
    QCOMPARE(polls.at(2).readings.size(), 2);
    QCOMPARE(polls.at(3).readings.size(), 2);
    QCOMPARE(storage->loadMeasurementTypes(1).size(), bound + 2);
}

QTEST_GUILESS_MAIN(TestLocalStorageHandler)
#include "tst_localstoragehandler.moc"
