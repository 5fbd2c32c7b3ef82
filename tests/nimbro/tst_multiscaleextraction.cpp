/*
 * Runs signal extraction over several bin widths on generated samples and checks how the per-scale
 * results are merged and which scale supplies the noise, threshold, photon and event outputs. One
 * setup step initializes the processing object from a configuration in a temporary directory and
 * derives the working parameters; the tests then build short-lived SignalExtraction objects on
 * those shared parameters. Expected values come from closed formulas, from sums made by hand, or
 * from a second extraction with a simpler list of scales. Log text is checked where a scale has to
 * be dropped.
 */
#include "FuzzyCompare.h"
#include "NimbroTestSupport.h"
#include "SignalExtraction.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using NimbroTest::TestableNimbro;

namespace {

// The outputs of one extraction. Status 99 and event count -1 are values that no check expects, so
// an output left unwritten shows up.
struct Extraction
{
    int status = 99;
    double signal = 0.0;
    double noiseLevel = 0.0;
    double threshold = 0.0;
    double photons = 0.0;
    int rawEvents = -1;
    QList<int> positions;
};

// The tests vary only the number of bins and treat each bin as 10 us wide, so 40000 bins stand for
// 0.4 s.
QList<unsigned short> sample(int bins, double rate = 2000.0)
{
    return WellScanGen::GeneratedWell(rate, bins, 11).background(0.5).bins();
}

} // namespace

// The multiscale extraction: combination of the scale signals, the reference scale, and scales
// too short for a background.
class TestMultiscaleExtraction : public QObject
{
    Q_OBJECT

    TestableNimbro m_nimbro;
    AnalysisParams m_params;
    // Shared by pointer with each SignalExtraction below. Those objects are local to a test or to
    // run(), so this member outlives them.
    AnalysisParams m_working;
    // The directory is deleted when this object is destroyed; as a member it keeps the
    // configuration file in place for the whole run.
    QTemporaryDir m_configDir;

    Extraction run(const QList<unsigned short>& bins, const QList<int>& scales)
    {
        SignalExtraction extraction(&m_working);
        Extraction e;
        // The 10 is the width in us of the incoming bins, from which the coarser scales are
        // summed.
        e.status = extraction.extractMultiscaleSignal(
            bins, scales, 10, e.signal, e.noiseLevel, e.threshold, e.photons, e.rawEvents, e.positions);
        return e;
    }

    // Leaves out the signal, which depends on all the scales and not on the reference scale alone.
    // A failing QCOMPARE returns only from this helper, but the running test is still marked as
    // failed.
    static void compareReference(const Extraction& a, const Extraction& b)
    {
        QCOMPARE(a.noiseLevel, b.noiseLevel);
        QCOMPARE(a.threshold, b.threshold);
        QCOMPARE(a.photons, b.photons);
        QCOMPARE(a.rawEvents, b.rawEvents);
        QCOMPARE(a.positions, b.positions);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
        // The bin times are set after initialize(), which loads AnalysisBinTime from the file, and
        // before the working parameters are derived, so that those carry the values used here.
        m_params.AcqBinTime = 10;
        m_params.AnalysisBinTime = 10;
        m_working = m_nimbro.workingParameters(500);
    }

