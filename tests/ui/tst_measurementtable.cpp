// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/measurementtable.h"

#include <QtTest>

// Checks the two-column table of current values: its text in the chosen units, which rows stay,
// and how old values are marked. Each test starts with a new table holding Temperature, Ozone and
// Humidity in that order, feeds it readings with an explicit time, and reads the cells back by
// display name. Readings are addressed by raw name such as "T", and both the units and the row set
// can change between updates. Times are passed in by the tests, so ages come out the same on any
// machine.
class TestMeasurementTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsStartWithoutValues();
    void formatsInDisplayUnits_data();
    void formatsInDisplayUnits();
    void unitsSwitchBackWithoutDrift();
    void notAvailableRemovesRowUntilRebuilt();
    void laterReadingWinsAndUnknownNamesAreIgnored();
    void staleValuesTellTheirAge_data();
    void staleValuesTellTheirAge();

private:
    QString valueText(const QString &displayName) const;
    // A reading marked as available; the one case of an unavailable reading is written out where
    // it is used.
    static MeasurementReading valid(const QString &name, double value) { return { name, true, value }; }

    // Has no parent, so the fixture owns it; cleanup() deletes it after each test and each data
    // row.
    MeasurementTable *table = nullptr;
    const QDateTime readAt { QDate(2026, 3, 4), QTime(13, 5, 7), Qt::UTC };
};

void TestMeasurementTable::init()
{
    table = new MeasurementTable();
    table->setMeasurementTypes({
        { "T", "Temperature", MeasurementUnit::Celsius, MeasurementType::AirTemperature, 1.0 },
        { "O3", "Ozone", MeasurementUnit::Ppm, MeasurementType::Pollutant, 2.0 },
        { "RH", "Humidity", MeasurementUnit::RelativeHumidity, MeasurementType::AirHumidity, 1.0 },
    });
}

void TestMeasurementTable::cleanup()
{
    delete table;
    table = nullptr;
}

QString TestMeasurementTable::valueText(const QString &displayName) const
{
    const auto found = table->findItems(displayName, Qt::MatchExactly);
    // The search covers values as well as names, so a hit in the second column does not count. The
    // marker text tells a missing row from a row whose value is still empty.
    if (found.size() != 1 || found.first()->column() != 0)
        return QStringLiteral("<no row>");
    return table->item(found.first()->row(), 1)->text();
}

void TestMeasurementTable::rowsStartWithoutValues()
{
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Ozone"));
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->item(row, 1)->text(), QString());

    // Changing units must leave an unread cell empty. Treating it as zero would show 32 °F.
    table->setDisplayUnits({ false, false, true });
    QCOMPARE(valueText("Temperature"), QString());
}

void TestMeasurementTable::formatsInDisplayUnits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<bool>("ppm");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("expected");

    // 21.5 °C is 21.5 * 1.8 + 32 = 70.7 °F in the next row. Values show at most six significant
    // digits, so 1.23456789 becomes 1.23457 and 1500000 turns to exponent form.
    QTest::newRow("celsius") << "T" << 21.5 << true << true << "Temperature" << QStringLiteral("21.5 °C");
    QTest::newRow("fahrenheit") << "T" << 21.5 << false << true << "Temperature" << QStringLiteral("70.7 °F");
    QTest::newRow("six digits") << "T" << 1.23456789 << true << true << "Temperature"
                                << QStringLiteral("1.23457 °C");
    QTest::newRow("million ppm") << "O3" << 1500000.0 << true << true << "Ozone"
                                 << QStringLiteral("1.5e+06 ppm");
    // 1.5 ppm times Ozone's factor of 2.0. The trailing ".0" is not shown.
    QTest::newRow("micrograms") << "O3" << 1.5 << true << false << "Ozone" << QStringLiteral("3 µg/m³");
    // Both switches are off, yet humidity has no other unit and stays as it was read.
    QTest::newRow("not converted") << "RH" << 45.25 << false << false << "Humidity"
                                   << QStringLiteral("45.25 %RH");
    // The two temperature scales meet at -40, so only the unit proves that the conversion ran.
    QTest::newRow("negative") << "T" << -40.0 << false << true << "Temperature" << QStringLiteral("-40 °F");
}

void TestMeasurementTable::formatsInDisplayUnits()
{
    QFETCH(QString, name);
    QFETCH(double, value);
    QFETCH(bool, celsius);
    QFETCH(bool, ppm);
    QFETCH(QString, displayName);
    QFETCH(QString, expected);

    table->setDisplayUnits({ celsius, ppm, true });
    table->updateValues({ valid(name, value) }, readAt);
    QCOMPARE(valueText(displayName), expected);
}

