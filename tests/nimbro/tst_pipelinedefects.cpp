/*
 * Runs the defect-removal stages on generated wells and compares what they return with the same
 * result rebuilt from the mask they report. One StageNimbro is initialised once and shared by the
 * tests, while each call gets its own DetectedDefects, so a mask belongs to one search. The
 * derived class only makes the protected stages callable. Where a result shows in the log, the log
 * is read before the call and just the text added since is searched, so initTestCase() and earlier
 * tests do not disturb the check.
 */
#include "NimbroTestSupport.h"
#include "Utils.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

using NimbroTest::TestableNimbro;

namespace {

// The protected stages of the pipeline.
class StageNimbro : public TestableNimbro
{
public:
    using Nimbro::detectDefectsForMultiscaleExtraction;
    using Nimbro::detectDefectsInRebinnedSample;
    using Nimbro::detectMultiscaleDefects;
    using Nimbro::prepareSampleBinForMultiscaleExtractionTS;
};

// The seed is fixed at 77, so equal arguments give equal bins and a failure can be repeated.
QList<unsigned short> well(int bins, int binTimeUs, int beads = 0, int humps = 0, double background = 0.5,
    double eventsPerSecond = 1500)
{
    return WellScanGen::GeneratedWell(eventsPerSecond, bins, 77)
        .binTime(binTimeUs)
        .background(background)
        .beads(beads)
        .humps(humps)
        .bins();
}

// The bins of the groups of k that a mask does not mark, in order; bins after the last whole
// group are dropped.
QList<unsigned short> keptGroups(
    const QList<unsigned short>& bins, int k, const QList<uchar>& mask, bool maskCounts)
{
    // Integer division gives the number of whole groups: 100002 bins with k = 4 make 25000 groups,
    // and the last 2 bins belong to none. With maskCounts false the mask is ignored and every
    // whole group is kept.
    QList<unsigned short> kept;
    for (qsizetype g = 0; g < bins.size() / k; ++g) {
        // The size test comes before the lookup, so a group beyond the end of a short or empty
        // mask counts as unmarked.
        if (maskCounts && g < mask.size() && mask[g] == 1)
            continue;
        for (int i = 0; i < k; ++i)
            kept.append(bins[g * k + i]);
    }
    return kept;
}

} // namespace

// The defect drivers and the preparation of a sample for the multiscale extraction.
class TestPipelineDefects : public QObject
{
    Q_OBJECT

