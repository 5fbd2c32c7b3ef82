// Competitive assays: recognising falling standards, fitting them and reading concentrations off them.

#include "QuantitativeAnalysis.h"

#include "AlgConfig.h"
#include "AlgLogger.h"
#include "CurveFit.h"
#include "CurveModelFactory.h"
#include "StandardsRefusal.h"
#include "Utils.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// Starting value for the search of the lowest positive concentration. It remains in place when the
// list holds only zeros or negative values, and the blank then becomes min(0.001, 1000) = 0.001.
constexpr double NoPositiveConcentration = 100000.0;
// Id under which the trial fit of checkCompetitativeAssay is stored, and the prefix of its log
// line. Repeated checks reuse the same id, so it must not be given to a real standard curve.
const QString CheckCurveId = QStringLiteral("checkCompetitativeAssay_18");

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// A failure line; without a log the fallback text (when there is one) goes to standard error.
void logFailure(const QString& text, const char* fallback = nullptr)
{
    if (AlgLogger* logger = AlgLogger::instance())
        logger->log(text, AlgLogger::Fatal);
    else if (fallback)
        std::fputs(fallback, stderr);
}

// First and last entries for the diagnostic line; an empty list shows as not a number.
double firstOf(const QList<double>& list)
{
    return list.isEmpty() ? std::numeric_limits<double>::quiet_NaN() : list.first();
}
double lastOf(const QList<double>& list)
{
    return list.isEmpty() ? std::numeric_limits<double>::quiet_NaN() : list.last();
}
// The cast prints the numeric value of the flag, whichever flag type the list holds.
template <typename T> QString flagText(const QList<T>& list, bool last)
{
    if (list.isEmpty())
        return QStringLiteral("none");
    return QString::number(int(last ? list.last() : list.first()));
}

} // namespace

// Sorts the points by ascending concentration and carries each response along with its
// concentration. Results are appended, so the output lists must arrive empty. Concentrations {10,
// 0, 1} give the order {1, 2, 0} and come out as {0, 1, 10}.
void QuantitativeAnalysis::sortConsResps(const QList<double>& concentrations, const QList<double>& responses,
    QList<double>& sortedConcentrations, QList<double>& sortedResponses)
{
    const std::vector<size_t> order
        = argsortAscending(std::vector<double>(concentrations.cbegin(), concentrations.cend()));
    sortedConcentrations.reserve(sortedConcentrations.size() + qsizetype(order.size()));
    sortedResponses.reserve(sortedResponses.size() + qsizetype(order.size()));
    for (size_t i : order) {
        sortedConcentrations.append(concentrations[qsizetype(i)]);
        // A concentration without a response gets not-a-number instead of an out-of-range read,
        // which keeps both output lists equally long.
        sortedResponses.append(responses.value(qsizetype(i), std::numeric_limits<double>::quiet_NaN()));
    }
}

// Prepares competitive standards for the fit: points in ascending order, replicate counts in the
// matching order, the lowest positive concentration, and blanks lifted off zero. The three output
// lists are only added to, so they must be empty on entry. The return value is 0 on all paths;
// results travel through the references.
int QuantitativeAnalysis::DetectFirstNonBlankConc(const QList<double>& responses,
    const QList<double>& concentrations, const QList<unsigned char>& reps, QList<double>& orderedResponses,
    QList<double>& orderedConcentrations, QList<unsigned char>& countsOut, double& firstNonblankConc)
{
    sortConsResps(concentrations, responses, orderedConcentrations, orderedResponses);
    // The groups arrive from the highest concentration down, so reversed they follow the sorted points.
    for (unsigned char count : reps)
        countsOut.prepend(count);

    // Zero, negative and not-a-number entries fail the test below, so only true standards can
    // lower this value.
    firstNonblankConc = NoPositiveConcentration;
    for (double c : concentrations)
        if (c > 0.0 && c < firstNonblankConc)
            firstNonblankConc = c;

    // A blank at 0 is moved just below the lowest standard, where logarithmic axes can show it.
    const double blank = std::min(0.001, firstNonblankConc / 100.0);
    // Only an exact 0 counts as a blank; negative values stay as they are. With a lowest standard
    // of 0.5 the blank becomes 0.001, with 0.02 it becomes 0.0002. Both lie below the lowest
    // standard, so the ascending order survives.
    for (double& c : orderedConcentrations)
        if (c == 0.0)
            c = blank;
    return 0;
}

