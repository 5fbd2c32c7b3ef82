// Fitting one standard curve, reading it back, and estimating concentrations on a stored curve.

#include "QuantitativeAnalysis.h"

#include "AlgConfig.h"
#include "AlgLogger.h"
#include "CurveFit.h"
#include "CurveModelFactory.h"
#include "DEPsC.h"
#include "StandardsRefusal.h"
#include "Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// Failure line: in the log when there is one, otherwise the fixed text (if any) on stderr.
void logFailure(const QString& message, const char* withoutLog = nullptr)
{
    if (AlgLogger* log = AlgLogger::instance())
        log->log(message, AlgLogger::Fatal);
    else if (withoutLog)
        std::fprintf(stderr, "%s\n", withoutLog);
}

// The blending and the models rely on one DE, EP and concentration per point, at least one
// point, and replicate counts of at least 1 that add up to the number of points.
bool standardsConsistent(const QList<double>& DEs, const QList<double>& EPs,
    const QList<double>& concentrations, const QList<unsigned char>& reps)
{
    // The first size test makes the DE count the reference for the other lists, so one comparison
    // each is enough.
    if (DEs.isEmpty() || EPs.size() != DEs.size() || concentrations.size() != DEs.size() || reps.isEmpty())
        return false;
    // Counts {3, 3, 2} demand exactly eight points. A zero count is refused even when the sum
    // fits, as in {3, 0, 3} with six points, because it would describe a group without data.
    qsizetype total = 0;
    for (unsigned char c : reps) {
        if (c == 0)
            return false;
        total += c;
    }
    return total == DEs.size();
}

// Concentrations at which the fitted curve is drawn.
void curveAbscissae(
    SCTypes type, const QList<double>& sortCs, double firstNonblankConc, int nPoints, QList<double>& xs)
{
    // Sized before the early return, so the caller gets max(nPoints, 0) entries in either case,
    // all zero when there are no concentrations.
    xs.fill(0.0, std::max(nPoints, 0));
    if (nPoints <= 0 || sortCs.isEmpty())
        return;
    const double lo = std::min(firstNonblankConc * 0.5, 0.001);
    // Relies on sortCs being ascending: the first match is then the lowest concentration above the
    // limit. For a first non-blank value of 0.5 the limit is min(0.25, 0.001) = 0.001.
    const auto above = std::find_if(sortCs.cbegin(), sortCs.cend(), [lo](double c) { return c > lo; });
    // With no concentration above lo (only negative ones), the highest one starts the range.
    const double start = above != sortCs.cend() ? *above : sortCs.last();
    const double last = sortCs.last();
    Utils utils;
    // With standards from 2 to 400, a line is drawn from 2 to 460, while the other forms run over
    // whole decades, exponents 0 to 3, that is from 1 to 1000.
    if (curveTypeTraits(type).form == CurveForm::Line)
        utils.linspace(start, 1.15 * last, nPoints, xs);
    else
        utils.logspace(std::floor(std::log10(start)), std::ceil(std::log10(last)), nPoints, xs);
    // Lowers the left end by a quarter, so the range from 1 to 1000 is drawn from 0.75. The index
    // is valid because nPoints is at least 1 here.
    xs[0] = 0.75 * xs[0];
}

// Diagnostic lines of estimateConcentration are limited per run of calls for one curve id,
// across all objects of the process.
QString g_lastEstimateId;
// Ten calls in a row for one id give six lines. A change of id starts the count again, so calls
// that alternate between two ids are not held back.
int g_estimateLines = 0;
constexpr int EstimateLinesPerRun = 6;

} // namespace

