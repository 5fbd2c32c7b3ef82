/*
 * Exercises the processing object from construction through configuration to copying and clean-up,
 * together with its defect records and the small numeric helpers. Initialization reads a JSON file
 * into parameters owned by the caller, and the object and its copies then refer to those same
 * parameters. Expected settings and the logged report are rebuilt from the configuration file
 * instead of being fixed in the tests. Many helper tests preload the output list with marker
 * values, which shows whether a function appends, replaces or leaves its output alone.
 */
#include "FuzzyCompare.h"
#include "NimbroTestSupport.h"
#include "Utils.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>
#include <cstring>

using NimbroTest::TestableNimbro;

// The processing object, its records and its small operations.
class TestNimbro : public QObject
{
    Q_OBJECT

    static QString logPathFor(const QDateTime& when)
    {
        // The hour is part of the file name, so a log written near a full hour may carry either of
        // two names. Callers pass the moment they expect the entry to belong to.
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/Logs/") + when.toString(QStringLiteral("yyyy.MM.dd.HH")) + QStringLiteral("--")
            + NimbroTest::defaultConfig().value(QStringLiteral("LogFile")).toString();
    }

    // Returns an empty string when the file cannot be opened, so a missing log fails the later
    // text check instead of stopping here.
    static QString readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The parameter report, built from the configuration file itself.
    static QString expectedReport(const QString& path)
    {
        const QJsonObject c = NimbroTest::defaultConfig();
        // Formats each number as a double with QString::number's default of six significant
        // digits: 40 prints as "40" and 0.95 as "0.95". A missing key reads as 0.
        const auto v = [&c](const char* section, const char* key) {
            return QString::number(
                c.value(QLatin1String(section)).toObject().value(QLatin1String(key)).toDouble());
        };
        const char* a = "Analysis Parameters";
        const char* m = "More Analysis Controls";
        const char* d = "Defect Parameters";
        const char* f = "CurveFitting Parameters";
        // Compared with the log character for character, so the order, the single spaces and the
        // space before each inner line break all matter. Neighbouring entries can come from
        // different sections, as LLOQCalculationDir and FixedDeEpBlend do.
        return QStringLiteral("Nimbro is initialized successfully with ") + path + QStringLiteral("\n")
            + "AnalysisBinTime=" + v(a, "AnalysisBinTime") + " RebinIfNeeded=" + v(a, "RebinIfNeeded")
            + " NumOfSigma=" + v(a, "NumOfSigma") + " NormalizeWellScanTimeInSeconds="
            + v(a, "NormalizeWellScanTimeInSeconds") + " DetectBead=" + v(d, "DetectBead")
            + " BeadThr_EFF1=" + v(d, "BeadThr_EFF1") + " BeadThr_EFF2=" + v(d, "BeadThr_EFF2")
            + " AvgFilterWidth=" + v(d, "AvgFilterWidth") + " GuardBandWidth=" + v(d, "GuardBandWidth")
            + " DetectPhaseDist=" + v(d, "DetectPhaseDist") + " \nDeadTimeInNanoSec="
            + v(m, "DeadTimeInNanoSec") + " DeadTimeCorrExp=" + v(m, "DeadTimeCorrExp")
            + " CurveFittingMaxTol=" + v(f, "CurveFittingMaxTol") + " CurveFittingMaxIters="
            + v(f, "CurveFittingMaxIters") + " SlopeLODDEThreshold=" + v(f, "SlopeLODDEThreshold")
            + " \nLLOQCalculationDir=" + v(f, "LLOQCalculationDir") + " FixedDeEpBlend="
            + v(m, "FixedDeEpBlend") + " OndarSignalDetection=" + v(a, "OndarSignalDetection")
            + " MultiscaleSignalExtraction=" + v(m, "MultiscaleSignalExtraction") + " OndarNoiseEstimation="
            + v(m, "OndarNoiseEstimation") + " OndarBkgDistNoiseEst=" + v(m, "OndarBkgDistNoiseEst")
            + " \nTemporalAnalysisResolution=" + v(m, "TemporalAnalysisResolution")
            + " OutlierMultiplesForBrightBins=" + v(d, "OutlierMultiplesForBrightBins")
            + " IRQMultiplesForSignalThresholding="
            + v("WellScan AdaptCtrl Parameters", "IRQMultiplesForSignalThresholding")
            + " DetectMultiscaleDefect=" + v(d, "DetectMultiscaleDefect");
    }

private slots:
    void constructionDefaults()
    {
        const Nimbro nimbro;
        // Before initialize() there is no parameter object to refer to, so the pointer is null.
        QVERIFY(!nimbro.getAnalysisParameters());
        QVERIFY(!nimbro.getUnifiedSigExtraction());

        // These are the values a caller gets before any configuration is read; initialize()
        // replaces several of them with values from the file.
        const AnalysisParams p;
        QCOMPARE(p.AcqBinTime, 10);
        QCOMPARE(p.AnalysisBinTime, 40);
        QCOMPARE(p.BaselineNoise, 0.0);
        QCOMPARE(p.NumOfSigma, 6.0);
        QCOMPARE(p.SampleNoiseWeight, 0.95);
        QCOMPARE(p.NormalizeWellScanTimeInSeconds, 1);
        QCOMPARE(p.DeadTimeInNanoSec, 20);
        QCOMPARE(p.MinimumNumBins, 500);
        QCOMPARE(p.SimulatedEarlyTerminationEnabled, false);
        QCOMPARE(p.reservedFlag, false);
        QCOMPARE(p.reservedCoef, 2.5);
        QCOMPARE(p.reservedLimitA, 20);
        QCOMPARE(p.reservedLimitB, 20);

        const TestableNimbro t;
        const RawSignalCharateristics& s = t.m_rawSignalStats;
        QCOMPARE(s.signalCv, 1.0);
        // One sum stands in for twelve separate checks: it is 0 when all fields are 0, and one
        // stray default would change it. signalCv starts at 1 and is therefore checked on its own.
        QCOMPARE(s.noiseLevel + s.photonsPerEvent + s.noiseStdDev + s.snr + s.meanLocalSnr
                + s.highLocalSnrPercent + s.lowLocalSnrPercent + s.defectRatio + s.defectScore + s.slopeChange
                + s.meanTimeBetweenEvents + s.totalPhotonsPerSecond,
            0.0);
        QCOMPARE(s.detectedEvents + s.defectBins + s.nearbyEvents, 0);
        QVERIFY(!s.highPhotonRate);
        // The registry exists as soon as the object does, so blocks can be added without
        // initializing first. The pointer is tested before it is used.
        QVERIFY(t.m_objectMap && t.m_objectMap->isEmpty());
    }