    StageNimbro m_nimbro;
    AnalysisParams m_params;
    // Held as a member because QTemporaryDir deletes its directory when destroyed; the
    // configuration file lives in it while the tests run.
    QTemporaryDir m_configDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
        // Set after initialize(), which is given the same struct: the raw-signal tests find
        // AnalysisBinTime at 40 after that call, while 10 is wanted here.
        m_params.AcqBinTime = 10;
        m_params.AnalysisBinTime = 10;
    }

    // 10 us bins are searched for beads in groups of four; whole groups are dropped.
    void rebinnedSample_data()
    {
        QTest::addColumn<int>("beads");
        QTest::addColumn<double>("rate");
        QTest::newRow("background only") << 0 << 0.0;
        QTest::newRow("beads") << 3 << 1500.0;
    }
    void rebinnedSample()
    {
        QFETCH(int, beads);
        QFETCH(double, rate);
        // Two bins more than 25000 groups of four, so the test also covers the remainder: it gets
        // no mask entry and does not reach the cleaned list.
        const QList<unsigned short> bins = well(100002, 10, beads, 0, 0.5, rate);
        DetectedDefects defects;
        QList<unsigned short> cleaned;
        QCOMPARE(m_nimbro.detectDefectsInRebinnedSample(bins, 10, 40, defects, cleaned), 0);
        QCOMPARE(defects.beadMask.size(), 25000);
        QCOMPARE(defects.beadDefects.isEmpty(), beads == 0);
        // The mask is applied only if beads were found; without any, all 25000 groups, thus 100000
        // bins, are expected back.
        QCOMPARE(cleaned, keptGroups(bins, 4, defects.beadMask, !defects.beadDefects.isEmpty()));
        // A second call appends the kept bins again.
        const qsizetype once = cleaned.size();
        DetectedDefects again;
        QCOMPARE(m_nimbro.detectDefectsInRebinnedSample(bins, 10, 40, again, cleaned), 0);
        QCOMPARE(cleaned.size(), 2 * once);
    }

    // 40 is no multiple of 15 or 30 us: no search, the sample unchanged.
    void noRebinning_data()
    {
        QTest::addColumn<int>("binTime");
        QTest::newRow("15 us") << 15;
        QTest::newRow("30 us") << 30;
    }
    void noRebinning()
    {
        QFETCH(int, binTime);
        const QList<unsigned short> bins = well(20000, binTime, 2);
        DetectedDefects defects;
        // Both outputs start with contents to tell "left alone" from "replaced": the 5 must
        // survive in the defects, while the 1 must give way to a copy of the input.
        defects.beadDefects = { 5 };
        QList<unsigned short> cleaned { 1 };
        QCOMPARE(m_nimbro.detectDefectsForMultiscaleExtraction(bins, binTime, 40, defects, cleaned), 0);
        QCOMPARE(cleaned, bins);
        QCOMPARE(defects.beadDefects, QList<int>({ 5 }));
        QVERIFY(defects.beadMask.isEmpty());
    }

    // 40 us bins: bright bins are dropped one by one.
    void brightBinsAt40us()
    {
        QList<unsigned short> bins = well(30000, 40, 0, 0, 2.0);
        // The indices 100, 3101 and so on up to 27109 make ten bright bins, hence the lower bound
        // of 10 below. It is no exact count, since the search may flag background bins as well.
        for (int i = 100; i < bins.size(); i += 3001)
            bins[i] = 900;
        DetectedDefects defects;
        QList<unsigned short> cleaned;
        QCOMPARE(m_nimbro.detectDefectsForMultiscaleExtraction(bins, 40, 40, defects, cleaned), 0);
        QVERIFY(defects.beadDefects.size() >= 10);
        QVERIFY(defects.beadDefects.contains(100));
        QList<unsigned short> expected;
        // Bins already at 40 us are not grouped, so the mask is indexed by bin and not by group of
        // four.
        for (qsizetype i = 0; i < bins.size(); ++i) {
            if (defects.beadMask[i] != 1)
                expected.append(bins[i]);
        }
        QCOMPARE(cleaned, expected);
    }

    // Fewer groups of 40 us than the configured minimum: no search, the list untouched.
    void rebinnedSampleTooShort()
    {
        DetectedDefects defects;
        // The single entry shows that the list is left alone, and it also explains "def-removed
        // bins=1" in the expected log line: that number is the size of this list. The 1996 bins
        // make 499 groups.
        QList<unsigned short> cleaned { 9 };
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(m_nimbro.detectDefectsInRebinnedSample(well(1996, 10), 10, 40, defects, cleaned), -2);
        const QString log = NimbroTest::logSince(before);
        QCOMPARE(cleaned, QList<unsigned short>({ 9 }));
        QVERIFY(log.contains(
            QStringLiteral("[Fatal] detectDefectsInRebinnedSample: Failed to estimate noise level")));
        QVERIFY(log.contains(
            QStringLiteral("detectDefectsInRebinnedSample: orig bins=1996, def-removed bins=1 rbFactor=4")));
    }

    // Flagged milliseconds are removed as whole groups of 40 us; the list is replaced.
    void multiscaleDefects()
    {
        const QList<unsigned short> bins = well(100003, 10, 2, 2);
        DetectedDefects defects;
        // Unlike detectDefectsInRebinnedSample(), which appends, this stage must discard these
        // three values.
        QList<unsigned short> cleaned { 1, 2, 3 };
        QCOMPARE(m_nimbro.detectMultiscaleDefects(bins, 10, 40, defects, cleaned), 0);
        QVERIFY(!defects.multiscaleDefects.isEmpty());
        QCOMPARE(defects.multiscaleMask.size(), 25000);
        QCOMPARE(cleaned, keptGroups(bins, 4, defects.multiscaleMask, true));

        DetectedDefects refused;
        QList<unsigned short> untouched { 4 };
        // 40 is no multiple of 30, and here that is an error with the output untouched, whereas
        // detectDefectsForMultiscaleExtraction() returns 0 and copies the input.
        QCOMPARE(m_nimbro.detectMultiscaleDefects(well(3000, 30), 30, 40, refused, untouched), -1);
        QCOMPARE(untouched, QList<unsigned short>({ 4 }));
        QVERIFY(refused.multiscaleMask.isEmpty());
    }

    // The first scale must be a multiple of the acquisition bin time, else the scales become
    // multiples of the base scale.
    void preparedScales_data()
    {
        // Only the first scale decides. 25 % 10 is 5, so base 20 replaces the list by 20, 40, 60;
        // in the second row 40 would fit but is replaced too, because 5 does not. 30 % 10 is 0 and
        // the list stays. The number of scales is kept.
        QTest::addColumn<int>("acq");
        QTest::addColumn<QList<int>>("scales");
        QTest::addColumn<int>("baseScale");
        QTest::addColumn<QList<int>>("prepared");
        QTest::addColumn<bool>("logged");
        QTest::newRow("25 at 10 us") << 10 << QList<int> { 25, 50, 100 } << 20 << QList<int> { 20, 40, 60 }
                                     << true;
        QTest::newRow("5 at 10 us") << 10 << QList<int> { 5, 40 } << 20 << QList<int> { 20, 40 } << true;
        QTest::newRow("30 at 10 us") << 10 << QList<int> { 30, 60 } << 10 << QList<int> { 30, 60 } << false;
        QTest::newRow("30 at 20 us") << 20 << QList<int> { 30, 60, 90 } << 20 << QList<int> { 20, 40, 60 }
                                     << true;
    }
    void preparedScales()
    {
        QFETCH(int, acq);
        QFETCH(QList<int>, scales);
        QFETCH(int, baseScale);
        QFETCH(QList<int>, prepared);
        QFETCH(bool, logged);
        DetectedDefects defects;
        QList<unsigned short> cleaned;
        RawSignalCharateristics stats;
        unsigned short base = 10;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        // The scales and the base are changed in place, so both are compared after the call.
        QCOMPARE(m_nimbro.prepareSampleBinForMultiscaleExtractionTS(
                     well(50000, acq), acq, scales, cleaned, base, defects, stats),
            0);
        const QString log = NimbroTest::logSince(before);
        QCOMPARE(int(base), baseScale);
        QCOMPARE(scales, prepared);
        QCOMPARE(
            log.contains(QStringLiteral("[Critical] prepareSampleBinForMultiscaleExtractionTS: basescale=")),
            logged);
        QCOMPARE(stats.defectBins, int(defects.multiscaleDefects.size()));
        QCOMPARE(stats.defectScore, defects.multiscaleDefectScore);
    }

    // detectDefects() is given bins already summed to 40 us: 200000 bins become 50000. The noise
    // level of 2.0 matches them, as four bins with a background of 0.5 add up to 2.0.
    void detectDefectsFindsBeads()
    {
        QList<unsigned short> bins40;
        Utils().rebin(well(200000, 10, 3), 4, bins40);
        DetectedDefects defects;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(m_nimbro.detectDefects(bins40, 2.0, defects), 0);
        QVERIFY(!defects.beadDefects.isEmpty());
        QVERIFY(defects.phaseDefects.isEmpty());
        QVERIFY(NimbroTest::logSince(before).contains(
            QStringLiteral("[Info] Detect num of beads: %1 and phase disturbances: 0")
                .arg(defects.beadDefects.size())));
    }
};

QTEST_GUILESS_MAIN(TestPipelineDefects)
#include "tst_pipelinedefects.moc"
