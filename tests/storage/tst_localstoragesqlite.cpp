#include "storage/localstoragesqlite.h"
#include "support/earlierdatabase.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QStringList tableStatements = EarlierDatabase::tableStatements();

// Runs statements on the file through a connection of its own and returns the first column of the last one.
QVariantList sql(const QString &path, const QStringList &statements)
{
    QVariantList column;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
        while (query.next())
            column << query.value(0);
    }
    QSqlDatabase::removeDatabase("inspect");
    return column;
}

QVariantList sql(const QString &path, const QString &statement)
{
    return sql(path, QStringList { statement });
}

QStringList indexNames(const QString &path)
{
    QStringList names;
    for (const QVariant &name :
         sql(path, "select name from sqlite_master where type = 'index' order by name"))
        names << name.toString();
    return names;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Stands in for a write that fails half way through (a full disk, an I/O error): storing the value 666
// fails.
void failValuesOf666(const QString &path)
{
    sql(path,
        "create trigger fail before insert on measurement_value when new.value = 666 "
        "begin select raise(abort, 'disk trouble'); end");
}

QDateTime utc(int hour, int minute = 0)
{
    return QDateTime(QDate(2023, 5, 17), QTime(hour, minute), Qt::UTC);
}

MeasurementReading reading(const QString &name, double value, bool valid = true)
{
    return { name, valid, value };
}

QStringList names(const MeasurementRecord &record)
{
    QStringList list;
    for (const MeasurementReading &r : record.readings)
        list << r.name;
    return list;
}

} // namespace

class TestLocalStorageSqlite : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void newFile();
    void reopenKeepsTypeIds();
    void earlierFileGetsIndexes();
    void foreignFile_data();
    void foreignFile();
    void readOnlyFile_data();
    void readOnlyFile();
    void damagedFile();

    void addDevice();
    void addPollStoresValidReadings();
    void failedPollRollsBack();
    void failedValuesRollBack();
    void timesAreUtc();
    void loadMeasurements();
    void loadMeasurementsAfterClockWentBack();
    void loadDevices();
    void loadMeasurementTypes();

private:
    QString path() const { return dir.filePath("measurements.db"); }
    // A file with data for two devices; the store stays open on it.
    void fill(LocalStorageSqlite &storage, unsigned &first, unsigned &second);

    QTemporaryDir dir;
};

void TestLocalStorageSqlite::init()
{
    QFile::remove(path());
}

void TestLocalStorageSqlite::fill(LocalStorageSqlite &storage, unsigned &first, unsigned &second)
{
    QVERIFY(storage.open(path()));
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, first));
    QVERIFY(storage.addDevice({ "2.0", "B", "S2", "Z300" }, second));
    QVERIFY(storage.addPoll(first, { MeasurementState::Ready, utc(10) },
                            { reading("t", 21.5), reading("h", 40) }));
    QVERIFY(storage.addPoll(second, { MeasurementState::Ready, utc(10, 30) }, { reading("co", 1.25) }));
    QVERIFY(storage.addPoll(first, { MeasurementState::NotStabilized, utc(11) },
                            { reading("t", 22), reading("h", 0, false) }));
    QVERIFY(storage.addPoll(first, { MeasurementState::Ready, utc(12) }, { reading("t", 0, false) }));
}

void TestLocalStorageSqlite::newFile()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    QVERIFY(QFile::exists(path()));
    QVariantList expected;
    for (const QString &statement : tableStatements)
        expected << statement;
    QCOMPARE(sql(path(),
                 "select sql from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                 "and name not like 'measurement_summary%' order by rootpage"),
             expected);
    QCOMPARE(indexNames(path()),
             QStringList({ "measurement_metadata_device_timestamp", "measurement_value_measurement" }));
    QVERIFY(storage.loadDevices().isEmpty());
}

void TestLocalStorageSqlite::reopenKeepsTypeIds()
{
    {
        LocalStorageSqlite storage;
        unsigned deviceId = 0;
        QVERIFY(storage.open(path()));
        QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
        QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, utc(10) }, { reading("t", 1) }));
    }
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    unsigned deviceId = 0;
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, utc(11) },
                            { reading("t", 2), reading("h", 3) }));
    QCOMPARE(sql(path(), "select name from measurement_type order by id"), QVariantList({ "t", "h" }));
    const QVector<MeasurementRecord> records = storage.loadMeasurements(utc(0), utc(23), deviceId);
    QCOMPARE(records.size(), 2);
    QCOMPARE(names(records.at(1)), QStringList({ "t", "h" }));
}

