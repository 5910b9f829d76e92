#include "support/windowsession.h"
#include "support/windowsessiontest.h"

#include <QDateTimeEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace
{

constexpr int answerTimeoutMs = 20000;
const QString lostPrefix = QStringLiteral("The connection on ");

QString configurationValue(const QTableWidget *editor, const QString &alias)
{
    for (int row = 0; row < editor->rowCount(); ++row) {
        const QTableWidgetItem *aliasItem = editor->item(row, 1);
        const QTableWidgetItem *valueItem = editor->item(row, 2);
        if (aliasItem && valueItem && aliasItem->text() == alias)
            return valueItem->text();
    }
    return QString();
}

} // namespace

class tst_MainWindowSession : public WindowSessionTest
{
    Q_OBJECT

protected:
    bool answerModal(QWidget *modal) override;

private slots:
    void init();
    void showsAndStoresTheDevice();
    void disconnectClosesPortAMomentLater();
    void lostLineShowsDisconnected();

private:
    // The session whose lost line the test expects to be told of, with what the window showed then.
    const WindowSession *losingLine = nullptr;
    QStringList lostLineMessages;
    bool connectedAtMessage = false;
};

void tst_MainWindowSession::init()
{
    losingLine = nullptr;
    lostLineMessages.clear();
    connectedAtMessage = false;
    WindowSessionTest::init();
}

bool tst_MainWindowSession::answerModal(QWidget *modal)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!losingLine || !box || box->icon() != QMessageBox::Critical || !box->text().startsWith(lostPrefix))
        return false;
    lostLineMessages << box->text();
    connectedAtMessage = losingLine->connected();
    box->accept();
    return true;
}

void tst_MainWindowSession::showsAndStoresTheDevice()
{
    WindowSession s;
    QVERIFY(s.start());
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);

    QCOMPARE(s.field("modelNumber"), QString("ZT-500"));
    QCOMPARE(s.field("swVersion"), QString("2.4.1"));
    QCOMPARE(s.field("hwVersion"), QString("1.2"));
    QVERIFY2(QRegExp("Z5\\d{6}").exactMatch(s.field("serialNumber")), qPrintable(s.field("serialNumber")));
    QCOMPARE(s.field("deviceHealth"), QString("98%"));

    const auto *editor = s.window.findChild<QTableWidget *>("configuration");
    QCOMPARE(configurationValue(editor, "site"), QString("J\u00e4rvenp\u00e4\u00e4"));
    QCOMPARE(configurationValue(editor, "meas_interval"), QString("60"));

    const QDateTime clock = s.window.findChild<QDateTimeEdit *>("deviceClockDateTimeEdit")->dateTime();
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(clock.date().year(), now.date().year());
    QVERIFY2(qAbs(clock.secsTo(now)) < 600, qPrintable(clock.toString(Qt::ISODate)));

    // The first poll is queued when the synchronisation ends.
    const auto *table = s.window.findChild<QTableWidget *>("measurements");
    QVERIFY(table->rowCount() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(table->item(0, 1) && !table->item(0, 1)->text().isEmpty(), answerTimeoutMs);
    for (int row = 0; row < table->rowCount(); ++row)
        QVERIFY2(!table->item(row, 1)->text().isEmpty(), qPrintable(table->item(row, 0)->text()));

    const QVector<StoredDevice> devices = s.storage.loadDevices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.at(0).serial, s.field("serialNumber"));
    QCOMPARE(devices.at(0).model, QString("ZT-500"));
    const QVector<MeasurementRecord> records
        = s.storage.loadMeasurements(QDateTime::currentDateTimeUtc().addDays(-1),
                                     QDateTime::currentDateTimeUtc().addDays(1), devices.at(0).id);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).readings.size(), table->rowCount());
    QCOMPARE(records.at(0).state, MeasurementState(MeasurementState::Ready));
}

void tst_MainWindowSession::disconnectClosesPortAMomentLater()
{
    WindowSession s;
    QVERIFY(s.start());
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);
    const QSharedPointer<SerialPortInterface> port = s.queue->serialPort();
    QVERIFY(port && port->isOpen());

    s.button("disconnectButton")->click();
    QVERIFY(!s.connected());
    QVERIFY(s.button("connectButton")->isVisible());
    // Not before the delayed close, which would close a new connection.
    QVERIFY(!s.button("connectButton")->isEnabled());
    QVERIFY(!s.controller.findChild<QTimer *>("measurementTimer")->isActive());
    QVERIFY(port->isOpen());
    QTRY_VERIFY(!port->isOpen());
    QVERIFY(s.button("connectButton")->isEnabled());

    // Connecting again reuses the transport and synchronises once more.
    s.button("connectButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);
    QCOMPARE(s.queue->serialPort(), port);
    QVERIFY(port->isOpen());
}

void tst_MainWindowSession::lostLineShowsDisconnected()
{
    WindowSession s;
    // A fixed name for the line, as an adapter plugged in again keeps it.
    const QString line = s.dir.filePath("ttyZeltra");
    QVERIFY(s.start({ "--link", line }, line));
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);
    const QSharedPointer<SerialPortInterface> port = s.queue->serialPort();
    const auto *measurement = s.controller.findChild<QTimer *>("measurementTimer");
    QVERIFY(measurement->isActive());

    losingLine = &s;
    QSignalSpy portErrors(port.data(), &SerialPortInterface::error);
    QVERIFY(s.simulator.stop());
    QTRY_VERIFY_WITH_TIMEOUT(!lostLineMessages.isEmpty(), answerTimeoutMs);
    QCOMPARE(portErrors.count(), 1);
    // The system's reason, when it gives one.
    const QString reason = portErrors.at(0).at(0).toString();
    QCOMPARE(lostLineMessages, QStringList { lostPrefix + line + " was lost" + (reason.isEmpty() ? "" : ": " + reason) + "." });
    QVERIFY(!connectedAtMessage);
    QVERIFY(!port->isOpen());
    QVERIFY(!measurement->isActive());
    QVERIFY(!s.controller.findChild<QTimer *>("availabilityTimer")->isActive());
    QVERIFY(s.button("connectButton")->isVisible());
    QTRY_VERIFY(s.button("connectButton")->isEnabled());
    QCOMPARE(lostLineMessages.size(), 1);

    // The line back under its name: Connect opens the same transport again and synchronises.
    QVERIFY(s.simulator.start({ "--link", line }));
    s.button("connectButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);
    QCOMPARE(s.queue->serialPort(), port);
    QVERIFY(port->isOpen());
    QVERIFY(measurement->isActive());
    QCOMPARE(lostLineMessages.size(), 1);
}

QTEST_MAIN(tst_MainWindowSession)
#include "tst_mainwindowsession.moc"