void TestMeasurementTable::unitsSwitchBackWithoutDrift()
{
    table->updateValues({ valid("T", 21.5), valid("O3", 0.123456) }, readAt);
    // Fifty round trips would add up rounding errors if the shown text or a converted value were
    // converted again; the reading itself has to be the source each time.
    for (int i = 0; i < 50; ++i) {
        table->setDisplayUnits({ false, false, true });
        table->setDisplayUnits({ true, true, true });
    }
    QCOMPARE(valueText("Temperature"), QStringLiteral("21.5 °C"));
    QCOMPARE(valueText("Ozone"), QStringLiteral("0.123456 ppm"));

    table->setDisplayUnits({ false, false, true });
    QCOMPARE(valueText("Temperature"), QStringLiteral("70.7 °F"));
    QCOMPARE(valueText("Ozone"), QStringLiteral("0.246912 µg/m³"));
    // Units chosen before a rebuild still apply to the new rows.
    table->setMeasurementTypes(
        { { "T", "Temperature", MeasurementUnit::Celsius, MeasurementType::AirTemperature, 1.0 } });
    table->updateValues({ valid("T", 0.0) }, readAt);
    QCOMPARE(valueText("Temperature"), QStringLiteral("32 °F"));
}

void TestMeasurementTable::notAvailableRemovesRowUntilRebuilt()
{
    // An unavailable reading removes its row, whatever value comes with it; the other two rows
    // remain.
    table->updateValues({ valid("T", 20.0), { "O3", false, 0.0 }, valid("RH", 50.0) }, readAt);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(valueText("Ozone"), QStringLiteral("<no row>"));
    QCOMPARE(valueText("Humidity"), QStringLiteral("50 %RH"));

    // A valid reading does not bring the row back. Only setting the measurement types again does.
    table->updateValues({ valid("O3", 1.0) }, readAt);
    QCOMPARE(table->rowCount(), 2);

    table->setMeasurementTypes({ { "O3", "Ozone", MeasurementUnit::Ppm, MeasurementType::Pollutant, 2.0 } });
    table->updateValues({ valid("O3", 1.0) }, readAt);
    QCOMPARE(valueText("Ozone"), QStringLiteral("1 ppm"));
}

void TestMeasurementTable::laterReadingWinsAndUnknownNamesAreIgnored()
{
    // Within one update the later RH wins, 11 over 10. "Humidity" is the name shown, not the raw
    // name, so its 12 is ignored just like the unknown X9.
    table->updateValues({ valid("RH", 10.0), valid("X9", 3.0), valid("RH", 11.0), valid("Humidity", 12.0) },
                        readAt);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(valueText("Humidity"), QStringLiteral("11 %RH"));
}

void TestMeasurementTable::staleValuesTellTheirAge_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("earlierAge");
    // The second age is for twice the seconds: 84 s gives 1 min.
    QTest::newRow("seconds") << 42 << "42 s ago"
                             << "1 min ago";
    // Ages are cut, not rounded: 179 s is just short of 3 min and gives 2, and twice that, 358 s,
    // gives 5.
    QTest::newRow("minutes, rounded down") << 179 << "2 min ago"
                                           << "5 min ago";
    // 3 h 59 min stays at 3 h, and twice that, 7 h 58 min, at 7 h.
    QTest::newRow("hours") << 3 * 3600 + 59 * 60 << "3 h ago"
                           << "7 h ago";
}

// Each value its own age, read from the one clock passed in; fresh values say none.
void TestMeasurementTable::staleValuesTellTheirAge()
{
    QFETCH(int, seconds);
    QFETCH(QString, age);
    QFETCH(QString, earlierAge);
    table->updateValues({ valid("T", 21.5), valid("O3", 1.0) }, readAt);
    // Only Ozone is read again. Temperature is absent from this update and must keep both its
    // value and its earlier time.
    table->updateValues({ valid("O3", 2.0) }, readAt.addSecs(seconds));
    table->setStale(true);
    // The timer runs only while values are stale. The test never enters the event loop, so the
    // ages below come from its own calls.
    QVERIFY(table->findChild<QTimer *>("ageTimer")->isActive());
    table->showAges(readAt.addSecs(seconds));
    QCOMPARE(valueText("Ozone"), QString("2 ppm (0 s ago)"));
    // Now Ozone is one interval old and Temperature two, which a single age for the whole table
    // could not show.
    table->showAges(readAt.addSecs(2 * seconds));
    QCOMPARE(valueText("Temperature"), "21.5 °C (" + earlierAge + ")");
    QCOMPARE(valueText("Ozone"), "2 ppm (" + age + ")");
    // Held across setStale(false) below, so the table has to change this item in place and not put
    // a new one in the cell.
    const QTableWidgetItem *ozone = table->item(1, 1);
    QVERIFY2(ozone->toolTip().startsWith("Read at "), qPrintable(ozone->toolTip()));
    QVERIFY2(ozone->toolTip().endsWith(", " + age), qPrintable(ozone->toolTip()));
    // A value never read has no age.
    QCOMPARE(valueText("Humidity"), QString());

    // Fresh again, the table drops the age from both text and tooltip and stops its timer.
    table->setStale(false);
    QVERIFY(!table->findChild<QTimer *>("ageTimer")->isActive());
    QCOMPARE(valueText("Ozone"), QString("2 ppm"));
    QVERIFY(ozone->toolTip().isEmpty());
}

QTEST_MAIN(TestMeasurementTable)
#include "tst_measurementtable.moc"
