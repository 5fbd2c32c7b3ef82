/*
 * Tests a collection of analytes addressed by integer ids: default values, the signals each setter
 * sends, and what happens to ids after a removal. The signal test is driven by a table in which an
 * operation name selects the setter, and SignalLog turns the emitted signals into text so that
 * their order and arguments can be compared at once. Each test builds its own collection.
 */
#include "CAnalytes.h"
#include "SignalLog.h"

#include <QSignalSpy>
#include <QTest>

class TestCAnalytes : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void signalOrder_data();
    void signalOrder();
    void unknownIdsAreIgnored();
    void beadIdsAndFitMap();
    void renameKeepsDataFileName();
};

void TestCAnalytes::defaults()
{
    const CAnalyteData analyte;
    QCOMPARE(analyte.units(), QStringLiteral("pg/mL"));
    QCOMPARE(analyte.beadId(), 1);
    QCOMPARE(analyte.precision(), 2);
    QVERIFY(analyte.originalName().isEmpty());

    CAnalytes analytes;
    // Ids count up from 1 and also supply the number in the default name.
    QCOMPARE(analytes.addDefault(), 1);
    QCOMPARE(analytes.addDefault(), 2);
    QCOMPARE(analytes.names(), (QStringList { "Analyte 1", "Analyte 2" }));
    QVERIFY(analytes.byId(2));
    QCOMPARE(analytes.byId(2)->units(), QStringLiteral("pg/mL"));
    QCOMPARE(analytes.byId(3), nullptr);
}

// Each row: the operation (units, precision, bead, original) with its value, and the signals expected.
void TestCAnalytes::signalOrder_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expectedSignals");

    QTest::newRow("units") << "units"
                           << "ng/mL" << QStringList { "unitsChanged(1, ng/mL)", "dataChanged(1)" };
    // The value equals the default, yet both signals are expected: setting does not filter out
    // unchanged values.
    QTest::newRow("same units again")
        << "units"
        << "pg/mL" << QStringList { "unitsChanged(1, pg/mL)", "dataChanged(1)" };
    QTest::newRow("precision 0") << "precision"
                                 << "0" << QStringList { "precisionChanged(1, 0)", "dataChanged(1)" };
    QTest::newRow("same precision again")
        << "precision"
        << "2" << QStringList { "precisionChanged(1, 2)", "dataChanged(1)" };
    // A negative precision is refused without a signal, and the check at the end of signalOrder
    // expects the default 2 to remain.
    QTest::newRow("precision -1") << "precision"
                                  << "-1" << QStringList {};
    // A new bead id has no signal of its own and is announced through dataChanged alone.
    QTest::newRow("bead id") << "bead"
                             << "45" << QStringList { "dataChanged(1)" };
    QTest::newRow("data-file name") << "original"
                                    << "IL-6" << QStringList {};
}

void TestCAnalytes::signalOrder()
{
    QFETCH(QString, operation);
    QFETCH(QString, value);
    QFETCH(QStringList, expectedSignals);

    CAnalytes analytes;
    const int id = analytes.addDefault();
    // Created after addDefault, so signals sent while adding the analyte stay out of the expected
    // lists.
    SignalLog log;
    log.watch(&analytes, &CAnalytes::unitsChanged, "unitsChanged");
    log.watch(&analytes, &CAnalytes::precisionChanged, "precisionChanged");
    // dataChanged and nameChanged are declared in the base class, which is why watch takes the
    // signal's owner as a separate template parameter from the sender.
    log.watch(&analytes, &CTestDataManager::dataChanged, "dataChanged");
    log.watch(&analytes, &CTestDataManager::nameChanged, "nameChanged");

    if (operation == "units")
        analytes.setUnits(id, value);
    else if (operation == "precision")
        analytes.setPrecision(id, value.toInt());
    else if (operation == "bead")
        analytes.setBeadId(id, value.toInt());
    else
        analytes.setOriginalName(id, value);
    QCOMPARE(log.take(), expectedSignals);

    const CAnalyteData* analyte = analytes.byId(id);
    if (operation == "units")
        QCOMPARE(analyte->units(), value);
    else if (operation == "precision")
        QCOMPARE(analyte->precision(), value.toInt() < 0 ? 2 : value.toInt());
    else if (operation == "bead")
        QCOMPARE(analyte->beadId(), value.toInt());
    else
        QCOMPARE(analyte->originalName(), value);
}

void TestCAnalytes::unknownIdsAreIgnored()
{
    CAnalytes analytes;
    analytes.addDefault();
    // The spies start after the only analyte, id 1, has been added; the calls with id 9 must then
    // leave both counts at zero.
    QSignalSpy data(&analytes, &CTestDataManager::dataChanged);
    QSignalSpy units(&analytes, &CAnalytes::unitsChanged);
    analytes.setUnits(9, "x");
    analytes.setPrecision(9, 3);
    analytes.setBeadId(9, 3);
    analytes.setOriginalName(9, "x");
    QCOMPARE(data.count(), 0);
    QCOMPARE(units.count(), 0);
}

void TestCAnalytes::beadIdsAndFitMap()
{
    CAnalytes analytes;
    QVERIFY(analytes.defaultFitMap().isEmpty());
    QVERIFY(analytes.beadIds().isEmpty());
    analytes.addDefault();
    const int second = analytes.addDefault();
    const int third = analytes.addDefault();
    // Removing id 2 does not renumber the rest: the third analyte keeps id 3, so the fit map has
    // the keys 1 and 3. The bead ids are 1, the untouched default of the first, and 61.
    analytes.removeById(second);
    analytes.setBeadId(third, 61);
    QCOMPARE(analytes.beadIds(), (QList<int> { 1, 61 }));
    QCOMPARE(analytes.defaultFitMap(), (CCurveFitMap { { 1, CCurveFit::FourPL }, { 3, CCurveFit::FourPL } }));
}

void TestCAnalytes::renameKeepsDataFileName()
{
    CAnalytes analytes;
    const int id = analytes.add("IL-6 (45)");
    // The data-file name is stored apart from the display name, so the rename below changes only
    // the latter.
    analytes.setOriginalName(id, "IL-6 (45)");
    QVERIFY(analytes.rename(id, "IL-6"));
    QCOMPARE(analytes.byId(id)->name(), QStringLiteral("IL-6"));
    QCOMPARE(analytes.byId(id)->originalName(), QStringLiteral("IL-6 (45)"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// has to stay, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCAnalytes)
#include "tst_canalytes.moc"