// Blends DE and EP into one signal, fits it against concentration, derives the statistics and
// samples the curve for drawing. Returns 0, -2 for a type without a single-fit model, or -1 for
// other failures, with the cause in m_lastFitFailure. Unlike the competitive fit, it also stores
// the curve object when a step after its creation fails, so the return value, not the presence of
// a stored curve, tells whether the fit succeeded.
int QuantitativeAnalysis::fitStandardCurve(QString scID, const QList<double>& DEs, const QList<double>& EPs,
    QList<double> concentrations, QList<unsigned char> reps, SCTypes scType, int nPoints,
    QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& sortCs, QList<double>& DEPs,
    QList<double>& xCEs, QList<QPointF>& curvePoints, double& rSquared, double& LLOQ, double& slope,
    double& LOD, QList<double>& cv, QList<double>& recovery)
{
    const QString type = QString::number(int(scType));
    const CurveTypeTraits& traits = curveTypeTraits(scType);
    sortedDEs.clear();
    sortedEPs.clear();
    sortCs.clear();
    DEPs.clear();
    cv.clear();
    recovery.clear();

    QList<unsigned char> sortedReps;
    double mConc = 0.0, mRatio = 0.0, mDEP = 0.0;
    // Only blendFixedRatio is given this variable to set. After the other two blends the LOD, the
    // goodness of fit and the drawing range receive -1, which puts the lower limit in
    // curveAbscissae at -0.5.
    double firstNonblankConc = -1.0;
    double slopeDEs = 0.0;
    const AlgConfig* config = AlgConfig::instance();

    std::unique_ptr<CurveFit> curve;
    int result = 0;
    // Cleared first so that the check after the steps can tell whether one of them recorded its
    // own cause.
    m_lastFitFailure = FitFailureNone;

    // The steps run in order and stop at the first failure; the curve (or a null entry) is
    // stored under scID on every path.
    [&] {
        // Starts as failed, so inconsistent lists take the same exit as a failed blend without
        // ever reaching the blender.
        int blended = -1;
        if (standardsConsistent(DEs, EPs, concentrations, reps)) {
            DEPsC blender;
            // The curve form decides before the configuration does: a two-component type uses its
            // own blend whatever the flags say. For other types either flag selects the fixed
            // ratio, and a missing configuration means the ordinary blend.
            if (traits.form == CurveForm::TwoComponentLogistic)
                blended = blender.blendTwoComponent(DEs, EPs, concentrations, reps, sortedDEs, sortedEPs,
                    DEPs, sortCs, sortedReps, mConc, mRatio, mDEP);
            else if (config && (config->OndarSignalDetection || config->FixedDeEpBlend))
                blended = blender.blendFixedRatio(DEs, EPs, concentrations, reps, sortedDEs, sortedEPs, DEPs,
                    sortCs, sortedReps, mConc, mRatio, mDEP, firstNonblankConc);
            else
                blended = blender.blendDEsAndEPs(DEs, EPs, concentrations, reps, sortedDEs, sortedEPs, DEPs,
                    sortCs, sortedReps, mConc, mRatio, mDEP);
        }
        // The test for an empty list also protects the later reads of the first and last sorted
        // concentration.
        if (blended != 0 || sortCs.isEmpty()) {
            logFailure(QStringLiteral("Fail to calulate blended DEPs from DEs and EPs for scID=") + scID
                + QStringLiteral(" and scType=") + type);
            slope = 0.0;
            result = -1;
            m_lastFitFailure = FitFailureStandards;
            return;
        }
        // Checks the blended signal, not the separate DE and EP lists. The call receives
        // m_lastFitFailure to record its reason; if it is still unset at the end, the failure is
        // attributed to the model.
        const QString refusal = standardsRefusal(concentrations, DEPs, sortedReps, scType, m_lastFitFailure);
        if (!refusal.isEmpty()) {
            logFailure(refusal + QStringLiteral(" for scID=") + scID);
            slope = 0.0;
            result = -1;
            return;
        }
        AlgLogger::write(AlgLogger::Info, [&] {
            return QStringLiteral("Blending scID=") + scID + QStringLiteral(" and scType=") + type
                + QStringLiteral(" mConc=") + num(mConc) + QStringLiteral(" mRatio=") + num(mRatio)
                + QStringLiteral(" mDEP=") + num(mDEP) + QStringLiteral(" sortCs[0]=") + num(sortCs.first())
                + QStringLiteral(" sortCs[end]=") + num(sortCs.last()) + QStringLiteral(" firstNonblankConc=")
                + num(firstNonblankConc);
        });

        int maxIters = 2000;
        double tol = 1e-5;
        int slopeThreshold = -1;
        bool lloqDirection = true;
        if (config) {
            maxIters = std::max(config->CurveFittingMaxIters, 2000);
            tol = std::min(config->CurveFittingMaxTol, 1e-5);
            // Thresholds below 1 are passed on as -1, the same value as without a configuration; 0
            // becomes -1 and 3 stays 3.
            slopeThreshold = config->SlopeLODDEThreshold >= 1 ? config->SlopeLODDEThreshold : -1;
            lloqDirection = config->LLOQCalculationDir;
        }

        // A type not marked for single fitting never reaches the factory. The pointer stays null
        // and the call ends with -2.
        if (traits.isFittedBy(SingleFit))
            curve = createCurveModel(scType);
        if (!curve) {
            logFailure(QStringLiteral("Not supported standard curve type: ") + type
                + QStringLiteral(" for scID=") + scID);
            slope = 0.0;
            result = -2;
            m_lastFitFailure = FitFailureCurveType;
            return;
        }
        // From here on the curve object exists, so a failure in this or a later step still leaves
        // it to be stored.
        if (curve->init(traits.weightingPower, scType, maxIters, tol / traits.toleranceDivisor) != 0) {
            logFailure(QStringLiteral("Fail to initialize curve fitting instance for scID=") + scID);
            slope = 0.0;
            result = -1;
            return;
        }
        curve->setParams(m_params);
        // The four value lists and the replicate counts all come from the blend and share its
        // order; sorting one of them alone would pair signals with the wrong concentrations.
        curve->setStandardsData(sortedDEs, sortedEPs, DEPs, sortCs, sortedReps);

        if (curve->FitLogisticCurves(DEPs, sortCs, mConc, mRatio, mDEP) != 0) {
            logFailure(QStringLiteral("Fail to fit the model for scType: ") + type
                + QStringLiteral(" for scID=") + scID);
            slope = 0.0;
            result = -1;
            return;
        }
        // The back-calculated values in xCEs are an input of the goodness of fit, so this must run
        // after the fit and before CalculateStdGoF.
        if (curve->ConcentrationByFittedCurve(DEPs, xCEs) != 0) {
            logFailure(QStringLiteral("Fail to compute model fitted concentration for scType: ") + type
                + QStringLiteral(" for scID=") + scID);
            slope = 0.0;
            result = -1;
            return;
        }
        slope = 0.0;
        // LOD and slope are computed from the DE signal, whereas the fit and its goodness use the
        // blended DEPs.
        if (curve->CalculatePlateLoDSlope(
                sortedDEs, sortCs, sortedReps, firstNonblankConc, slopeThreshold, LOD, slopeDEs)
            != 0) {
            logFailure(QStringLiteral("Fail to compute LOD and slopeDEs of fit for LC fitted model: ") + type
                    + QStringLiteral(" for scID=") + scID,
                "Fail to compute LOD and slopeDEs of fit for LC fitted model.");
            result = -1;
            return;
        }
        if (curve->CalculateStdGoF(DEPs, sortCs, xCEs, sortedReps, lloqDirection, firstNonblankConc, rSquared,
                LLOQ, cv, recovery)
            != 0) {
            logFailure(QStringLiteral("Fail to compute goodness of fit for LC fitted model: ") + type
                    + QStringLiteral(" for scID=") + scID,
                "Fail to compute goodness of fit for LC fitted model.");
            result = -1;
            return;
        }
        AlgLogger::write(AlgLogger::Info, [&] {
            return QStringLiteral("Stat for fitted scType: ") + type + QStringLiteral(" for scID=") + scID
                + QStringLiteral(" RSquared=") + num(rSquared) + QStringLiteral(" LLOQ=") + num(LLOQ)
                + QStringLiteral(" LOD=") + num(LOD) + QStringLiteral(" slopeDEs=") + num(slopeDEs)
                + QStringLiteral(" slopeCurve=") + num(slope);
        });
        // Copied only once the statistics are complete. If just the drawing step below fails, the
        // caller gets -1 together with a filled slope, LOD, LLOQ and R squared.
        slope = slopeDEs;

        QList<double> xs;
        curveAbscissae(scType, sortCs, firstNonblankConc, nPoints, xs);
        // With nPoints of zero or less the list becomes empty, and EvaluateCurvePoints is still
        // called with it.
        curvePoints.resize(xs.size());
        for (qsizetype i = 0; i < xs.size(); ++i)
            curvePoints[i].setX(xs[i]);
        if (curve->EvaluateCurvePoints(curvePoints) != 0) {
            logFailure(QStringLiteral("Fail to create standard curve with interpolation of points: ") + type
                + QStringLiteral(" for scID=") + scID);
            result = -1;
        }
    }();
    // Steps that set only a result, from init to the curve points, are reported as model failures;
    // causes recorded earlier are kept.
    if (result != 0 && m_lastFitFailure == FitFailureNone)
        m_lastFitFailure = FitFailureModel;

    // Without a curve m_summary keeps its previous content. The summary has to be taken before the
    // pointer is moved into the store.
    if (curve)
        curve->GetCurveSummary(m_summary);
    storeCurve(scID, std::move(curve));
    return result;
}

