#include "AlgConfig.h"

#include "ConfigSignature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

AlgConfig* s_instance = nullptr;

// A whole JSON number within int range; anything else reads as 0.
int readInt(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX))
        return 0;
    return int(d);
}

double readDouble(const QJsonValue& v)
{
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Flags are written as numbers; the JSON literals true and false read as false.
bool readFlag(const QJsonValue& v)
{
    return v.isDouble() && v.toDouble() != 0.0;
}

QString readString(const QJsonValue& v)
{
    return v.isString() ? v.toString() : QString();
}

QList<int> readIntList(const QJsonValue& v)
{
    QList<int> out;
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        out.reserve(a.size());
        for (const QJsonValue& e : a)
            out.append(readInt(e));
    }
    return out;
}

QList<double> readDoubleList(const QJsonValue& v)
{
    QList<double> out;
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        out.reserve(a.size());
        for (const QJsonValue& e : a)
            out.append(readDouble(e));
    }
    return out;
}

// The log file is created inside the log folder under this name, so it must stay a plain name.
bool isPlainFileName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
}

} // namespace

AlgConfig* AlgConfig::getInstance(const QString& path)
{
    if (s_instance)
        return s_instance;
    s_instance = new AlgConfig;
    if (!s_instance->loadConfigFile(path)) {
        delete s_instance;
        s_instance = nullptr;
    }
    return s_instance;
}

AlgConfig* AlgConfig::instance()
{
    return s_instance;
}

bool AlgConfig::checkSignature(const QString& text, const QString& signature)
{
    return signature == ConfigSignature::digest(text);
}

