// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/measurementstate.h"

#include <QtTest>

// Checks how MeasurementState::fromInt() turns a plain number into a state: 0, 1 and 4 give their
// own states, while 5, 7 and the largest unsigned value fall back to WarmingUp, the state of 0,
// instead of being taken over as they are.
class TestMeasurementState : public QObject
{
    Q_OBJECT
private slots:
    void fromInt_data();
    void fromInt();
};

void TestMeasurementState::fromInt_data()
{
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<MeasurementState>("state");
    QTest::newRow("0") << 0u << MeasurementState(MeasurementState::WarmingUp);
    QTest::newRow("1") << 1u << MeasurementState(MeasurementState::Ready);
    QTest::newRow("4") << 4u << MeasurementState(MeasurementState::HardwareError);
    QTest::newRow("5") << 5u << MeasurementState(MeasurementState::WarmingUp);
    QTest::newRow("7") << 7u << MeasurementState(MeasurementState::WarmingUp);
    // Catches a conversion that goes through a signed type, where this value would become -1 and
    // slip below an upper bound check.
    QTest::newRow("max") << std::numeric_limits<unsigned>::max()
                         << MeasurementState(MeasurementState::WarmingUp);
}

void TestMeasurementState::fromInt()
{
    QFETCH(unsigned, value);
    QFETCH(MeasurementState, state);
    QCOMPARE(MeasurementState::fromInt(value), state);
}

QTEST_GUILESS_MAIN(TestMeasurementState)
#include "tst_measurementstate.moc"