void TestLocalStorageSqlite::earlierFileGetsIndexes()
{
    sql(path(), tableStatements + QStringList { "insert into device (model, serial) values ('Z200', 'S1')" });
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    QCOMPARE(indexNames(path()),
             QStringList({ "measurement_metadata_device_timestamp", "measurement_value_measurement" }));
    QCOMPARE(storage.loadDevices().size(), 1);
}

void TestLocalStorageSqlite::foreignFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("text") << QByteArray("model,serial\nZ200,S1\n") << QStringList();
    QTest::newRow("garbage header") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff')
                                    << QStringList();
    QTest::newRow("other database") << QByteArray() << QStringList { "create table notes(text)" };
    // Has the table the type cache reads, but not the others.
    QTest::newRow("partial") << QByteArray() << QStringList { tableStatements.at(1), tableStatements.at(0) };
}

void TestLocalStorageSqlite::foreignFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, statements);
    QVERIFY(TestFiles::writeFile(path(), content));
    if (!statements.isEmpty())
        sql(path(), statements);
    const QByteArray before = fileHash(path());

    LocalStorageSqlite storage;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to open local database:"));
    QVERIFY(!storage.open(path()));
    unsigned id = 0;
    QVERIFY(!storage.addDevice({ "1.0", "A", "S1", "Z200" }, id));
    QVERIFY(!storage.addPoll(1, { MeasurementState::Ready, utc(10) }, { reading("t", 1) }));
    QCOMPARE(fileHash(path()), before);
}

void TestLocalStorageSqlite::readOnlyFile_data()
{
    QTest::addColumn<bool>("byPermissions");
    QTest::newRow("permissions") << true;
    // SQLite refuses writes to a file whose header asks for a newer writer, even for root.
    QTest::newRow("file format") << false;
}

void TestLocalStorageSqlite::readOnlyFile()
{
    QFETCH(bool, byPermissions);
    unsigned first = 0;
    unsigned second = 0;
    {
        LocalStorageSqlite storage;
        fill(storage, first, second);
    }
    // As an earlier version left it.
    sql(path(),
        { "drop index measurement_metadata_device_timestamp", "drop index measurement_value_measurement" });
    if (byPermissions) {
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QFile probe(path());
        if (probe.open(QIODevice::ReadWrite))
            QSKIP("the file stays writable for this user");
    } else {
        QVERIFY(EarlierDatabase::makeReadOnly(path()));
    }
    const QByteArray before = fileHash(path());

    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    QCOMPARE(storage.loadDevices().size(), 2);
    QCOMPARE(storage.loadMeasurements(utc(0), utc(23), first).size(), 3);
    QVERIFY(!storage.addPoll(first, { MeasurementState::Ready, utc(13) }, { reading("new", 1) }));
    unsigned id = 0;
    QVERIFY(!storage.addDevice({ "1.0", "C", "S3", "Z200" }, id));
    QCOMPARE(fileHash(path()), before);
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
}

void TestLocalStorageSqlite::damagedFile()
{
    unsigned first = 0;
    unsigned second = 0;
    {
        LocalStorageSqlite storage;
        fill(storage, first, second);
        QVector<MeasurementReading> many;
        for (int i = 0; i < 2000; ++i)
            many << reading(QString("n%1").arg(i), i);
        QVERIFY(storage.addPoll(first, { MeasurementState::Ready, utc(13) }, many));
    }
    QFile file(path());
    QVERIFY(file.size() > 3 * 4096);
    QVERIFY(file.resize(3 * 4096));

    // Whatever SQLite makes of it, nothing may crash and the loaders give what they can.
    LocalStorageSqlite storage;
    if (storage.open(path())) {
        storage.loadDevices();
        storage.loadMeasurementTypes(first);
        storage.loadMeasurementMetadata(first);
        storage.loadMeasurements(utc(0), utc(23), first);
    }
}