    // The signal is the average of three points weighted by their least-squares fitted values.
    void combineTopScaleSignals_data()
    {
        QTest::addColumn<QList<int>>("scales");
        QTest::addColumn<QList<double>>("scaleSignals");
        // x and y hold the three points that should be chosen. The expected signal is computed
        // from them alone, so a wrong choice of scales makes the comparison fail.
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        // The line y = 10x fits exactly, so the weights are 100/700, 200/700 and 400/700 and the
        // signal is 210000 / 700 = 300.
        QTest::newRow("three on a line") << QList<int> { 10, 20, 40 } << QList<double> { 100, 200, 400 }
                                         << QList<double> { 10, 20, 40 } << QList<double> { 100, 200, 400 };
        // With four scales the choice goes by position, not strength: the 900 at 80 us must have
        // no influence.
        QTest::newRow("four: the first three")
            << QList<int> { 10, 20, 40, 80 } << QList<double> { 5, 6, 7, 900 } << QList<double> { 10, 20, 40 }
            << QList<double> { 5, 6, 7 };
        // With five scales the strongest signals 400, 300 and 200 win, but they enter the fit in
        // order of scale: 20, 80, 160.
        QTest::newRow("five: the three strongest by scale")
            << QList<int> { 10, 20, 40, 80, 160 } << QList<double> { 50, 400, 100, 300, 200 }
            << QList<double> { 20, 80, 160 } << QList<double> { 400, 300, 200 };
        // The fitted values add up to three times the mean signal, here 3 * -1 = -3. Weights
        // cannot be formed from that, so the plain mean -1 is expected.
        QTest::newRow("fit summing below zero: equal weights")
            << QList<int> { 10, 20, 40 } << QList<double> { -5, -1, 3 } << QList<double> { 10, 20, 40 }
            << QList<double> { -5, -1, 3 };
    }
    void combineTopScaleSignals()
    {
        QFETCH(QList<int>, scales);
        QFETCH(QList<double>, scaleSignals);
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        // The least-squares line through the chosen points, in closed form.
        const double mx = (x[0] + x[1] + x[2]) / 3.0;
        const double my = (y[0] + y[1] + y[2]) / 3.0;
        double sxy = 0.0;
        double sxx = 0.0;
        for (int k = 0; k < 3; ++k) {
            sxy += (x[k] - mx) * (y[k] - my);
            sxx += (x[k] - mx) * (x[k] - mx);
        }
        double z[3];
        double total = 0.0;
        for (int k = 0; k < 3; ++k) {
            z[k] = my + sxy / sxx * (x[k] - mx);
            total += z[k];
        }
        double expected = 0.0;
        // Fitted values serve as weights only while their sum is positive; otherwise each point
        // counts one third, which also avoids dividing by zero.
        for (int k = 0; k < 3; ++k)
            expected += (total > 0.0 ? z[k] / total : 1.0 / 3.0) * y[k];

        SignalExtraction extraction(&m_working);
        double signal = 0.0;
        QCOMPARE(extraction.combineTopScaleSignals(scales, scaleSignals, signal), 0);
        COMPARE_DOUBLE(signal, expected, 1e-7);
    }

    // The reference outputs come from the 40 us scale, or the second scale when there is none;
    // with two scales the signal is the mean of their signals.
    void referenceScale()
    {
        const QList<unsigned short> bins = sample(40000);
        // Naming one scale twice makes the mean of the two signals equal to the signal of that
        // scale alone.
        const Extraction only40 = run(bins, { 40, 40 });
        const Extraction only20 = run(bins, { 20, 20 });
        const Extraction pair = run(bins, { 20, 40 });
        QCOMPARE(pair.status, 0);
        compareReference(pair, only40);
        COMPARE_DOUBLE(pair.signal, 0.5 * (only20.signal + only40.signal), 1e-12);
        // Neither list contains 40, so both take their reference from the second entry, 80, and
        // the differing first scale must not matter.
        compareReference(run(bins, { 20, 80 }), run(bins, { 10, 80 }));
        const Extraction five = run(bins, { 10, 20, 40, 80, 160 });
        compareReference(five, only40);
        QCOMPARE(five.rawEvents, int(five.positions.size()));
        // The threshold lies six standard deviations above the noise level, with the square root
        // of the level as deviation: a level of 4 would give 4 + 6 * 2 = 16.
        COMPARE_DOUBLE(five.threshold, five.noiseLevel + 6.0 * std::sqrt(five.noiseLevel), 1e-12);
    }

