/*
 * Loads a signed JSON file into the fields of one shared AlgConfig record. loadConfigFile checks
 * the text against its signature file, parses it, then walks the key table, where each row names a
 * place in the JSON and the member to fill; the member's type picks the reader. The values go into
 * a temporary record that replaces the current one only when the whole load has succeeded.
 * getInstance must have succeeded once before instance gives anything but null.
 */
#include "AlgConfig.h"

#include "ConfigSignature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>
#include <cmath>
#include <cstdio>
#include <variant>

namespace {

// Kept after a successful load, so the pointer that getInstance returned stays usable; loading
// again on the same object replaces its fields in place.
AlgConfig* s_instance = nullptr;

// The member type decides how a key is read: int, double, flag (bool), string or list.
using Member = std::variant<QString AlgConfig::*, int AlgConfig::*, double AlgConfig::*, bool AlgConfig::*,
    QList<int> AlgConfig::*, QList<double> AlgConfig::*>;

// One row of the table: where a value stands in the JSON and which member takes it. A member of a
// type that Member lacks needs a new alternative there and a matching overload in ValueReader, or
// std::visit does not compile.
struct KeySpec
{
    const char* section; // null for the top level
    const char* inner; // object inside the section, or null
    const char* key;
    // Inherited members fit too: &AlgConfig::DetectBead is a bool DefectSettings::*, which
    // converts to bool AlgConfig::*.
    Member member;
};

// The strings must equal the JSON keys exactly, case included, and may differ from the member's
// name: "Counts_For_TBEs<=" fills CountsForTBEsMax. A row whose key is absent from the file still
// writes its member, with 0, false or an empty value, so BeadCountThreshold then becomes 0 and not
// the 50 that DefectSettings starts with.
const KeySpec kKeys[] = {
    { nullptr, nullptr, "Version", &AlgConfig::Version },
    { nullptr, nullptr, "LogFile", &AlgConfig::LogFile },
    { "Analysis Parameters", nullptr, "MinimumNumBins", &AlgConfig::MinimumNumBins },
    { "Analysis Parameters", nullptr, "AnalysisBinTime", &AlgConfig::AnalysisBinTime },
    { "Analysis Parameters", nullptr, "RebinIfNeeded", &AlgConfig::RebinIfNeeded },
    { "Analysis Parameters", nullptr, "BaselineNoise", &AlgConfig::BaselineNoise },
    { "Analysis Parameters", nullptr, "SampleNoiseWeight", &AlgConfig::SampleNoiseWeight },
    { "Analysis Parameters", nullptr, "NumOfSigma", &AlgConfig::NumOfSigma },
    { "Analysis Parameters", nullptr, "OndarSignalDetection", &AlgConfig::OndarSignalDetection },
    { "Analysis Parameters", nullptr, "NormalizeWellScanTimeInSeconds",
        &AlgConfig::NormalizeWellScanTimeInSeconds },
    { "Analysis Parameters", nullptr, "BSDForDE", &AlgConfig::BSDForDE },
    { "Analysis Parameters", nullptr, "BSDThreshCoef", &AlgConfig::BSDThreshCoef },
    { "More Analysis Controls", nullptr, "DeadTimeInNanoSec", &AlgConfig::DeadTimeInNanoSec },
    { "More Analysis Controls", nullptr, "DeadTimeCorrExp", &AlgConfig::DeadTimeCorrExp },
    { "More Analysis Controls", nullptr, "TimeBetweenEventsOn", &AlgConfig::TimeBetweenEventsOn },
    { "More Analysis Controls", nullptr, "TBE_ExponentialFitOn", &AlgConfig::TBE_ExponentialFitOn },
    { "More Analysis Controls", nullptr, "TBE_HistBins", &AlgConfig::TBE_HistBins },
    { "More Analysis Controls", nullptr, "Counts_For_TBEs<=", &AlgConfig::CountsForTBEsMax },
    { "More Analysis Controls", nullptr, "DEs_For_Threshold", &AlgConfig::DEs_For_Threshold },
    { "More Analysis Controls", nullptr, "OndarNoiseEstimation", &AlgConfig::OndarNoiseEstimation },
    { "More Analysis Controls", nullptr, "OndarBkgDistNoiseEst", &AlgConfig::OndarBkgDistNoiseEst },
    { "More Analysis Controls", nullptr, "TemporalAnalysisResolution",
        &AlgConfig::TemporalAnalysisResolution },
    { "More Analysis Controls", nullptr, "FixedDeEpBlend", &AlgConfig::FixedDeEpBlend },
    { "More Analysis Controls", nullptr, "MultiscaleSignalExtraction",
        &AlgConfig::MultiscaleSignalExtraction },
    { "More Analysis Controls", nullptr, "MultiscaleExtractionScales",
        &AlgConfig::MultiscaleExtractionScales },
    { "More Analysis Controls", nullptr, "QuillonAnalysisEnabled", &AlgConfig::QuillonAnalysisEnabled },
    { "WellScan AdaptCtrl Parameters", nullptr, "SimulatedEarlyTerminationEnabled",
        &AlgConfig::SimulatedEarlyTerminationEnabled },
    { "WellScan AdaptCtrl Parameters", nullptr, "IRQMultiplesForSignalThresholding",
        &AlgConfig::IRQMultiplesForSignalThresholding },
    { "WellScan AdaptCtrl Parameters", nullptr, "TerminatingThresholdDetectedEvents",
        &AlgConfig::TerminatingThresholdDetectedEvents },
    { "WellScan AdaptCtrl Parameters", nullptr, "MinimumDetectedEventsForAdaptiveET",
        &AlgConfig::MinimumDetectedEventsForAdaptiveET },
    { "WellScan AdaptCtrl Parameters", nullptr, "DEsPerSecPtsForComputing",
        &AlgConfig::DEsPerSecPtsForComputing },
    { "WellScan AdaptCtrl Parameters", nullptr, "DEsPerSecCvOrSlopeChangeThres",
        &AlgConfig::DEsPerSecCvOrSlopeChangeThres },
    { "CurveFitting Parameters", nullptr, "CurveFittingMaxIters", &AlgConfig::CurveFittingMaxIters },
    { "CurveFitting Parameters", nullptr, "CurveFittingMaxTol", &AlgConfig::CurveFittingMaxTol },
    { "CurveFitting Parameters", nullptr, "SlopeLODDEThreshold", &AlgConfig::SlopeLODDEThreshold },
    { "CurveFitting Parameters", nullptr, "LLOQCalculationDir", &AlgConfig::LLOQCalculationDir },
    { "CurveFitting Parameters", nullptr, "WideDRTopWeightAdj", &AlgConfig::WideDRTopWeightAdj },
    { "CurveFitting Parameters", nullptr, "ParallelEquivForRP", &AlgConfig::ParallelEquivForRP },
    { "ZScan Parameters", nullptr, "ZScanReBinNum", &AlgConfig::ZScanReBinNum },
    { "ZScan Parameters", nullptr, "ZScanFilterWS", &AlgConfig::ZScanFilterWS },
    { "ZScan Parameters", nullptr, "OuterBottomHint", &AlgConfig::OuterBottomHint },
    { "ZScan Parameters", nullptr, "BottomThicknessHint", &AlgConfig::BottomThicknessHint },
    { "ZScan Parameters", nullptr, "SNRThrCoe", &AlgConfig::SNRThrCoe },
    { "ZScan Parameters", nullptr, "SigStrThr", &AlgConfig::SigStrThr },
    { "ZScan Parameters", nullptr, "ZScanScals", &AlgConfig::ZScanScals },
    { "Defect Parameters", nullptr, "DetectBead", &AlgConfig::DetectBead },
    { "Defect Parameters", nullptr, "DetectPhaseDist", &AlgConfig::DetectPhaseDist },
    { "Defect Parameters", nullptr, "BeadThr_EFF1", &AlgConfig::BeadThr_EFF1 },
    { "Defect Parameters", nullptr, "BeadThr_EFF2", &AlgConfig::BeadThr_EFF2 },
    { "Defect Parameters", nullptr, "BeadCountThreshold", &AlgConfig::BeadCountThreshold },
    { "Defect Parameters", nullptr, "AvgFilterWidth", &AlgConfig::AvgFilterWidth },
    { "Defect Parameters", nullptr, "GuardBandWidth", &AlgConfig::GuardBandWidth },
    { "Defect Parameters", nullptr, "OutlierMultiplesForBrightBins",
        &AlgConfig::OutlierMultiplesForBrightBins },
    { "Defect Parameters", nullptr, "PhaseDistThr", &AlgConfig::PhaseDistThr },
    { "Defect Parameters", nullptr, "LFilterWidth", &AlgConfig::LFilterWidth },
    { "Defect Parameters", nullptr, "LFilterWCoef", &AlgConfig::LFilterWCoef },
    { "Defect Parameters", nullptr, "DetectMultiscaleDefect", &AlgConfig::DetectMultiscaleDefect },
    { "Defect Parameters", nullptr, "MSDSkewnessAdjCoefs", &AlgConfig::MSDSkewnessAdjCoefs },
    { "NOVRAX Parameters", "Calibrator Plate Spec", "Background(DE)", &AlgConfig::calibBackgroundDE },
    { "NOVRAX Parameters", "Calibrator Plate Spec", "Slope(DE/fM)", &AlgConfig::calibSlopeDEperfM },
    { "NOVRAX Parameters", "Calibrator Plate Spec", "LOD(fM)", &AlgConfig::calibLODfM },
    { "NOVRAX Parameters", "Calibrator Plate Spec", "Precision(CV)", &AlgConfig::calibPrecisionCV },
};

// A whole JSON number within int range; anything else reads as 0.
int readInt(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range is tested before the cast, because converting a double outside int range is
    // undefined behaviour. 12.0 gives 12, while 12.5 and 3000000000 give 0.
    if (d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX))
        return 0;
    return int(d);
}

