// The analyzer on the single-scale extraction path (OndarSignalDetection off): its wells run on the
// pool against one shared Nimbro and must come out as when run one after the other. Its own
// process, since the algorithm configuration is loaded once per process.
#include "../../nimbro/NimbroTestSupport.h"
#include "CAnalytes.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "RawDataFileGenerator.h"
#include "RovurIriFactory.h"
#include "SequentialWellValues.h"

#include <QTemporaryDir>
#include <QTest>

using namespace InstrumentFiles;

class tst_OzdOlderPath : public QObject
{
    Q_OBJECT

private slots:
    void concurrentWellsMatchSequentialRun();
};

void tst_OzdOlderPath::concurrentWellsMatchSequentialRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QJsonObject config = NimbroTest::olderPathConfig();
    const QString configPath = dir.filePath(QStringLiteral("alg_config.json"));
    QVERIFY(NimbroTest::writeSignedConfig(configPath, config));

    QList<PlateSpec> plates { standardPlate(QStringLiteral("P1"), 96, false),
        standardPlate(QStringLiteral("P2"), 96, false) };
    QList<RawWell> wells;
    for (int i = 0; i < 130; ++i)
        wells << RawWell { i / 96, i % 96, 100.0 + 60.0 * (i % 9), 40000 };
    const QString ozd = dir.filePath(QStringLiteral("older.ozd"));
    QVERIFY(writeRawDataFile(ozd, QString::fromUtf8(documentXml(plates, {})), wells));

    auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    instrument->setAlgorithmConfigFileLocation(configPath);
    auto factory = QSharedPointer<RovurIriFactory>::create();
    factory->setInstrumentConfiguration(instrument);
    factory->setUserConfiguration(QSharedPointer<CUserConfigurationFile>::create());
    factory->extractResults(QUrl::fromLocalFile(ozd));
    QVERIFY2(factory->test(), qPrintable(factory->message()));

    Nimbro probe;
    AnalysisParams probeParams;
    QVERIFY(probe.initialize(configPath, &probeParams, false));
    QVERIFY(!probe.getUnifiedSigExtraction());

    const auto reference = OzdReference::sequentialWellValues(ozd, configPath);
    QCOMPARE(reference.size(), wells.size());
    const QSharedPointer<CTest> test = factory->test();
    const int analyte = test->analytes()->idAt(0);
    QSet<double> responses;
    for (const RawWell& w : std::as_const(wells)) {
        const CWellData well = test->plates()->at(w.plate)->wellAt(w.well);
        const QMap<QString, double> expected = reference.value({ w.plate, w.well });
        QCOMPARE(well.runStatus(), 1);
        QCOMPARE(well.rawSignalValues(analyte), expected);
        QCOMPARE(well.response(analyte), expected.value(QStringLiteral("Response")));
        responses.insert(well.response(analyte));
    }
    // The wells were really extracted: their rates differ, and so do their responses.
    QVERIFY(responses.size() > 5);
}

QTEST_MAIN(tst_OzdOlderPath)
#include "tst_ozdolderpath.moc"
