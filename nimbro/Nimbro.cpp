/*
 * Binds a processing object to its configuration and parameter record, and supplies the bin
 * grouping, defect counting and block release that work without a scan in progress. Initialisation
 * runs in a fixed order: log folder, configuration, check of its values, copy into the caller's
 * record, log report, and last the flag that makes later calls return at once. The configuration
 * and logger are reached through static accessors, while the record and the block registry are
 * shared by copies of an object.
 */
#include "Nimbro.h"

#include "AlgConfig.h"
#include "AlgLogger.h"
#include "NimbroLog.h"
#include "Utils.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

void freeBlocks(QMap<QString, void*>& registry)
{
    // The const view keeps the loop from detaching the implicitly shared map, which would copy it
    // just to read the pointers.
    for (void* block : std::as_const(registry))
        std::free(block);
    // Clearing drops the freed pointers, so a second call on the same registry finds nothing to
    // free twice.
    registry.clear();
}

QString flag(bool value)
{
    return QString::number(value ? 1 : 0);
}

// Values that would make a stage divide by zero, index an empty list or never advance.
QString configurationProblem(const AlgConfig& config)
{
    // Both ends are accepted: 1 and 40 pass, 0 and 41 are refused. This check applies whatever
    // detectors are switched on, unlike those below, which look at a setting only when the switch
    // that uses it is set.
    if (config.AnalysisBinTime < 1 || config.AnalysisBinTime > 40)
        return QStringLiteral("AnalysisBinTime=%1 is outside 1 to 40 microseconds")
            .arg(config.AnalysisBinTime);
    if (config.DetectBead && config.AvgFilterWidth < 1)
        return QStringLiteral("AvgFilterWidth=%1 must be at least 1 when DetectBead is set")
            .arg(config.AvgFilterWidth);
    if (config.DetectBead && config.GuardBandWidth < 1)
        return QStringLiteral("GuardBandWidth=%1 must be at least 1 when DetectBead is set")
            .arg(config.GuardBandWidth);
    if (config.DetectMultiscaleDefect && config.MSDSkewnessAdjCoefs.size() < 4)
        return QStringLiteral("MSDSkewnessAdjCoefs holds %1 values, DetectMultiscaleDefect needs 4")
            .arg(config.MSDSkewnessAdjCoefs.size());
    if (config.OndarSignalDetection && config.MultiscaleExtractionScales.isEmpty())
        return QStringLiteral(
            "MultiscaleExtractionScales is empty, OndarSignalDetection needs at least one scale");
    // An empty string means that no problem was found. Otherwise the text names the first failing
    // setting only, so a configuration with two bad values reveals the second after the first is
    // corrected.
    return QString();
}

// Bin time, sigma multiple and scan time are read from the parameter record, the other settings
// from the configuration, and OndarSignalDetection from the flag the object holds. The embedded
// line breaks spread the single log entry over five lines.
QString parameterReport(
    const QString& configPath, const AlgConfig& c, const AnalysisParams& p, bool unifiedSigExtraction)
{
    QString r = QStringLiteral("Nimbro is initialized successfully with ") + configPath + QLatin1Char('\n');
    r += QStringLiteral("AnalysisBinTime=") + QString::number(p.AnalysisBinTime);
    r += QStringLiteral(" RebinIfNeeded=") + flag(c.RebinIfNeeded);
    r += QStringLiteral(" NumOfSigma=") + QString::number(p.NumOfSigma);
    r += QStringLiteral(" NormalizeWellScanTimeInSeconds=")
        + QString::number(p.NormalizeWellScanTimeInSeconds);
    r += QStringLiteral(" DetectBead=") + flag(c.DetectBead);
    r += QStringLiteral(" BeadThr_EFF1=") + QString::number(c.BeadThr_EFF1);
    r += QStringLiteral(" BeadThr_EFF2=") + QString::number(c.BeadThr_EFF2);
    r += QStringLiteral(" AvgFilterWidth=") + QString::number(c.AvgFilterWidth);
    r += QStringLiteral(" GuardBandWidth=") + QString::number(c.GuardBandWidth);
    r += QStringLiteral(" DetectPhaseDist=") + flag(c.DetectPhaseDist);
    r += QStringLiteral(" \nDeadTimeInNanoSec=") + QString::number(c.DeadTimeInNanoSec);
    r += QStringLiteral(" DeadTimeCorrExp=") + QString::number(c.DeadTimeCorrExp);
    r += QStringLiteral(" CurveFittingMaxTol=") + QString::number(c.CurveFittingMaxTol);
    r += QStringLiteral(" CurveFittingMaxIters=") + QString::number(c.CurveFittingMaxIters);
    r += QStringLiteral(" SlopeLODDEThreshold=") + QString::number(c.SlopeLODDEThreshold);
    r += QStringLiteral(" \nLLOQCalculationDir=") + flag(c.LLOQCalculationDir);
    r += QStringLiteral(" FixedDeEpBlend=") + flag(c.FixedDeEpBlend);
    r += QStringLiteral(" OndarSignalDetection=") + flag(unifiedSigExtraction);
    r += QStringLiteral(" MultiscaleSignalExtraction=") + flag(c.MultiscaleSignalExtraction);
    r += QStringLiteral(" OndarNoiseEstimation=") + flag(c.OndarNoiseEstimation);
    r += QStringLiteral(" OndarBkgDistNoiseEst=") + flag(c.OndarBkgDistNoiseEst);
    r += QStringLiteral(" \nTemporalAnalysisResolution=") + QString::number(c.TemporalAnalysisResolution);
    r += QStringLiteral(" OutlierMultiplesForBrightBins=") + QString::number(c.OutlierMultiplesForBrightBins);
    r += QStringLiteral(" IRQMultiplesForSignalThresholding=")
        + QString::number(c.IRQMultiplesForSignalThresholding);
    r += QStringLiteral(" DetectMultiscaleDefect=") + flag(c.DetectMultiscaleDefect);
    return r;
}

} // namespace