double readDouble(const QJsonValue& v)
{
    // A number in quotes, such as "0.5", is a JSON string and reads as 0.0.
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Flags are written as numbers; the JSON literals true and false read as false.
bool readFlag(const QJsonValue& v)
{
    // Numbers other than zero set the flag, so 1, -1 and 0.5 read as true.
    return v.isDouble() && v.toDouble() != 0.0;
}

QString readString(const QJsonValue& v)
{
    return v.isString() ? v.toString() : QString();
}

template <typename T, typename ReadElement> QList<T> readList(const QJsonValue& v, ReadElement readElement)
{
    QList<T> out;
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        out.reserve(a.size());
        // An element of the wrong type keeps its place as 0, so the list is as long as the array:
        // [1, "x", 3] gives 1, 0, 3.
        for (const QJsonValue& e : a)
            out.append(readElement(e));
    }
    return out;
}

// Visitor for std::visit: the type of the member pointer selects the overload, which converts the
// value and stores it in config. It holds references only, so it must not outlive the statement
// that creates it, where the result of lookUp is a temporary.
struct ValueReader
{
    AlgConfig& config;
    const QJsonValue& value;

    void operator()(QString AlgConfig::*m) const { config.*m = readString(value); }
    void operator()(int AlgConfig::*m) const { config.*m = readInt(value); }
    void operator()(double AlgConfig::*m) const { config.*m = readDouble(value); }
    void operator()(bool AlgConfig::*m) const { config.*m = readFlag(value); }
    void operator()(QList<int> AlgConfig::*m) const { config.*m = readList<int>(value, readInt); }
    void operator()(QList<double> AlgConfig::*m) const { config.*m = readList<double>(value, readDouble); }
};