void TestLocalStorageSqlite::addDevice()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    unsigned first = 0;
    unsigned second = 0;
    unsigned again = 0;
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, first));
    QVERIFY(storage.addDevice({ "1.0", "A", "S2", "Z200" }, second));
    QVERIFY(first != second);
    QVERIFY(storage.addDevice({ "9.9", "X", "S1", "Z999" }, again));
    QCOMPARE(again, first);
    QCOMPARE(sql(path(), "select model || sw_version || hw_version from device where serial = 'S1'"),
             QVariantList({ "Z2001.0A" }));
    // Serial numbers are compared exactly.
    QVERIFY(storage.addDevice({ "1.0", "A", "s1", "Z200" }, again));
    QVERIFY(again != first);
}

void TestLocalStorageSqlite::addPollStoresValidReadings()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    unsigned deviceId = 0;
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    QVERIFY(storage.addPoll(deviceId, { MeasurementState::OverTemperature, utc(10) },
                            { reading("a", 1.5), reading("b", 2, false), reading("c", -3) }));
    QCOMPARE(sql(path(), "select meas_state from measurement_metadata"), QVariantList({ 2 }));
    QCOMPARE(sql(path(), "select name from measurement_type order by id"), QVariantList({ "a", "c" }));
    QCOMPARE(sql(path(),
                 "select t.name || '=' || v.value from measurement_value v, measurement_type t "
                 "where t.id = v.measurement_type_id order by v.id"),
             QVariantList({ "a=1.5", "c=-3.0" }));
}

void TestLocalStorageSqlite::failedPollRollsBack()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    unsigned deviceId = 0;
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, utc(9) }, { reading("old", 1) }));
    failValuesOf666(path());

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Query failed when \"adding measurement values\""));
    QVERIFY(!storage.addPoll(deviceId, { MeasurementState::Ready, utc(10) },
                             { reading("fresh", 1), reading("old", 2), reading("bad", 666) }));
    QCOMPARE(sql(path(), "select count(*) from measurement_metadata"), QVariantList({ 1 }));
    QCOMPARE(sql(path(), "select count(*) from measurement_value"), QVariantList({ 1 }));
    QCOMPARE(sql(path(), "select name from measurement_type order by id"), QVariantList({ "old" }));

    // The names of the failed poll must not keep ids that no longer exist in the file.
    QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, utc(11) }, { reading("fresh", 5) }));
    const QVector<MeasurementRecord> records = storage.loadMeasurements(utc(11), utc(11), deviceId);
    QCOMPARE(records.size(), 1);
    QCOMPARE(names(records.at(0)), QStringList({ "fresh" }));
    QCOMPARE(records.at(0).readings.at(0).value, 5.0);
}

void TestLocalStorageSqlite::failedValuesRollBack()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    unsigned measurementId = 0;
    QVERIFY(storage.addMeasurement(1, { MeasurementState::Ready, utc(10) }, measurementId));
    failValuesOf666(path());
    storage.addMeasurementValues(measurementId, { reading("a", 1), reading("b", 666) });
    QCOMPARE(sql(path(), "select count(*) from measurement_value"), QVariantList({ 0 }));
    QCOMPARE(sql(path(), "select count(*) from measurement_type"), QVariantList({ 0 }));

    storage.addMeasurementValues(measurementId, { reading("b", 2), reading("a", 1) });
    QCOMPARE(sql(path(),
                 "select t.name from measurement_value v, measurement_type t "
                 "where t.id = v.measurement_type_id order by v.id"),
             QVariantList({ "b", "a" }));
}

void TestLocalStorageSqlite::timesAreUtc()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    const QDateTime local(QDate(2023, 5, 17), QTime(12, 0), Qt::OffsetFromUTC, 2 * 3600);
    QVERIFY(storage.addPoll(1, { MeasurementState::Ready, local }, {}));
    QCOMPARE(sql(path(), "select timestamp from measurement_metadata"),
             QVariantList({ utc(10).toMSecsSinceEpoch() }));

    const QVector<MeasurementRecord> records = storage.loadMeasurements(utc(10), utc(10), 1);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).timestamp, utc(10));
    QCOMPARE(records.at(0).timestamp.toUTC().time(), QTime(10, 0));
    QCOMPARE(records.at(0).timestamp.offsetFromUtc(), 0);
    QVERIFY(records.at(0).readings.isEmpty());
}