// Hands out the parameters of a stored curve. -2 means no curve under scID, and any error code of
// the curve itself is reduced to -1.
int QuantitativeAnalysis::getFittedCurveParameters(
    QString scID, int& typeCode, QList<QList<double>>& parameters)
{
    CurveFit* curve = storedCurve(scID);
    if (!curve) {
        logFailure(QStringLiteral("No standard curve object associated with ID for scID=") + scID,
            "No standard curve object associated with ID:.");
        return -2;
    }
    return curve->GetFittedCurveParameters(typeCode, parameters) == 0 ? 0 : -1;
}

// Gives one response per concentration, in the order asked for. Old content of responses is
// dropped even when no curve is found.
int QuantitativeAnalysis::evaluateFittedModel(
    QString scID, const QList<double>& concentrations, QList<double>& responses)
{
    responses.clear();
    CurveFit* curve = storedCurve(scID);
    if (!curve) {
        logFailure(QStringLiteral("No standard curve object associated with ID for scID=") + scID);
        return -2;
    }
    responses.reserve(concentrations.size());
    for (double x : concentrations) {
        const double r = curve->EvaluateFittedModel(x);
        // A negative response is reported but still appended unchanged, so that positions keep
        // matching the concentrations. Not-a-number fails this test and is appended without a
        // warning.
        if (r < 0.0)
            AlgLogger::write(AlgLogger::Warning, [&] {
                return QStringLiteral("Negative response=") + num(r) + QStringLiteral(" for conc=") + num(x);
            });
        responses.append(r);
    }
    return 0;
}

