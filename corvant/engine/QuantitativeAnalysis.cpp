/*
 * Sets up the engine and owns the fitted curves. A successful start loads the configuration, keeps
 * the caller's parameter pointer and, when logging is asked for, opens the log whose name comes
 * from that configuration. Curves live in one map keyed by id, through which storeCurve and
 * storedCurve hand them over and look them up. Clearing that map leaves the configuration, the
 * parameters and the initialized state untouched.
 */
#include "QuantitativeAnalysis.h"

#include "AlgConfig.h"
#include "AlgLogger.h"
#include "CurveFit.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTime>

#include <cstdio>

QuantitativeAnalysis::QuantitativeAnalysis() = default;

// Must stay in a file that includes CurveFit.h: the header only forward-declares CurveFit, and
// unique_ptr needs the complete type to delete it.
QuantitativeAnalysis::~QuantitativeAnalysis()
{
    cleanUp();
}

bool QuantitativeAnalysis::initialize(QString algConfigPath, QuantitativeAnalysisParams* params, bool logging)
{
    if (m_initialized)
        return true;

    // The stamp stops at the hour, so starts at 14:05 and 14:50 of one day share a file name; the
    // critical log is therefore opened for appending.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd.HH"));
    const QString logDir
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs/");

    if (logging && !QDir().mkpath(logDir)) {
        std::fprintf(stderr, "Critical: Failed to create log directory %s\n", logDir.toUtf8().constData());
        return false;
    }

    AlgConfig* config = AlgConfig::getInstance(algConfigPath);
    if (!config) {
        std::fprintf(stderr, "Critical: Failed to get configuration instance for %s\n",
            algConfigPath.toUtf8().constData());
        if (logging) {
            // QFile rather than fopen, so that a log folder with non-ASCII characters works.
            QFile critical(logDir + stamp + QStringLiteral("--nimbro-critical.log"));
            if (critical.open(QIODevice::WriteOnly | QIODevice::Append)) {
                const QString when = QDate::currentDate().toString(Qt::TextDate) + QLatin1Char(' ')
                    + QTime::currentTime().toString(Qt::TextDate) + QStringLiteral(": ");
                const QByteArray line = QByteArray(when.toUtf8())
                    + " Critical error in creating alg config obj, locating or parssing alg config file, "
                    + algConfigPath.toUtf8() + '\n';
                critical.write(line);
            }
        }
        return false;
    }

    m_params = params;

    if (logging) {
        AlgLogger* logger = AlgLogger::getInstance(logDir + stamp + QStringLiteral("--") + config->LogFile);
        if (!logger) {
            std::fprintf(stderr, "Critical: Failed to get algorithm logging instance\n");
            return false;
        }
        logger->log(QStringLiteral("QuantitativeAnalysis is initialized successfully with ") + algConfigPath
                + QStringLiteral("\n CurveFittingMaxTol=")
                + QString::number(config->CurveFittingMaxTol, 'g', 6)
                + QStringLiteral(" CurveFittingMaxIters=") + QString::number(config->CurveFittingMaxIters)
                + QStringLiteral(" SlopeLODDEThreshold=") + QString::number(config->SlopeLODDEThreshold)
                + QStringLiteral(" \nLLOQCalculationDir=")
                + QString::number(config->LLOQCalculationDir ? 1 : 0),
            AlgLogger::Info);
    }

    // Set last, so that after a failed step the next call runs the whole sequence again.
    m_initialized = true;
    return true;
}

void QuantitativeAnalysis::cleanUp()
{
    m_curves.clear();
}

CurveFit* QuantitativeAnalysis::storedCurve(const QString& id) const
{
    // find, unlike operator[], adds no empty entry for an unknown id. The returned pointer stays
    // owned by the map and dangles once the id is stored again or the map is cleared.
    const auto it = m_curves.find(id);
    return it == m_curves.end() ? nullptr : it->second.get();
}

void QuantitativeAnalysis::storeCurve(const QString& id, std::unique_ptr<CurveFit> curve)
{
    m_curves[id] = std::move(curve);
}

AlgConfig* QuantitativeAnalysis::GetAlgConfig()
{
    return AlgConfig::instance();
}

AlgLogger* QuantitativeAnalysis::GetAlgLogger()
{
    return AlgLogger::instance();
}