void TestLocalStorageSqlite::loadMeasurements()
{
    LocalStorageSqlite storage;
    unsigned first = 0;
    unsigned second = 0;
    fill(storage, first, second);

    QVector<MeasurementRecord> records = storage.loadMeasurements(utc(10), utc(12), first);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).timestamp, utc(10));
    QCOMPARE(records.at(0).state, MeasurementState(MeasurementState::Ready));
    QCOMPARE(names(records.at(0)), QStringList({ "t", "h" }));
    QCOMPARE(records.at(0).readings.at(0).value, 21.5);
    QVERIFY(records.at(0).readings.at(0).valid);
    QCOMPARE(records.at(1).state, MeasurementState(MeasurementState::NotStabilized));
    QCOMPARE(names(records.at(1)), QStringList({ "t" }));
    QVERIFY(records.at(2).readings.isEmpty());

    records = storage.loadMeasurements(utc(10, 1), utc(11, 59), first);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).timestamp, utc(11));
    QVERIFY(storage.loadMeasurements(utc(13), utc(14), first).isEmpty());
    QVERIFY(storage.loadMeasurements(utc(12), utc(10), first).isEmpty());

    records = storage.loadMeasurements(utc(0), utc(23), second);
    QCOMPARE(records.size(), 1);
    QCOMPARE(names(records.at(0)), QStringList({ "co" }));

    const QMap<unsigned, MeasurementMetadata> metadata = storage.loadMeasurementMetadata(first);
    QCOMPARE(metadata.size(), 3);
    QCOMPARE(metadata.first().timestamp, utc(10));
    QCOMPARE(metadata.last().timestamp, utc(12));
}

void TestLocalStorageSqlite::loadMeasurementsAfterClockWentBack()
{
    LocalStorageSqlite storage;
    unsigned first = 0;
    unsigned second = 0;
    fill(storage, first, second);
    QVERIFY(
        storage.addPoll(first, { MeasurementState::Ready, utc(9) }, { reading("h", 50), reading("t", 19) }));

    // Still in the order the polls were stored, each with its own values.
    const QVector<MeasurementRecord> records = storage.loadMeasurements(utc(9), utc(11), first);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).timestamp, utc(10));
    QCOMPARE(records.at(1).timestamp, utc(11));
    QCOMPARE(records.at(2).timestamp, utc(9));
    QCOMPARE(names(records.at(2)), QStringList({ "h", "t" }));
    QCOMPARE(records.at(2).readings.at(1).value, 19.0);
    QCOMPARE(names(records.at(0)), QStringList({ "t", "h" }));
}

void TestLocalStorageSqlite::loadDevices()
{
    LocalStorageSqlite storage;
    unsigned first = 0;
    unsigned second = 0;
    fill(storage, first, second);
    unsigned third = 0;
    QVERIFY(storage.addDevice({ "3.0", "C", "S3", "Z400" }, third));
    QVERIFY(storage.addPoll(second, { MeasurementState::Ready, utc(15) }, {}));

    const QVector<StoredDevice> devices = storage.loadDevices();
    QCOMPARE(devices.size(), 3);
    QCOMPARE(devices.at(0).id, second);
    QCOMPARE(devices.at(0).firstMeasurement, utc(10, 30));
    QCOMPARE(devices.at(0).lastMeasurement, utc(15));
    QCOMPARE(devices.at(1).id, first);
    QCOMPARE(devices.at(1).serial, QStringLiteral("S1"));
    QCOMPARE(devices.at(1).model, QStringLiteral("Z200"));
    QCOMPARE(devices.at(1).swVersion, QStringLiteral("1.0"));
    QCOMPARE(devices.at(1).hwVersion, QStringLiteral("A"));
    QCOMPARE(devices.at(1).firstMeasurement, utc(10));
    QCOMPARE(devices.at(1).lastMeasurement, utc(12));
    QCOMPARE(devices.at(2).id, third);
    QVERIFY(devices.at(2).firstMeasurement.isNull());
    QVERIFY(devices.at(2).lastMeasurement.isNull());
}

void TestLocalStorageSqlite::loadMeasurementTypes()
{
    LocalStorageSqlite storage;
    unsigned first = 0;
    unsigned second = 0;
    fill(storage, first, second);
    unsigned typeId = 0;
    QVERIFY(storage.addMeasurementType("unused", typeId));

    QCOMPARE(storage.loadMeasurementTypes(first).values(), QStringList({ "t", "h" }));
    QCOMPARE(storage.loadMeasurementTypes(second).values(), QStringList({ "co" }));
    QVERIFY(storage.loadMeasurementTypes(99).isEmpty());
}

QTEST_GUILESS_MAIN(TestLocalStorageSqlite)
#include "tst_localstoragesqlite.moc"
