#pragma once
// Helpers of the Nimbro tests: the signed default configuration, signed variants of it, and
// access to the protected statistics members.

#include "ConfigSignature.h"
#include "Nimbro.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>

#include <functional>

namespace NimbroTest {

inline QString defaultConfigPath()
{
    return QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json");
}

inline QJsonObject defaultConfig()
{
    QFile f(defaultConfigPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A number of the default configuration, read from the file itself.
inline double configNumber(const QString& section, const QString& key)
{
    return defaultConfig().value(section).toObject().value(key).toDouble();
}

// Sets key of section to value in a configuration object.
inline void setKey(QJsonObject& config, const QString& section, const QString& key, const QJsonValue& value)
{
    QJsonObject s = config.value(section).toObject();
    s.insert(key, value);
    config.insert(section, s);
}

// Writes config as path and signs it the way the signing tool does; false when a file cannot be written.
inline bool writeSignedConfig(const QString& path, const QJsonObject& config)
{
    const QByteArray text = QJsonDocument(config).toJson();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    QFile sig(ConfigSignature::signaturePath(path));
    if (!sig.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return sig.write(ConfigSignature::digest(QString::fromUtf8(text)).toLatin1()) == 32;
}

// The default configuration with the values the stage tests rely on written out, so that
// a retuned default does not change what they check.
inline QJsonObject pinnedConfig()
{
    QJsonObject c = defaultConfig();
    const QString a = QStringLiteral("Analysis Parameters");
    const QString m = QStringLiteral("More Analysis Controls");
    const QString d = QStringLiteral("Defect Parameters");
    setKey(c, a, QStringLiteral("MinimumNumBins"), 500);
    setKey(c, a, QStringLiteral("AnalysisBinTime"), 40);
    setKey(c, a, QStringLiteral("BaselineNoise"), 0.0);
    setKey(c, a, QStringLiteral("SampleNoiseWeight"), 0.95);
    setKey(c, a, QStringLiteral("NumOfSigma"), 6.0);
    setKey(c, a, QStringLiteral("OndarSignalDetection"), 1);
    setKey(c, a, QStringLiteral("NormalizeWellScanTimeInSeconds"), 1);
    setKey(c, m, QStringLiteral("DeadTimeInNanoSec"), 20);
    setKey(c, m, QStringLiteral("DeadTimeCorrExp"), 0.0);
    setKey(c, m, QStringLiteral("TimeBetweenEventsOn"), 1);
    setKey(c, m, QStringLiteral("Counts_For_TBEs<="), 3);
    setKey(c, m, QStringLiteral("OndarNoiseEstimation"), 1);
    setKey(c, m, QStringLiteral("MultiscaleExtractionScales"), QJsonArray { 10, 20, 40, 80, 160 });
    setKey(c, QStringLiteral("WellScan AdaptCtrl Parameters"),
        QStringLiteral("IRQMultiplesForSignalThresholding"), 1.5);
    setKey(c, d, QStringLiteral("DetectBead"), 1);
    setKey(c, d, QStringLiteral("DetectPhaseDist"), 0);
    setKey(c, d, QStringLiteral("BeadThr_EFF1"), 0.7);
    setKey(c, d, QStringLiteral("BeadThr_EFF2"), 600.0);
    setKey(c, d, QStringLiteral("BeadCountThreshold"), 50);
    setKey(c, d, QStringLiteral("AvgFilterWidth"), 6);
    setKey(c, d, QStringLiteral("GuardBandWidth"), 5);
    setKey(c, d, QStringLiteral("OutlierMultiplesForBrightBins"), 3.0);
    setKey(c, d, QStringLiteral("PhaseDistThr"), 0.2);
    setKey(c, d, QStringLiteral("LFilterWidth"), 5);
    setKey(c, d, QStringLiteral("LFilterWCoef"), -1.0);
    setKey(c, d, QStringLiteral("DetectMultiscaleDefect"), 1);
    setKey(c, d, QStringLiteral("MSDSkewnessAdjCoefs"), QJsonArray { 3.0, 2.0, 2.0, 1.5 });
    return c;
}

// The pinned configuration on the single-scale path (OndarSignalDetection off), rebinning 10 us bins
// to the configured bin time, without dead-time correction.
inline QJsonObject olderPathConfig()
{
    QJsonObject c = pinnedConfig();
    const QString a = QStringLiteral("Analysis Parameters");
    const QString m = QStringLiteral("More Analysis Controls");
    setKey(c, a, QStringLiteral("OndarSignalDetection"), 0);
    setKey(c, a, QStringLiteral("RebinIfNeeded"), 1);
    setKey(c, m, QStringLiteral("DeadTimeInNanoSec"), 0);
    setKey(c, m, QStringLiteral("QuillonAnalysisEnabled"), 0);
    setKey(c, m, QStringLiteral("MultiscaleSignalExtraction"), 0);
    return c;
}

// A number of the pinned configuration.
inline double pinnedNumber(const QString& section, const QString& key)
{
    return pinnedConfig().value(section).toObject().value(key).toDouble();
}

// Writes the pinned configuration, signed, into folder; its path, or an empty text on failure.
inline QString writePinnedConfig(const QString& folder)
{
    const QString path = folder + QStringLiteral("/alg_config.json");
    return writeSignedConfig(path, pinnedConfig()) ? path : QString();
}

// The library's log file of the current hour, as initialize names it with the default configuration.
// The log file the library writes to: its name carries the hour the library was initialised, so
// the newest of the log's files, and the current hour's name before any is written.
inline QString logPath()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs/");
    const QString suffix = QStringLiteral("--") + defaultConfig().value(QStringLiteral("LogFile")).toString();
    const QFileInfoList logs
        = QDir(folder).entryInfoList({ QStringLiteral("*") + suffix }, QDir::Files, QDir::Time);
    if (!logs.isEmpty())
        return logs.first().absoluteFilePath();
    return folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd.HH")) + suffix;
}

inline QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What the log gained since its text was `before` (the whole log when the hour has turned).
inline QString logSince(const QString& before)
{
    const QString now = readFile(logPath());
    return now.startsWith(before) ? now.mid(before.size()) : now;
}

// The protected members of Nimbro, for the tests.
class TestableNimbro : public Nimbro
{
public:
    using Nimbro::CalculateLocalSNR;
    using Nimbro::ComputeTimeBetweenEventsStat;
    using Nimbro::m_earlyTerminationActive;
    using Nimbro::m_objectMap;
    using Nimbro::m_rawSignalStats;
    using Nimbro::QuillonRawSignalStats;
    using Nimbro::RovurIriRawSignalStats;
    using Nimbro::RovurIriRawSignalStatsTS;
    using Nimbro::workingParameters;
};

} // namespace NimbroTest
