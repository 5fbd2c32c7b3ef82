#pragma once

#include "CCurveFit.h"
#include "CWellData.h"
#include "CWellLocation.h"
#include "CurveFitFailure.h"
#include "QuantitativeAnalysis.h"

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <memory>

class CInstrumentConfigurationFile;
class CUserConfigurationFile;

// An estimated concentration (or a statistic of several) with the engine's flags.
struct ConcentrationResult
{
    bool valid = true;
    double value = 0.0;
    QList<FittedConcFlag> fittedFlags;
    QList<BackCalcFlag> backCalcFlags;
};

// The one place that talks to library Corvant. The library keeps the data of a running fit in
// static members, so every call into it, from any bridge on any thread, holds one process-wide lock.
class CurveFittingApi
{
public:
    explicit CurveFittingApi(QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration = {},
        QSharedPointer<CUserConfigurationFile> userConfiguration = {});
    ~CurveFittingApi();

    CurveFittingApi(const CurveFittingApi&) = delete;
    CurveFittingApi& operator=(const CurveFittingApi&) = delete;

    bool isInitialized() const { return m_initialized; }

    void setLLoQLimits(int recoveryBias, int cvLimit);
    void setMddCoeff(double coefficient);
    void setLoDCoeff(double coefficient);
    QuantitativeAnalysisParams algorithmParams() const;

    // Fits the points of one standard curve. The competitive flag is written at once; the other
    // outputs are written only when the engine fitted the curve, so a skipped or failed fit leaves
    // the caller's defaults (no id, no parameters, no points). Why a fit was skipped or failed
    // goes to failure when it is given (None after a fit).
    void fitStandardCurve(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& replicateCounts, const CCurveFit::FitOption& fitOption,
        const QList<CWellLocation>& pointWells, QString& curveId, double& lloq, double& rSquared,
        double& slope, double& lod, double& mdd, QList<double>& parameters, QList<QPointF>& curvePoints,
        QList<QPointF>& plottedPoints, QList<CWellLocation>& plottedWells, bool& competitive,
        CurveFitFailure* failure = nullptr);

    void autoFitStandardCurve(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& replicateCounts, CCurveFit::FitOption& fitOption, QList<int>& outliers);
    CCurveFit::FitOption bestCurveFit(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& replicateCounts);
    QList<int> identifyCurveOutliers(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& replicateCounts, const CCurveFit::FitOption& fitOption, bool competitive);

    static bool isCompetitiveAssay(
        const QList<double>& responses, const QList<unsigned char>& replicateCounts);
    SCTypes scTypeFor(const CCurveFit::FitOption& fitOption, bool competitive) const;
    CCurveFit::FitOption fitOptionFor(SCTypes type) const;

    bool assessCurvesSimilarity(const QString& referenceCurveId, const QString& testCurveId,
        double& relativePotency, SuitabilityTesting& result);

    ConcentrationResult estimateConcentration(
        const CWellData& well, const QString& curveId, int analyteId, bool isUnknownSample);
    ConcentrationResult recovery(const CWellData& well, const QString& curveId, int analyteId);
    ConcentrationResult meanConcentration(
        const QList<CWellData>& wells, const QString& curveId, int analyteId);
    ConcentrationResult meanRecovery(const QList<CWellData>& wells, const QString& curveId, int analyteId);
    ConcentrationResult concentrationSD(const QList<CWellData>& wells, const QString& curveId, int analyteId);
    ConcentrationResult concentrationCV(const QList<CWellData>& wells, const QString& curveId, int analyteId);
    double meanResponse(const QList<CWellData>& wells, int analyteId) const;
    double responseSD(const QList<CWellData>& wells, int analyteId) const;
    double responseCV(const QList<CWellData>& wells, int analyteId) const;
    static double standardDeviation(double mean, const QList<double>& values);

    QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration() const
    {
        return m_instrumentConfiguration;
    }
    QSharedPointer<CUserConfigurationFile> userConfiguration() const { return m_userConfiguration; }

    // Shared by every bridge of the process, so curve ids never repeat.
    static QAtomicInt curveIdCounter;

private:
    // What the engine answered for one response on one stored curve. A curve id is never reused,
    // so an answer stays true for as long as the id exists.
    struct EstimateKey
    {
        QString curveId;
        double response;
        double expected;
        bool operator==(const EstimateKey& other) const
        {
            return curveId == other.curveId && response == other.response && expected == other.expected;
        }
    };
    struct EngineEstimate
    {
        double concentration = 0.0;
        QList<FittedConcFlag> fittedFlags;
        QList<BackCalcFlag> backCalcFlags;
    };
    friend size_t qHash(const EstimateKey& key, size_t seed);
    // The most answers kept; the results views ask for every well of a plate again after each edit.
    static constexpr int maxRememberedEstimates = 100000;

    static QString nextCurveId();
    // The estimates of the wells not excluded; false at the first invalid one.
    bool estimatesOf(const QList<CWellData>& wells, const QString& curveId, int analyteId,
        QList<double>& values, ConcentrationResult* flagsInto);
    // SD of the estimates around their mean, or that over the mean.
    ConcentrationResult spreadOf(
        const QList<CWellData>& wells, const QString& curveId, int analyteId, bool relative);

    bool m_initialized = false;
    std::unique_ptr<QuantitativeAnalysis> m_engine;
    QuantitativeAnalysisParams m_algorithmParams;
    QSharedPointer<CInstrumentConfigurationFile> m_instrumentConfiguration;
    QSharedPointer<CUserConfigurationFile> m_userConfiguration;
    QMap<int, int> m_scTypeToFitOption;
    QSet<QString> m_competitiveCurveIds;
    QHash<EstimateKey, EngineEstimate> m_estimates; // under the engine lock
};