// Fits a falling curve to one response list and stores it under scID. Returns 0 on success, -2 for
// a curve type without a competitive model and -1 for other failures, with the cause in
// m_lastFitFailure. The curve and m_summary are replaced only on success, but the output arguments
// may already be partly filled when a later step fails. The replicate counts must be listed from
// the highest concentration down.
int QuantitativeAnalysis::fitStandardCurveCIA(QString scID, const QList<double>& yResps, QList<double> xCs,
    QList<unsigned char> reps, SCTypes type, int curvePointCount, QList<double>& fittedConcentrations,
    QList<QPointF>& curvePoints, double& rSquared, double& lloq, double& slope, double& lod,
    QList<double>& groupCVs, QList<double>& groupRecoveries)
{
    fittedConcentrations.clear();

    QList<double> responses, concentrations;
    QList<unsigned char> counts;
    double firstNonblankConc = NoPositiveConcentration;
    DetectFirstNonBlankConc(yResps, xCs, reps, responses, concentrations, counts, firstNonblankConc);

    int maxIters = 2000;
    double tol = 1e-5;
    bool lloqDirection = true;
    if (const AlgConfig* config = AlgConfig::instance()) {
        // The configuration can only make the fit stricter than the defaults: 500 iterations are
        // raised to 2000 while 5000 are kept, and a tolerance of 1e-3 is cut to 1e-5 while 1e-7 is
        // kept.
        maxIters = std::max(config->CurveFittingMaxIters, 2000);
        tol = std::min(config->CurveFittingMaxTol, 1e-5);
        lloqDirection = config->LLOQCalculationDir;
    }

    const QString typeText = QString::number(int(type));
    const QString forId = QStringLiteral(" for scID=") + scID;
    // Failures up to the goodness of fit return this zero, because the computed slope is copied
    // out only after that step.
    slope = 0.0;
    const CurveTypeTraits& traits = curveTypeTraits(type);
    // The pointer stays null for types that are not marked for competitive fitting, so they end in
    // the same branch as a type for which the factory returns nothing.
    std::unique_ptr<CurveFit> curve;
    if (traits.isFittedBy(CompetitiveFit))
        curve = createCurveModel(type);
    if (!curve) {
        logFailure(
            QStringLiteral("fitStandardCurveCIA: Not supported standard curve type ") + typeText + forId);
        m_lastFitFailure = FitFailureCurveType;
        return -2;
    }
    // An empty text means the standards are accepted. The caller's own concentrations are passed
    // here, in which a blank is still 0 and not yet the lifted value. m_lastFitFailure goes along
    // because this branch sets no cause itself.
    const QString refusal = standardsRefusal(xCs, responses, counts, type, m_lastFitFailure);
    if (!refusal.isEmpty()) {
        logFailure(QStringLiteral("fitStandardCurveCIA: ") + refusal + forId);
        return -1;
    }
    // Every failure from here on is the model's.
    m_lastFitFailure = FitFailureModel;

    // The divisor tightens or loosens the tolerance for each curve type. Setup has to be complete,
    // with limits, parameters and standards in place, before FitLogisticCurves runs.
    if (curve->init(traits.weightingPower, type, maxIters, tol / traits.toleranceDivisor) != 0) {
        logFailure(QStringLiteral("fitStandardCurveCIA: Fail to initialize curve fitting instance") + forId);
        return -1;
    }
    curve->setParams(m_params);
    // A competitive curve has one response list; it takes all three response places.
    curve->setStandardsData(responses, responses, responses, concentrations, counts);

    // The three zeros stand where fitStandardCurve passes the results of its DE and EP blending; a
    // competitive assay has no such blend.
    if (curve->FitLogisticCurves(responses, concentrations, 0.0, 0.0, 0.0) != 0) {
        logFailure(
            QStringLiteral("fitStandardCurveCIA: Fail to fit the model for scType ") + typeText + forId);
        return -1;
    }
    // Reads the standards back off their own curve. The goodness of fit below compares these
    // values with the nominal concentrations, so this step must come first.
    if (curve->ConcentrationByFittedCurveCIA(responses, fittedConcentrations) != 0) {
        logFailure(
            QStringLiteral("fitStandardCurveCIA: Fail to compute model fitted concentration for scType ")
            + typeText + forId);
        return -1;
    }

    // Kept apart from the slope argument until the statistics have succeeded.
    double slopeDEs = 0.0;
    if (curve->CalculatePlateLoDSlopeCIA(responses, concentrations, counts, firstNonblankConc, lod, slopeDEs)
        != 0) {
        logFailure(QStringLiteral("Fail to compute LOD and slopeDEs of fit for LC fitted model: ") + typeText
                + forId,
            "Fail to compute LOD and slopeDEs of fit for LC fitted model.\n");
        return -1;
    }
    if (curve->CalculateStdGoFCIA(responses, concentrations, fittedConcentrations, counts, lloqDirection,
            firstNonblankConc, rSquared, lloq, groupCVs, groupRecoveries)
        != 0) {
        logFailure(QStringLiteral("Fail to compute goodness of fit for LC fitted model: ") + typeText + forId,
            "Fail to compute goodness of fit for LC fitted model.\n");
        return -1;
    }

    AlgLogger::write(AlgLogger::Info,
        QStringLiteral("fitStandardCurveCIA:: Stat for fitted scType: ") + typeText + forId
            + QStringLiteral(" RSquared=") + num(rSquared) + QStringLiteral(" LLOQ=") + num(lloq)
            + QStringLiteral(" LOD=") + num(lod) + QStringLiteral(" slopeDEs=") + num(slopeDEs)
            + QStringLiteral(" slopeCurve=") + num(slope));
    // The caller receives the slope from CalculatePlateLoDSlopeCIA. The slope of the fitted model
    // itself is found in m_summary.slope, and checkCompetitativeAssay tests both.
    slope = slopeDEs;

    // The grid runs from the lowest non-blank standard (the blank lies below half of it) to the highest.
    const double blankCeiling = std::min(firstNonblankConc / 2.0, 0.001);
    qsizetype lowIndex = 0;
    // The negated comparison also skips not-a-number entries. With a lowest standard of 0.5 the
    // limit is 0.001, equal to the lifted blank, so the blank is passed over and the grid starts
    // from 0.5.
    while (lowIndex < concentrations.size() && !(concentrations[lowIndex] > blankCeiling))
        ++lowIndex;
    // Reached when only blanks were given, since they all sit at 0.001 and none exceeds the limit.
    // A grid also needs two ends, hence the minimum of two points.
    if (lowIndex == concentrations.size() || curvePointCount < 2) {
        logFailure(QStringLiteral("Fail to create standard curve with interpolation of points: ") + typeText
            + forId);
        return -1;
    }
    const double lo = concentrations[lowIndex];
    const double hi = concentrations.last();
    QList<double> xs(curvePointCount);
    // A straight line is drawn on an even grid reaching 15% past the highest standard, for example
    // to 115 for 100. Other forms get a logarithmic grid widened to whole decades: standards from
    // 0.5 to 300 give exponents -1 to 3, that is 0.1 to 1000.
    if (traits.form == CurveForm::Line)
        Utils().linspace(lo, 1.15 * hi, curvePointCount, xs);
    else
        Utils().logspace(std::floor(std::log10(lo)), std::ceil(std::log10(hi)), curvePointCount, xs);
    // Starts the drawn curve a quarter lower, for example at 0.075 instead of 0.1.
    xs[0] *= 0.75;
    curvePoints.resize(curvePointCount);
    // Only x is set here; EvaluateCurvePoints works from these positions.
    for (int i = 0; i < curvePointCount; ++i)
        curvePoints[i].setX(xs[i]);
    if (curve->EvaluateCurvePoints(curvePoints) != 0) {
        logFailure(QStringLiteral("Fail to create standard curve with interpolation of points: ") + typeText
            + forId);
        return -1;
    }

    // The summary must be read before the move, which leaves the local pointer null.
    curve->GetCurveSummary(m_summary);
    storeCurve(scID, std::move(curve));
    m_lastFitFailure = FitFailureNone;
    return 0;
}