Nimbro::Nimbro()
    : m_objectMap(new BlockRegistry, [](BlockRegistry* registry) {
        // The map holds raw pointers and would not release their blocks itself, so they are freed
        // before the registry is deleted. As the shared pointer's deleter this runs once, when the
        // last copy lets go.
        freeBlocks(*registry);
        delete registry;
    })
{
}

Nimbro::~Nimbro() = default;

bool Nimbro::initialize(QString configPath, AnalysisParams* params, bool logging)
{
    // A repeated call succeeds without looking at its arguments: a different path or record passed
    // then is ignored.
    if (m_initialized)
        return true;

    const QDateTime now = QDateTime::currentDateTime();
    // The stamp ends at the hour, so runs starting at 14:05 and 14:50 on one day get the same log
    // file name.
    const QString stamp = now.toString(QStringLiteral("yyyy.MM.dd.HH"));
    const QString logFolder
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs/");

    // mkpath also succeeds when the folder already exists, so only a real failure ends the call
    // here. Without logging no folder is created.
    if (logging && !QDir().mkpath(logFolder)) {
        fprintf(stderr, "Critical: Failed to create log directory %s\n", qPrintable(logFolder));
        return false;
    }

    AlgConfig* config = AlgConfig::getInstance(configPath);
    if (!config) {
        fprintf(stderr, "Critical: Failed to get configuration instance\n");
        if (logging) {
            // The regular log's name comes from the configuration, which could not be obtained
            // here, so this failure goes to a file with a fixed name. Append mode keeps earlier
            // entries.
            const QString criticalPath = logFolder + stamp + QStringLiteral("--nimbro-critical.log");
            if (FILE* f = fopen(QFile::encodeName(criticalPath).constData(), "a+")) {
                const QString when = QDateTime::currentDateTime().date().toString(Qt::TextDate)
                    + QLatin1Char(' ') + QDateTime::currentDateTime().time().toString(Qt::TextDate)
                    + QStringLiteral(": ");
                fprintf(f,
                    "%s Critical error in creating alg config obj, locating or parssing alg config file, "
                    "%s\n",
                    when.toUtf8().constData(), configPath.toUtf8().constData());
                fclose(f);
            }
        }
        return false;
    }

    // A configuration that would crash or hang a later stage is refused here, once.
    const QString problem = configurationProblem(*config);
    if (!problem.isEmpty()) {
        const QString message
            = QStringLiteral("Nimbro refuses the algorithm configuration %1: %2").arg(configPath, problem);
        fprintf(stderr, "Critical: %s\n", message.toUtf8().constData());
        if (logging) {
            // The configuration exists at this point, so its own log name can be used. A missing
            // logger does not change the outcome, as the message has already gone to stderr.
            if (AlgLogger* logger
                = AlgLogger::getInstance(logFolder + stamp + QStringLiteral("--") + config->LogFile))
                logger->log(message, AlgLogger::Critical);
        }
        return false;
    }

    // The pointer is kept, not a copy, so the record must outlive this object and its copies.
    // Binding comes after the checks above, so a refused configuration leaves the caller's record
    // untouched. Null is accepted and skips the copying.
    m_analysisParams = params;
    if (params) {
        params->AnalysisBinTime = config->AnalysisBinTime;
        params->BaselineNoise = config->BaselineNoise;
        params->NumOfSigma = config->NumOfSigma;
        params->SampleNoiseWeight = config->SampleNoiseWeight;
        params->NormalizeWellScanTimeInSeconds = config->NormalizeWellScanTimeInSeconds;
        params->DeadTimeInNanoSec = config->DeadTimeInNanoSec;
        params->MinimumNumBins = config->MinimumNumBins;
        params->SimulatedEarlyTerminationEnabled = config->SimulatedEarlyTerminationEnabled;
    }
    m_unifiedSigExtraction = config->OndarSignalDetection;
    m_earlyTerminationActive = false;

    if (logging) {
        AlgLogger* logger
            = AlgLogger::getInstance(logFolder + stamp + QStringLiteral("--") + config->LogFile);
        if (!logger) {
            fprintf(stderr, "Critical: Failed to get algorithm logging instance\n");
            return false;
        }
        // With no record bound, a default-constructed one is reported, so those three values need
        // not match the configuration.
        logger->log(
            parameterReport(configPath, *config, params ? *params : AnalysisParams(), m_unifiedSigExtraction),
            AlgLogger::Info);
    }

    // Set last, so a call that returned false at any earlier step goes through all of them again
    // when repeated.
    m_initialized = true;
    return true;
}