// A missing section, or one of another JSON type, reads as an empty object.
QJsonValue lookUp(const QJsonObject& root, const KeySpec& spec)
{
    // Goes down one level for each name given: "LOD(fM)" is reached through "NOVRAX Parameters"
    // and then "Calibrator Plate Spec", while "Version" is read straight from the root. A key that
    // is not found gives an undefined value, which the readers turn into zero, false or empty.
    QJsonObject object = root;
    if (spec.section)
        object = object.value(QLatin1String(spec.section)).toObject();
    if (spec.inner)
        object = object.value(QLatin1String(spec.inner)).toObject();
    return object.value(QLatin1String(spec.key));
}

// The log file is created inside the log folder under this name, so it must stay a plain name.
bool isPlainFileName(const QString& name)
{
    // Two dots in a row are refused anywhere, so "run..log" fails while "run.log" passes. An empty
    // name, which a missing LogFile key leaves, passes as well.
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
        // Without this reset, later calls would return an object that failed to load.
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
    // The match is exact: digest gives lower-case digits, so upper-case digits or a line end after
    // them in the signature file make the check fail.
    return signature == ConfigSignature::digest(text);
}

bool AlgConfig::loadConfigFile(const QString& path)
{
    // Each failure returns before this object is touched, so its former values stay. An unreadable
    // or empty file and an unreadable signature file fail without a message; the later checks
    // print one.
    QString text;
    if (!ConfigSignature::readTextFile(path, text) || text.isEmpty())
        return false;
    const QString sigPath = ConfigSignature::signaturePath(path);
    QString signature;
    if (!ConfigSignature::readTextFile(sigPath, signature))
        return false;
    // Checked before parsing, so text that does not match its signature never reaches the JSON
    // parser or the fields.
    if (!checkSignature(text, signature)) {
        fprintf(stderr, "Failed to check signature for config file: %s and sig file %s and sig %s\n",
            qPrintable(path), qPrintable(sigPath), qPrintable(signature));
        return false;
    }

    // A signed but unreadable file must not pass as an all-zero configuration.
    QJsonParseError parseError;
    // The parser sees the decoded text, with CR LF already turned into LF, so the offset printed
    // below can be smaller than the position in the file on disk.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fprintf(stderr, "Failed to parse config file: %s at offset %d: %s\n", qPrintable(path),
            int(parseError.offset), qPrintable(parseError.errorString()));
        return false;
    }
    // A top-level array is valid JSON and passes the parser, but it has no keys to look up.
    if (!doc.isObject()) {
        fprintf(stderr, "Failed to parse config file: %s holds no JSON object\n", qPrintable(path));
        return false;
    }

    // Filled apart from this object, because LogFile can be checked only after the table has been
    // read and may still refuse the load.
    AlgConfig loaded;
    const QJsonObject root = doc.object();
    for (const KeySpec& spec : kKeys)
        std::visit(ValueReader { loaded, lookUp(root, spec) }, spec.member);

    if (!isPlainFileName(loaded.LogFile)) {
        fprintf(stderr, "Invalid LogFile name in config file: %s: \"%s\" is not a plain file name\n",
            qPrintable(path), qPrintable(loaded.LogFile));
        return false;
    }
    *this = std::move(loaded);
    return true;
}
