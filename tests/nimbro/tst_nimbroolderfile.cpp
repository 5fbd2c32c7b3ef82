#include "NimbroTestSupport.h"
#include "PBCFile.h"
#include "PhotonCountFileBytes.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

// Processing of photon-count files of the older instrument written here from generated wells:
// the decoded counts, the stages' threshold and event photons, and a failure for every file
// that yields no result.
class TestNimbroOlderFile : public QObject
{
    Q_OBJECT

    AnalysisParams m_params;
    Nimbro m_nimbro;
    QTemporaryDir m_dir;

    struct Result
    {
        int status = 99;
        QList<unsigned short> bins;
        double out1 = -7, out2 = -7, out3 = -7, threshold = -7, eventPhotons = -7;
        QList<double> noiseList { 1.0 };
        QList<int> events { 1 };
    };

    Result process(const QString& path)
    {
        Result r;
        r.bins = { 9, 9 };
        r.status = m_nimbro.processQuillonRawFile(
            path, r.bins, r.out1, r.noiseList, r.threshold, r.out2, r.eventPhotons, r.events, r.out3);
        return r;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        return PhotonCountFile::write(m_dir.filePath(name), bytes);
    }

private slots:
    void initTestCase() { QVERIFY(m_nimbro.initialize(NimbroTest::defaultConfigPath(), &m_params, false)); }

    void processedFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "well.pbc";
        QTest::newRow("upper case") << "WELL2.PBC";
    }
    void processedFile()
    {
        QFETCH(QString, name);
        WellScanGen::Spec spec;
        spec.eventsPerSecond = 500;
        spec.beads = 1;
        const QList<quint16> counts = WellScanGen::generate(spec).bins;
        const QString path = write(name, PhotonCountFile::build(counts, 256, 3));
        const Result r = process(path);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.bins, counts);
        QVERIFY(r.noiseList.isEmpty() && r.events.isEmpty());
        QCOMPARE(r.out1, -7.0);
        QCOMPARE(r.out2, -7.0);
        QCOMPARE(r.out3, -7.0);

        // The stages run one by one on the same counts give the same threshold and photons.
        double level = 0, sd = 0;
        QList<double> levels;
        QCOMPARE(m_nimbro.estimateNoiseLevel(counts, SampleBins, level, sd, levels), 0);
        DetectedDefects defects;
        m_nimbro.detectDefects(counts, level, defects);
        double des = 0, dePhotons = 0, eps = 0, threshold = 0;
        QList<int> positions;
        QList<double> thresholds;
        m_nimbro.detectMolecules(
            counts, defects, levels, level, des, dePhotons, eps, positions, threshold, thresholds);
        QCOMPARE(r.threshold, threshold);
        QCOMPARE(r.eventPhotons, dePhotons);
        QVERIFY(r.eventPhotons > 0.0);
    }

    // Every file that yields no result says so: wrong name, unreadable, no marker, too short.
    void failures()
    {
        const QList<quint16> counts(5000, 1);
        const QString wrongName = write(QStringLiteral("well.dat"), PhotonCountFile::build(counts, 8, 2));
        Result r = process(wrongName);
        QCOMPARE(r.status, int(PhotonCountFileWrongPath));
        QVERIFY(r.bins.isEmpty() && r.noiseList.isEmpty() && r.events.isEmpty());
        QCOMPARE(r.threshold, -7.0);

        r = process(m_dir.filePath(QStringLiteral("missing.pbc")));
        QCOMPARE(r.status, int(PhotonCountFileUnreadable));
        QVERIFY(r.bins.isEmpty());

        r = process(write(QStringLiteral("nomarker.pbc"), QByteArray(400, '\x01')));
        QCOMPARE(r.status, int(PhotonCountFileNoMarker));
        QVERIFY(r.bins.isEmpty());
        QCOMPARE(r.threshold, -7.0);

        // Fewer counts than the noise estimate needs: its failure, the counts still handed back.
        const QList<quint16> few(100, 2);
        r = process(write(QStringLiteral("short.pbc"), PhotonCountFile::build(few, 0, 2)));
        QCOMPARE(r.status, -2);
        QCOMPARE(r.bins, few);
        QCOMPARE(r.threshold, -7.0);
        QCOMPARE(r.eventPhotons, -7.0);
    }
};

QTEST_GUILESS_MAIN(TestNimbroOlderFile)
#include "tst_nimbroolderfile.moc"