    void initializeBindsOnce()
    {
        // Times taken before and after the call bracket the moment of logging, which decides the
        // name of the log file.
        const QDateTime before = QDateTime::currentDateTime();
        Nimbro nimbro;
        AnalysisParams params;
        // 7 must survive because the acquisition bin time belongs to the caller, while 1 must be
        // overwritten by the value from the file.
        params.AcqBinTime = 7;
        params.AnalysisBinTime = 1;
        const QString path = NimbroTest::defaultConfigPath();
        QVERIFY(nimbro.initialize(path, &params, true));
        const QDateTime after = QDateTime::currentDateTime();

        const QJsonObject config = NimbroTest::defaultConfig();
        const QJsonObject analysis = config.value(QStringLiteral("Analysis Parameters")).toObject();
        QCOMPARE(params.AcqBinTime, 7);
        QCOMPARE(params.AnalysisBinTime, analysis.value(QStringLiteral("AnalysisBinTime")).toInt());
        QCOMPARE(params.NumOfSigma, analysis.value(QStringLiteral("NumOfSigma")).toDouble());
        QCOMPARE(params.SampleNoiseWeight, analysis.value(QStringLiteral("SampleNoiseWeight")).toDouble());
        QCOMPARE(params.MinimumNumBins, analysis.value(QStringLiteral("MinimumNumBins")).toInt());
        QCOMPARE(params.DeadTimeInNanoSec,
            config.value(QStringLiteral("More Analysis Controls"))
                .toObject()
                .value(QStringLiteral("DeadTimeInNanoSec"))
                .toInt());
        // The object keeps the caller's address and not a copy, so the parameters must stay alive
        // while it uses them.
        QCOMPARE(nimbro.getAnalysisParameters(), &params);
        // The file stores this switch as a number, and anything other than 0 turns it on.
        QCOMPARE(nimbro.getUnifiedSigExtraction(),
            analysis.value(QStringLiteral("OndarSignalDetection")).toInt() != 0);
        QVERIFY(nimbro.GetAlgConfig());
        QVERIFY(nimbro.GetAlgLogger());

        // The later time is tried first; if the hour changed after the entry was written, that
        // file may not exist and the earlier name is used.
        QString logPath = logPathFor(after);
        if (!QFile::exists(logPath))
            logPath = logPathFor(before);
        const QString log = readAll(logPath);
        // The trailing newline is part of the search, so extra text after the last report entry
        // would fail the check.
        QVERIFY2(log.contains(QStringLiteral(": [Info] ") + expectedReport(path) + QLatin1Char('\n')),
            qPrintable(log));

        // A second call changes nothing and logs nothing.
        AnalysisParams other;
        // A marker value: it must still be 3 afterwards, which shows that the second parameter
        // object was ignored.
        other.AnalysisBinTime = 3;
        // The path does not exist, yet the call succeeds, because an initialized object returns
        // true without needing the file.
        QVERIFY(nimbro.initialize(QStringLiteral("/nonexistent.json"), &other, true));
        QCOMPARE(other.AnalysisBinTime, 3);
        QCOMPARE(nimbro.getAnalysisParameters(), &params);
        // The whole log text is compared, so even one additional line from the second call would
        // be noticed.
        QCOMPARE(readAll(logPath), log);
    }