AlgConfig* Nimbro::GetAlgConfig() const
{
    return AlgConfig::instance();
}

AlgLogger* Nimbro::GetAlgLogger() const
{
    return AlgLogger::instance();
}

void Nimbro::updateAnalysisParameters(int seconds)
{
    // Zero, negative values and an unbound record are ignored without notice. Otherwise the
    // caller's own record changes, which every copy bound to it sees.
    if (seconds > 0 && m_analysisParams)
        m_analysisParams->NormalizeWellScanTimeInSeconds = seconds;
}

void Nimbro::cleanUp()
{
    // This empties the registry for all copies that share it, not just for this object; the
    // registry itself stays usable.
    if (m_objectMap)
        freeBlocks(*m_objectMap);
}

bool Nimbro::CheckRebinAllowed(int binTime, int targetTime) const
{
    // Equal times give false because there is nothing to regroup. For a target of 40, a bin time
    // of 10 is allowed, while 15 fails the remainder test and 40 fails here. Rejecting zero first
    // also protects the modulo below.
    if (binTime <= 0 || binTime >= targetTime)
        return false;
    return targetTime % binTime == 0;
}

int Nimbro::groupSampleBins(
    const QList<unsigned short>& bins, int binTime, int targetTime, QList<unsigned short>& out) const
{
    // Unlike CheckRebinAllowed, equal times are accepted here and lead to a plain copy.
    if (binTime <= 0 || targetTime < binTime || targetTime % binTime != 0)
        return -1;
    const int k = targetTime / binTime;
    // Too few bins for one whole group is not an error: with times 10 and 40, k is 4, and three
    // bins return 0 with out unchanged.
    if (bins.size() < k)
        return 0;
    if (k == 1) {
        // Appending leaves what out already held in place, so a caller wanting only this result
        // passes an empty list.
        out.append(bins);
        return 0;
    }
    Utils utils;
    return utils.rebin(bins, k, out);
}

int Nimbro::GetNumDefects(const DetectedDefects& defects) const
{
    // The defect lists only decide whether to count at all; the number itself comes from the
    // masks.
    if (defects.beadDefects.isEmpty() && defects.phaseDefects.isEmpty())
        return 0;
    const QList<uchar>& bead = defects.beadMask;
    const QList<uchar>& phase = defects.phaseMask;
    // The bead mask sets the range when it has entries, the phase mask otherwise.
    const qsizetype length = !bead.isEmpty() ? bead.size() : phase.size();
    int count = 0;
    for (qsizetype i = 0; i < length; ++i) {
        // A bin marked in both masks counts once: bead 1,0,1 and phase 1,1,0 give 3, not 4. The
        // size tests let either mask be empty or shorter.
        if ((i < bead.size() && bead[i] == 1) || (i < phase.size() && phase[i] == 1))
            ++count;
    }
    return count;
}