// Decides whether the standards fall by running a complete competitive fit and looking at the sign
// of two slopes. A failed fit answers false. The trial is not free of side effects: it updates
// m_lastFitFailure, and on success it also replaces m_summary and the curve stored under
// CheckCurveId.
bool QuantitativeAnalysis::checkCompetitativeAssay(
    const QList<double>& responses, QList<double> concentrations, QList<unsigned char> reps)
{
    QList<double> fitted, cvs, recoveries;
    QList<QPointF> points;
    double rSquared = 0.0, lloq = 0.0, slopeDEs = 0.0, lod = 0.0;
    // The result must be part of the decision, since m_summary is refreshed only by a successful
    // fit and would otherwise describe an earlier curve. The drawn points, CVs and recoveries are
    // discarded.
    const int result = fitStandardCurveCIA(CheckCurveId, responses, concentrations, reps,
        SCCIARobustLogistic4PL, 50, fitted, points, rSquared, lloq, slopeDEs, lod, cvs, recoveries);
    // Not "< 0", so that a slope that is not a number counts as falling.
    const bool competitive = result == 0 && !(m_summary.slope >= 0.0) && !(slopeDEs >= 0.0);

    AlgLogger::write(AlgLogger::Info,
        CheckCurveId + QStringLiteral(": rsq=") + num(rSquared) + QStringLiteral(",lloq=") + num(lloq)
            + QStringLiteral(",slopeDEs=") + num(slopeDEs) + QStringLiteral(",lod=") + num(lod)
            + QStringLiteral(", top=") + num(m_summary.top) + QStringLiteral(", bot=") + num(m_summary.bottom)
            + QStringLiteral(", hillSlope=") + num(m_summary.slope) + QStringLiteral(", ic50=")
            + num(m_summary.EC50) + QStringLiteral(", res=") + QString::number(result)
            + QStringLiteral(", bCIAssay=") + QString::number(competitive ? 1 : 0));
    return competitive;
}