    void updateAnalysisParameters_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("expected");
        // Times below one second are raised to 1, which keeps the normalizing time positive; 30
        // passes through unchanged.
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("thirty") << 30 << 30;
    }
    void updateAnalysisParameters()
    {
        QFETCH(int, seconds);
        QFETCH(int, expected);
        Nimbro nimbro;
        AnalysisParams params;
        QVERIFY(nimbro.initialize(NimbroTest::defaultConfigPath(), &params, false));
        // Set after initialize() so that the starting value does not depend on the configuration
        // file.
        params.NormalizeWellScanTimeInSeconds = 1;
        // Without an argument the time must stay at 1.
        nimbro.updateAnalysisParameters();
        QCOMPARE(params.NormalizeWellScanTimeInSeconds, 1);
        nimbro.updateAnalysisParameters(seconds);
        QCOMPARE(params.NormalizeWellScanTimeInSeconds, expected);
    }

    void checkRebinAllowed_data()
    {
        QTest::addColumn<int>("binTime");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("allowed");
        // Rebinning is allowed when the target is a larger whole multiple of the bin time. Equal
        // widths leave nothing to do, 15 does not divide 40, 80 would need bins to be split, and 0
        // is not a usable width.
        QTest::newRow("10 to 40") << 10 << 40 << true;
        QTest::newRow("20 to 40") << 20 << 40 << true;
        QTest::newRow("40 to 40") << 40 << 40 << false;
        QTest::newRow("15 to 40") << 15 << 40 << false;
        QTest::newRow("80 to 40") << 80 << 40 << false;
        QTest::newRow("0 to 40") << 0 << 40 << false;
    }
    void checkRebinAllowed()
    {
        QFETCH(int, binTime);
        QFETCH(int, target);
        QFETCH(bool, allowed);
        QCOMPARE(Nimbro().CheckRebinAllowed(binTime, target), allowed);
    }

    void groupSampleBins_data()
    {
        QTest::addColumn<int>("count");
        // A negative value asks for a varying pattern; otherwise all bins hold this value.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("binTime");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("groups");
        // 1003 / 4 gives 250 whole groups, and the three bins left over are dropped without an
        // error.
        QTest::newRow("1003 bins by 4") << 1003 << -1 << 10 << 40 << 0 << 250;
        QTest::newRow("35 is no multiple") << 1003 << -1 << 10 << 35 << -1 << 0;
        // Having no complete group is not a failure: the result is 0 and nothing is appended.
        QTest::newRow("too few bins") << 3 << -1 << 10 << 40 << 0 << 0;
        // Equal widths are accepted here and copy the bins one to one, although CheckRebinAllowed
        // refuses the same case.
        QTest::newRow("same width") << 9 << -1 << 10 << 10 << 0 << 9;
        QTest::newRow("coarser than target") << 9 << -1 << 80 << 40 << -1 << 0;
        // Four bins of 40000 add up to 160000, which no longer fits 16 bits and must become 65535
        // instead of wrapping.
        QTest::newRow("sum above 16 bits") << 8 << 40000 << 10 << 40 << 0 << 2;
    }
    void groupSampleBins()
    {
        QFETCH(int, count);
        QFETCH(int, value);
        QFETCH(int, binTime);
        QFETCH(int, target);
        QFETCH(int, result);
        QFETCH(int, groups);
        QList<unsigned short> bins;
        for (int i = 0; i < count; ++i)
            bins.append(value >= 0 ? value : (i * 7919) % 23);
        // The two leading values must survive, because the function appends to the list it is
        // given. That is why sizes and indexes below are offset by 2.
        QList<unsigned short> out { 11, 12 };
        QCOMPARE(Nimbro().groupSampleBins(bins, binTime, target, out), result);
        QCOMPARE(out.size(), 2 + groups);
        QCOMPARE(out[0], 11);
        QCOMPARE(out[1], 12);
        // The group size has a meaning only on success. Rows that fail expect no groups, so the 1
        // is never used for a sum.
        const int k = result == 0 ? target / binTime : 1;
        for (int g = 0; g < groups; ++g) {
            int sum = 0;
            for (int i = g * k; i < g * k + k; ++i)
                sum += bins[i];
            QCOMPARE(int(out[2 + g]), std::min(sum, 65535));
        }
    }

    void getNumDefects_data()
    {
        QTest::addColumn<QList<int>>("beadDefects");
        QTest::addColumn<QList<int>>("phaseDefects");
        QTest::addColumn<QList<uchar>>("beadMask");
        QTest::addColumn<QList<uchar>>("phaseMask");
        QTest::addColumn<int>("expected");
        // With both defect lists empty the count is 0, whatever the masks say.
        QTest::newRow("no lists, masks set")
            << QList<int> {} << QList<int> {} << QList<uchar> { 1, 1, 0 } << QList<uchar> { 1, 0, 1 } << 0;
        QTest::newRow("bead only") << QList<int> { 0 } << QList<int> {} << QList<uchar> { 1, 1, 0, 0, 1 }
                                   << QList<uchar> {} << 3;
        // Marked bins are 0 and 1 in one mask, 1 and 3 in the other. Bin 1 counts once, so the
        // union is 3.
        QTest::newRow("union") << QList<int> { 0 } << QList<int> { 3 } << QList<uchar> { 1, 1, 0, 0, 0 }
                               << QList<uchar> { 0, 1, 0, 1, 0 } << 3;
        // An empty bead mask hands the count over to the phase mask, which marks bins 2 and 3.
        QTest::newRow("phase mask when bead mask empty")
            << QList<int> {} << QList<int> { 2 } << QList<uchar> {} << QList<uchar> { 0, 0, 1, 1 } << 2;
        // Bins past the end of the phase mask count as unmarked there: bin 1 comes from the phase
        // mask and bin 4 from the bead mask.
        QTest::newRow("shorter phase mask") << QList<int> { 1 } << QList<int> { 1 }
                                            << QList<uchar> { 0, 0, 0, 0, 1 } << QList<uchar> { 0, 1 } << 2;
        // A bead mask that is not empty sets the range. Only bins 0 and 1 are looked at, so the
        // phase marks at 2 and 3 are ignored and 1 remains.
        QTest::newRow("phase beyond bead mask length")
            << QList<int> { 1 } << QList<int> { 1 } << QList<uchar> { 0, 1 } << QList<uchar> { 0, 0, 1, 1 }
            << 1;
    }
    void getNumDefects()
    {
        QFETCH(QList<int>, beadDefects);
        QFETCH(QList<int>, phaseDefects);
        QFETCH(QList<uchar>, beadMask);
        QFETCH(QList<uchar>, phaseMask);
        QFETCH(int, expected);
        DetectedDefects d;
        d.beadDefects = beadDefects;
        d.phaseDefects = phaseDefects;
        d.beadMask = beadMask;
        d.phaseMask = phaseMask;
        // Present in every row to show that multiscale defects do not enter the first count; the
        // second count is simply the length of this list.
        d.multiscaleDefects = { 4, 5, 6 };
        QCOMPARE(Nimbro().GetNumDefects(d), expected);
        QCOMPARE(Nimbro().GetNumMSDefects(d), 3);
    }

    // Copies share the registry; its blocks are freed once, by the last owner or by cleanUp.
    void copiesShareRegistrySafely()
    {
        auto original = std::make_unique<TestableNimbro>();
        void* block = std::malloc(64);
        std::memset(block, 0x5a, 64);
        // From here the registry owns the block, so the test never frees it itself.
        original->m_objectMap->insert(QStringLiteral("block"), block);
        {
            TestableNimbro copy(*original);
            TestableNimbro assigned;
            assigned = *original;
            // Self-assignment must not release the registry the object is holding.
            assigned = assigned;
            QCOMPARE(copy.m_objectMap->value(QStringLiteral("block")), block);
        }
        // The copies are gone; the block is still the original's.
        QCOMPARE(
            static_cast<unsigned char*>(original->m_objectMap->value(QStringLiteral("block")))[63], 0x5a);
        // Once the original is gone this copy is the last owner, and the block must still be
        // readable through it.
        auto survivor = std::make_unique<TestableNimbro>(*original);
        original.reset();
        QCOMPARE(static_cast<unsigned char*>(survivor->m_objectMap->value(QStringLiteral("block")))[0], 0x5a);
        // Frees the blocks and empties the shared map, so the pointer held in block must not be
        // used after this.
        survivor->cleanUp();
        QVERIFY(survivor->m_objectMap->isEmpty());
        // Copied after the clean-up, so it shares an empty map; destroying the survivor must
        // neither free anything again nor take the map away from this copy.
        const TestableNimbro later(*survivor);
        survivor.reset();
        QVERIFY(later.m_objectMap->isEmpty());
    }

    void copiesUseTheSameParameters()
    {
        Nimbro nimbro;
        AnalysisParams params;
        QVERIFY(nimbro.initialize(NimbroTest::defaultConfigPath(), &params, false));
        const Nimbro copy(nimbro);
        // A copy refers to the same parameter object rather than duplicating it, so a change to
        // params is visible through both.
        QCOMPARE(copy.getAnalysisParameters(), &params);
        QCOMPARE(copy.getUnifiedSigExtraction(), nimbro.getUnifiedSigExtraction());
        Nimbro assigned;
        assigned = nimbro;
        QCOMPARE(assigned.getAnalysisParameters(), &params);
    }

    void detectedDefectsCopyAndMove()
    {
        DetectedDefects d;
        d.beadDefects = { 1, 2 };
        d.phaseDefects = { 3 };
        d.beadMask = { 0, 1, 1 };
        d.phaseMask = { 0, 0, 0, 1 };
        d.multiscaleDefects = { 7 };
        d.multiscaleMask = { 1 };
        d.multiscaleDefectScore = 0.75;

        const DetectedDefects copy(d);
        QCOMPARE(copy.beadDefects, d.beadDefects);
        QCOMPARE(copy.phaseMask, d.phaseMask);
        QCOMPARE(copy.multiscaleDefectScore, 0.75);

        DetectedDefects moved(std::move(d));
        QCOMPARE(moved.beadMask, (QList<uchar> { 0, 1, 1 }));
        QCOMPARE(moved.multiscaleDefectScore, 0.75);
        // Reading d after the move is intended. The standard promises only a valid, unspecified
        // state for moved-from library types, but this record promises that its lists and masks
        // are empty.
        QVERIFY(d.beadDefects.isEmpty() && d.phaseDefects.isEmpty() && d.beadMask.isEmpty()
            && d.phaseMask.isEmpty() && d.multiscaleDefects.isEmpty() && d.multiscaleMask.isEmpty());

        DetectedDefects target;
        target = std::move(moved);
        QCOMPARE(target.multiscaleDefects, QList<int> { 7 });
        // Move assignment has to empty its source just as move construction does.
        QVERIFY(moved.multiscaleDefects.isEmpty() && moved.beadMask.isEmpty());

        // The target holds the moved data at this point, so clearing has real content to remove.
        // The score must return to 0 along with the lists.
        target.ClearAll();
        QVERIFY(target.beadDefects.isEmpty() && target.phaseDefects.isEmpty() && target.beadMask.isEmpty()
            && target.phaseMask.isEmpty() && target.multiscaleDefects.isEmpty()
            && target.multiscaleMask.isEmpty());
        QCOMPARE(target.multiscaleDefectScore, 0.0);
    }

    void utilsMean_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("expected");
        // An empty list must give 0 rather than the result of dividing by zero.
        QTest::newRow("empty") << QList<double> {} << 0.0;
        QTest::newRow("one") << QList<double> { 4.5 } << 4.5;
        // The sum 16 over 4 values gives 4.
        QTest::newRow("several") << QList<double> { 1, 2, 3, 10 } << 4.0;
    }
    void utilsMean()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, expected);
        Utils utils;
        COMPARE_DOUBLE(utils.mean(values), expected, 1e-15);
    }

    void utilsRebin_data()
    {
        QTest::addColumn<QList<unsigned short>>("in");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QList<unsigned short>>("expected");
        // 1 + 2 + 3 + 4 = 10 and 5 + 6 + 7 + 8 = 26, while the ninth bin has no complete group.
        // The 99 already in the output stays, because groups are appended.
        QTest::newRow("by 4, remainder dropped") << QList<unsigned short> { 1, 2, 3, 4, 5, 6, 7, 8, 9 } << 4
                                                 << QList<unsigned short> { 99, 10, 26 };
        QTest::newRow("no whole group")
            << QList<unsigned short> { 1, 2, 3 } << 4 << QList<unsigned short> { 99 };
        // With a factor of 1 or 0 the output is replaced by the input, so the 99 is gone, unlike
        // in the rows that sum groups.
        QTest::newRow("factor 1 copies")
            << QList<unsigned short> { 1, 2, 3 } << 1 << QList<unsigned short> { 1, 2, 3 };
        QTest::newRow("factor 0 copies") << QList<unsigned short> { 5 } << 0 << QList<unsigned short> { 5 };
        // 60000 + 60000 is clipped to 65535; the second group, 1 + 1 = 2, is not affected by it.
        QTest::newRow("sum above 16 bits")
            << QList<unsigned short> { 60000, 60000, 1, 1 } << 2 << QList<unsigned short> { 99, 65535, 2 };
    }
    void utilsRebin()
    {
        QFETCH(QList<unsigned short>, in);
        QFETCH(int, factor);
        QFETCH(QList<unsigned short>, expected);
        QList<unsigned short> out { 99 };
        Utils utils;
        // The status is 0 in all rows, including the one with too few bins for a single group.
        QCOMPARE(utils.rebin(in, factor, out), 0);
        QCOMPARE(out, expected);
    }

    void eventGapStatistics_data()
    {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("result");
        QTest::addColumn<double>("mean");
        QTest::addColumn<QList<int>>("counts");
        // Entry i counts the gaps equal to i + 1, up to the limit. Of 2, 1 and 7 one gap is 1, one
        // is 2 and none is 3; the 7 lies beyond the counts but still enters the mean, 10 / 3.
        QTest::newRow("2 1 7 up to 3")
            << QList<int> { 2, 1, 7 } << 3 << 0 << 10.0 / 3.0 << QList<int> { 1, 1, 0 };
        // A single gap is too little for statistics: the call returns -1 and both outputs keep the
        // -1 they were given.
        QTest::newRow("one gap") << QList<int> { 5 } << 3 << -1 << -1.0 << QList<int> { -1 };
        // A limit of 0 leaves no gap length to count, so the list becomes empty while the mean is
        // still computed.
        QTest::newRow("limit 0") << QList<int> { 1, 1 } << 0 << 0 << 1.0 << QList<int> {};
        // The mean is 9 / 5 = 1.8. Length 1 occurs three times, 2 and 4 once each, and 3 not at
        // all, which leaves a 0 in the list.
        QTest::newRow("repeats") << QList<int> { 1, 1, 4, 2, 1 } << 4 << 0 << 1.8
                                 << QList<int> { 3, 1, 0, 1 };
    }
    void eventGapStatistics()
    {
        QFETCH(QList<int>, gaps);
        QFETCH(int, limit);
        QFETCH(int, result);
        QFETCH(double, mean);
        QFETCH(QList<int>, counts);
        // The starting -1 tells an output that was left alone from one that was cleared or
        // rebuilt.
        QList<int> outCounts { -1 };
        double outMean = -1.0;
        Utils utils;
        QCOMPARE(utils.eventGapStatistics(gaps, limit, outCounts, outMean), result);
        COMPARE_DOUBLE(outMean, mean, 1e-15);
        QCOMPARE(outCounts, counts);
    }
};

// The generated main() runs without a GUI; its QCoreApplication exists before the tests ask for
// the application data directory.
QTEST_GUILESS_MAIN(TestNimbro)
#include "tst_nimbro.moc"
