// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialporttypes.h"
#include "serial/serialutils.h"
#include "support/eventloopwait.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

class Sender : public QObject
{
    Q_OBJECT
signals:
    void actionFinished(SerialPortActionType action, QVariant result);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<QVariant> received;
public slots:
    // The slot takes a reference where the signal passes a value. Qt normalises both to the same
    // signature text, so the string-based connection still matches.
    void onActionFinished(SerialPortActionType action, const QVariant &result)
    {
        // Each call adds two entries, the action and then the result. The test waits for a size of
        // 2 for that reason.
        received << QVariant::fromValue(action) << result;
    }
};

} // namespace

class TestSerialUtils : public QObject
{
    Q_OBJECT
private slots:
    void registersUnderOwnNames();
    void valuesSurviveQueuedConnection_data();
    void valuesSurviveQueuedConnection();
};

void TestSerialUtils::registersUnderOwnNames()
{
    const char *const names[] = { "SerialPortActionType", "SerialPortValueType", "SerialPortJobType" };
    // Has to run before anything else registers the types, since a registration lasts as long as
    // the process. Qt Test runs the functions in the order they are declared, so this one is
    // first.
    for (const char *name : names)
        QCOMPARE(QMetaType::type(name), int(QMetaType::UnknownType));
    SerialUtils::registerMetaTypes();
    // A second call must be harmless and leave the names with the same ids.
    SerialUtils::registerMetaTypes();
    QCOMPARE(QMetaType::type(names[0]), qMetaTypeId<SerialPortActionType>());
    QCOMPARE(QMetaType::type(names[1]), qMetaTypeId<SerialPortValueType>());
    QCOMPARE(QMetaType::type(names[2]), qMetaTypeId<SerialPortJobType>());
}

void TestSerialUtils::valuesSurviveQueuedConnection_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("job 0") << QVariant::fromValue(JobConnect);
    QTest::newRow("job 16") << QVariant::fromValue(JobWriteEepromBlock);
    QTest::newRow("value 3") << QVariant::fromValue(ValueDeviceModel);
    QTest::newRow("action 11") << QVariant::fromValue(ActionEepromBlockWritten);
}

void TestSerialUtils::valuesSurviveQueuedConnection()
{
    QFETCH(QVariant, value);
    Sender sender;
    Receiver receiver;
    // Connected by signature text, so the queued call finds the argument type by its name.
    QVERIFY(connect(&sender, SIGNAL(actionFinished(SerialPortActionType, QVariant)), &receiver,
                    SLOT(onActionFinished(SerialPortActionType, QVariant)), Qt::QueuedConnection));
    emit sender.actionFinished(ActionFirmwareSent, value);
    // The arguments are copied into an event, and nothing arrives until the event loop runs.
    QVERIFY(receiver.received.isEmpty());
    EventLoopWait::until([&] { return receiver.received.size() == 2; });
    QCOMPARE(receiver.received.size(), 2);
    QCOMPARE(receiver.received.at(0).value<SerialPortActionType>(), ActionFirmwareSent);
    // The result is a variant that holds an enum. Its own type must survive the copy, not just its
    // number, so both are compared.
    QCOMPARE(receiver.received.at(1).userType(), value.userType());
    QCOMPARE(receiver.received.at(1).toInt(), value.toInt());
}

QTEST_GUILESS_MAIN(TestSerialUtils)
#include "tst_serialutils.moc"