// Reads sample concentrations off a curve that an earlier fit stored under scID. Returns -2 when
// there is no such curve and -1 when the curve cannot do the calculation.
int QuantitativeAnalysis::estimateConcentrationCIA(QString scID, const QList<double>& yResps,
    const QList<double>& expectedConcentrations, double significance, QList<double>& concentrations,
    QList<std::pair<double, double>>& concentrationRanges, QList<FittedConcFlag>& fittedConcFlags,
    QList<BackCalcFlag>& backCalcFlags)
{
    CurveFit* curve = storedCurve(scID);
    if (!curve) {
        logFailure(
            QStringLiteral("estimateConcentrationCIA: No standard curve object associated with ID for scID=")
                + scID,
            "No standard curve object associated with ID:.\n");
        return -2;
    }
    // Makes m_summary describe the curve in use, which need not be the one fitted last. This
    // happens even if the calculation below fails.
    curve->GetCurveSummary(m_summary);

    if (curve->ConcentrationByFittedCurveCIA(yResps, expectedConcentrations, significance, concentrations,
            concentrationRanges, fittedConcFlags, backCalcFlags)
        != 0) {
        logFailure(
            QStringLiteral("estimateConcentrationCIA: Fail to compute LC fitted concentration for scID=")
                + scID,
            "Fail to compute LC fitted concentration.\n");
        return -1;
    }

    // The parameters serve the log line alone, so without a logger they are not fetched.
    if (AlgLogger* logger = AlgLogger::instance()) {
        double top = 0.0, bottom = 0.0, ec50 = 0.0, hill = 0.0, asymmetry = 0.0;
        curve->GetModelParameters(&top, &bottom, &ec50, &hill, &asymmetry);
        logger->log(QStringLiteral("estimateConcentration for scID=") + scID + QStringLiteral(" top=")
                + num(top) + QStringLiteral(" bot=") + num(bottom) + QStringLiteral(" ic50=") + num(ec50)
                + QStringLiteral(" slope=") + num(hill) + QStringLiteral(" asy=") + num(asymmetry)
                + QStringLiteral("\n expectConcs0=") + num(firstOf(expectedConcentrations))
                + QStringLiteral(" expectConcsN=") + num(lastOf(expectedConcentrations))
                + QStringLiteral(" resp0=") + num(firstOf(yResps)) + QStringLiteral(" respN=")
                + num(lastOf(yResps)) + QStringLiteral(" bcConc0=") + num(firstOf(concentrations))
                + QStringLiteral(" bcConcN=") + num(lastOf(concentrations)) + QStringLiteral(" FCFlags0=")
                + flagText(fittedConcFlags, false) + QStringLiteral(" FCFlagsN=")
                + flagText(fittedConcFlags, true) + QStringLiteral(" BCFlags0=")
                + flagText(backCalcFlags, false) + QStringLiteral(" BCFlagsN=")
                + flagText(backCalcFlags, true),
            AlgLogger::Info);
    }
    return 0;
}