    // The summed sample of the reference scale is the sample summed in groups of four, also
    // when the sums saturate at 65535.
    void referenceBinsSummedDirectly_data()
    {
        QTest::addColumn<QList<int>>("scales");
        // Distance between bins overwritten with 35000; 0 leaves the sample as generated.
        QTest::addColumn<int>("brightEvery");
        QTest::newRow("through 20 us") << QList<int> { 10, 20, 40, 80 } << 0;
        QTest::newRow("straight to 40 us") << QList<int> { 30, 40, 80 } << 0;
        // Bright bins fall at 0, 3, 6, 9 and so on. Bins 0 to 3 hold two of them, at least 70000
        // together, so that group must be clipped, while bins 4 to 7 hold only one.
        QTest::newRow("saturating") << QList<int> { 10, 20, 40, 80 } << 3;
    }
    void referenceBinsSummedDirectly()
    {
        QFETCH(QList<int>, scales);
        QFETCH(int, brightEvery);
        // 8003 is not a multiple of four: 2000 groups are expected and the last three bins are
        // dropped.
        QList<unsigned short> bins = sample(8003);
        for (int i = 0; brightEvery > 0 && i < bins.size(); i += brightEvery)
            bins[i] = 35000;
        QList<unsigned short> expected;
        for (int g = 0; g + 4 <= bins.size(); g += 4) {
            // The sum is formed in int, where four 16-bit values reach at most 262140, and is
            // clipped only afterwards.
            const int sum = bins[g] + bins[g + 1] + bins[g + 2] + bins[g + 3];
            expected.append(static_cast<unsigned short>(std::min(sum, 65535)));
        }
        SignalExtraction extraction(&m_working);
        Extraction e;
        QList<unsigned short> reference;
        // Called directly because run() does not pass the optional last argument, which receives
        // the summed sample of the reference scale.
        e.status = extraction.extractMultiscaleSignal(bins, scales, 10, e.signal, e.noiseLevel, e.threshold,
            e.photons, e.rawEvents, e.positions, &reference);
        QCOMPARE(e.status, 0);
        QCOMPARE(reference, expected);
    }

    // A scale whose summed sample is too short for a background is left out of the combination.
    void shortScaleLeftOut()
    {
        const QList<unsigned short> bins = sample(6000); // 375 bins of 160 us, fewer than 500
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        const Extraction all = run(bins, { 10, 20, 40, 80, 160 });
        // Taken before the second extraction, so the text holds only what the five-scale run
        // logged.
        const QString log = NimbroTest::logSince(before);
        const Extraction kept = run(bins, { 10, 20, 40, 80 });
        QCOMPARE(all.status, 0);
        // Compared without a chosen tolerance: dropping 160 us must lead to the same combination
        // as never asking for it.
        QCOMPARE(all.signal, kept.signal);
        compareReference(all, kept);
        QVERIFY(log.contains(QStringLiteral("[Critical] Sample bins of 375 is less than minimum bins: 500")));
        QVERIFY(log.contains(QStringLiteral("[Critical] estimateBkgNoiseLevel failed at binsize scale=160")));
        QVERIFY2(log.contains(QStringLiteral("scales [10 20 40 80 ]")), qPrintable(log));
    }

    // Without a background at the reference scale the extraction fails and reports nothing there.
    void referenceTooShort()
    {
        const Extraction e = run(sample(1600), { 10, 20, 40, 80, 160 }); // 400 bins of 40 us
        QCOMPARE(e.status, -1);
        QCOMPARE(e.noiseLevel, 0.0);
        // Starts at -1 in Extraction, so the 0 shows that the outputs are reset even when
        // extraction fails.
        QCOMPARE(e.rawEvents, 0);
        QVERIFY(e.positions.isEmpty());
    }

    void backgroundLevelList()
    {
        SignalExtraction extraction(&m_working);
        // On failure, one bin short of the 500 needed, the level is set to 0 but the caller's list
        // stays as it was.
        QList<double> levels(10, 7.0);
        double level = -1.0;
        QCOMPARE(extraction.estimateBkgNoiseLevel(sample(499), level, levels, 10, 10), -1);
        QCOMPARE(level, 0.0);
        QCOMPARE(levels, QList<double>(10, 7.0));
        // Longer than the sample on purpose: success must leave one level per bin, 600, with no
        // tail from the old 900.
        levels = QList<double>(900, 7.0);
        QCOMPARE(extraction.estimateBkgNoiseLevel(sample(600), level, levels, 10, 10), 0);
        QCOMPARE(levels.size(), 600);
        QVERIFY(level > 0.0);
    }
};

// This defines main(), so the test class needs an executable of its own.
QTEST_GUILESS_MAIN(TestMultiscaleExtraction)
#include "tst_multiscaleextraction.moc"