bool AlgConfig::loadConfigFile(const QString& path)
{
    QString text;
    if (!ConfigSignature::readTextFile(path, text) || text.isEmpty())
        return false;
    const QString sigPath = ConfigSignature::signaturePath(path);
    QString signature;
    if (!ConfigSignature::readTextFile(sigPath, signature))
        return false;
    if (!checkSignature(text, signature)) {
        fprintf(stderr, "Failed to check signature for config file: %s and sig file %s and sig %s\n",
                qPrintable(path), qPrintable(sigPath), qPrintable(signature));
        return false;
    }

    // A signed but unreadable file must not pass as an all-zero configuration.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        fprintf(stderr, "Config file %s is not a JSON object: %s\n", qPrintable(path),
                qPrintable(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                         : QStringLiteral("wrong top-level type")));
        return false;
    }
    const QJsonObject root = doc.object();

    const QString logFile = readString(root.value(QLatin1String("LogFile")));
    if (!isPlainFileName(logFile)) {
        fprintf(stderr, "Invalid LogFile name in config file %s: %s\n", qPrintable(path), qPrintable(logFile));
        return false;
    }
    Version = readString(root.value(QLatin1String("Version")));
    LogFile = logFile;

    const QJsonObject ap = root.value(QLatin1String("Analysis Parameters")).toObject();
    MinimumNumBins = readInt(ap.value(QLatin1String("MinimumNumBins")));
    AnalysisBinTime = readInt(ap.value(QLatin1String("AnalysisBinTime")));
    RebinIfNeeded = readFlag(ap.value(QLatin1String("RebinIfNeeded")));
    BaselineNoise = readDouble(ap.value(QLatin1String("BaselineNoise")));
    SampleNoiseWeight = readDouble(ap.value(QLatin1String("SampleNoiseWeight")));
    NumOfSigma = readDouble(ap.value(QLatin1String("NumOfSigma")));
    OndarSignalDetection = readFlag(ap.value(QLatin1String("OndarSignalDetection")));
    NormalizeWellScanTimeInSeconds = readInt(ap.value(QLatin1String("NormalizeWellScanTimeInSeconds")));
    BSDForDE = readFlag(ap.value(QLatin1String("BSDForDE")));
    BSDThreshCoef = readDouble(ap.value(QLatin1String("BSDThreshCoef")));

    const QJsonObject mc = root.value(QLatin1String("More Analysis Controls")).toObject();
    DeadTimeInNanoSec = readInt(mc.value(QLatin1String("DeadTimeInNanoSec")));
    DeadTimeCorrExp = readDouble(mc.value(QLatin1String("DeadTimeCorrExp")));
    TimeBetweenEventsOn = readFlag(mc.value(QLatin1String("TimeBetweenEventsOn")));
    TBE_ExponentialFitOn = readFlag(mc.value(QLatin1String("TBE_ExponentialFitOn")));
    TBE_HistBins = readInt(mc.value(QLatin1String("TBE_HistBins")));
    CountsForTBEsMax = readInt(mc.value(QLatin1String("Counts_For_TBEs<=")));
    DEs_For_Threshold = readInt(mc.value(QLatin1String("DEs_For_Threshold")));
    OndarNoiseEstimation = readFlag(mc.value(QLatin1String("OndarNoiseEstimation")));
    OndarBkgDistNoiseEst = readFlag(mc.value(QLatin1String("OndarBkgDistNoiseEst")));
    TemporalAnalysisResolution = readInt(mc.value(QLatin1String("TemporalAnalysisResolution")));
    FixedDeEpBlend = readFlag(mc.value(QLatin1String("FixedDeEpBlend")));
    MultiscaleSignalExtraction = readFlag(mc.value(QLatin1String("MultiscaleSignalExtraction")));
    MultiscaleExtractionScales = readIntList(mc.value(QLatin1String("MultiscaleExtractionScales")));
    QuillonAnalysisEnabled = readFlag(mc.value(QLatin1String("QuillonAnalysisEnabled")));

    const QJsonObject wc = root.value(QLatin1String("WellScan AdaptCtrl Parameters")).toObject();
    SimulatedEarlyTerminationEnabled = readFlag(wc.value(QLatin1String("SimulatedEarlyTerminationEnabled")));
    IRQMultiplesForSignalThresholding = readDouble(wc.value(QLatin1String("IRQMultiplesForSignalThresholding")));
    TerminatingThresholdDetectedEvents = readInt(wc.value(QLatin1String("TerminatingThresholdDetectedEvents")));
    MinimumDetectedEventsForAdaptiveET = readInt(wc.value(QLatin1String("MinimumDetectedEventsForAdaptiveET")));
    DEsPerSecPtsForComputing = readInt(wc.value(QLatin1String("DEsPerSecPtsForComputing")));
    DEsPerSecCvOrSlopeChangeThres = readDouble(wc.value(QLatin1String("DEsPerSecCvOrSlopeChangeThres")));

    const QJsonObject cf = root.value(QLatin1String("CurveFitting Parameters")).toObject();
    CurveFittingMaxIters = readInt(cf.value(QLatin1String("CurveFittingMaxIters")));
    CurveFittingMaxTol = readDouble(cf.value(QLatin1String("CurveFittingMaxTol")));
    SlopeLODDEThreshold = readInt(cf.value(QLatin1String("SlopeLODDEThreshold")));
    LLOQCalculationDir = readFlag(cf.value(QLatin1String("LLOQCalculationDir")));
    WideDRTopWeightAdj = readDouble(cf.value(QLatin1String("WideDRTopWeightAdj")));
    ParallelEquivForRP = readDouble(cf.value(QLatin1String("ParallelEquivForRP")));

    const QJsonObject zs = root.value(QLatin1String("ZScan Parameters")).toObject();
    ZScanReBinNum = readInt(zs.value(QLatin1String("ZScanReBinNum")));
    ZScanFilterWS = readInt(zs.value(QLatin1String("ZScanFilterWS")));
    OuterBottomHint = readInt(zs.value(QLatin1String("OuterBottomHint")));
    BottomThicknessHint = readInt(zs.value(QLatin1String("BottomThicknessHint")));
    SNRThrCoe = readDouble(zs.value(QLatin1String("SNRThrCoe")));
    SigStrThr = readDouble(zs.value(QLatin1String("SigStrThr")));
    ZScanScals = readDoubleList(zs.value(QLatin1String("ZScanScals")));

    const QJsonObject dp = root.value(QLatin1String("Defect Parameters")).toObject();
    DetectBead = readFlag(dp.value(QLatin1String("DetectBead")));
    DetectPhaseDist = readFlag(dp.value(QLatin1String("DetectPhaseDist")));
    BeadThr_EFF1 = readDouble(dp.value(QLatin1String("BeadThr_EFF1")));
    BeadThr_EFF2 = readDouble(dp.value(QLatin1String("BeadThr_EFF2")));
    BeadCountThreshold = readInt(dp.value(QLatin1String("BeadCountThreshold")));
    AvgFilterWidth = readInt(dp.value(QLatin1String("AvgFilterWidth")));
    GuardBandWidth = readInt(dp.value(QLatin1String("GuardBandWidth")));
    OutlierMultiplesForBrightBins = readDouble(dp.value(QLatin1String("OutlierMultiplesForBrightBins")));
    PhaseDistThr = readDouble(dp.value(QLatin1String("PhaseDistThr")));
    LFilterWidth = readInt(dp.value(QLatin1String("LFilterWidth")));
    LFilterWCoef = readDouble(dp.value(QLatin1String("LFilterWCoef")));
    DetectMultiscaleDefect = readFlag(dp.value(QLatin1String("DetectMultiscaleDefect")));
    MSDSkewnessAdjCoefs = readDoubleList(dp.value(QLatin1String("MSDSkewnessAdjCoefs")));

    const QJsonObject cal = root.value(QLatin1String("NOVRAX Parameters"))
                                .toObject()
                                .value(QLatin1String("Calibrator Plate Spec"))
                                .toObject();
    calibBackgroundDE = readInt(cal.value(QLatin1String("Background(DE)")));
    calibSlopeDEperfM = readDouble(cal.value(QLatin1String("Slope(DE/fM)")));
    calibLODfM = readDouble(cal.value(QLatin1String("LOD(fM)")));
    calibPrecisionCV = readDouble(cal.value(QLatin1String("Precision(CV)")));
    return true;
}