// Reads samples off a stored curve; the curve receives DE and EP separately and fills blendedDEPs
// along with the concentrations, intervals and flags. Returns -2 without a curve and -1 when the
// calculation fails.
int QuantitativeAnalysis::estimateConcentration(QString scID, const QList<double>& DEs,
    const QList<double>& EPs, const QList<double>& expectedConcs, double significance,
    QList<double>& blendedDEPs, QList<double>& xCEs, QList<std::pair<double, double>>& concIntervals,
    QList<FittedConcFlag>& FCFlags, QList<BackCalcFlag>& BCFlags)
{
    CurveFit* curve = storedCurve(scID);
    if (!curve) {
        logFailure(QStringLiteral("No standard curve object associated with ID for scID=") + scID,
            "No standard curve object associated with ID:.");
        return -2;
    }
    curve->GetCurveSummary(m_summary);

    if (!blendedDEPs.isEmpty())
        AlgLogger::write(AlgLogger::Warning, [&] {
            return QStringLiteral("Call with non-empty blended sig vector=")
                + QString::number(blendedDEPs.size()) + QStringLiteral(" for scID=") + scID;
        });
    // Follows the warning because that still reports the old size.
    blendedDEPs.clear();

    int result = 0;
    if (curve->ConcentrationByFittedCurve(
            DEs, EPs, expectedConcs, significance, blendedDEPs, xCEs, concIntervals, FCFlags, BCFlags)
        != 0) {
        logFailure(QStringLiteral("Fail to compute LC fitted concentration for scID=") + scID,
            "Fail to compute LC fitted concentration.");
        // There is no early return: a failed calculation may still have filled the lists, and the
        // diagnostic line is then written as well.
        result = -1;
    }

    AlgLogger* log = AlgLogger::instance();
    // The line describes the first sample; without one (or when the sample form refused the
    // lists) there is nothing to describe.
    const bool described = !DEs.isEmpty() && !expectedConcs.isEmpty() && !blendedDEPs.isEmpty()
        && !xCEs.isEmpty() && !FCFlags.isEmpty() && !BCFlags.isEmpty();
    // The line reads element 0 of six lists, which is why each of them was tested for content.
    if (log && described) {
        if (scID != g_lastEstimateId)
            g_estimateLines = 0;
        if (g_estimateLines < EstimateLinesPerRun) {
            double top = 0.0, bottom = 0.0, cm = 0.0, mDEP = 0.0, mRatio = 0.0;
            curve->GetFitStatistics(&top, &bottom, &cm, &mDEP, &mRatio);
            log->log(QStringLiteral("estimateConcentration for scID=") + scID + QStringLiteral(" top=")
                    + num(top) + QStringLiteral(" bot=") + num(bottom) + QStringLiteral(" expectedConcs=")
                    + num(expectedConcs[0]) + QStringLiteral(" dePs=") + num(DEs[0])
                    + QStringLiteral(" blendedDEPs=") + num(blendedDEPs[0]) + QStringLiteral(" xCEs=")
                    + num(xCEs[0]) + QStringLiteral(" FCFlags=") + QString::number(int(FCFlags[0]))
                    + QStringLiteral(" BCFlags=") + QString::number(int(BCFlags[0])),
                AlgLogger::Info);
            // The id is noted only together with a written line, so calls without a logger or
            // without a first sample neither use up the limit nor start a new run.
            g_lastEstimateId = scID;
            ++g_estimateLines;
        }
    }
    return result;
}
