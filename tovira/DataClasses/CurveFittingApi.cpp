/*
 * Fits standard curves through the engine and turns well responses into concentrations, recoveries
 * and replicate statistics. A successful fit hands back a curve id, and later calls pass that id
 * to estimateConcentration(), on which the mean, SD, CV and recovery of concentrations rest. The
 * set of competitive ids filled by a fit decides which engine call an estimate uses. One
 * process-wide mutex guards the engine, the algorithm parameters and the remembered estimates.
 * Methods that lock it never call one another while holding it, because it is not recursive.
 */
#include "CurveFittingApi.h"

#include "CInstrumentConfigurationFile.h"
#include "CUserConfigurationFile.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

QAtomicInt CurveFittingApi::curveIdCounter { 100 };

namespace {

// One operation at a time in library Corvant, across all bridges and threads.
QMutex& engineMutex()
{
    // A function-local static is built on first use, even when several threads arrive at once, so
    // no bridge can meet an unbuilt mutex.
    static QMutex mutex;
    return mutex;
}

constexpr int curvePointCount = 50;
constexpr double significance = 0.05;

bool isUnknownWell(const CWellData& well)
{
    return well.group().type() == CGroupData::Unknown;
}

double meanOf(const QList<double>& values)
{
    // An empty list, as when every well is excluded, gives 0 instead of 0 / 0. The CV methods then
    // see a mean that is not above zero and skip their division.
    if (values.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

// The result can be shorter than the list of wells, or empty, so its indices do not match those of
// the wells.
QList<double> responsesOf(const QList<CWellData>& wells, int analyteId)
{
    QList<double> responses;
    responses.reserve(wells.size());
    for (const CWellData& well : wells) {
        if (!well.isOutlier(analyteId))
            responses.append(well.response(analyteId));
    }
    return responses;
}

// Every curve type the engine knows, with the option it reports as: that of the type it is a form of.
QMap<int, int> typeToFitOption()
{
    QMap<int, int> map;
    const QList<CCurveFit::FitOption> options = CCurveFit::fitOptions();
    for (const CurveTypeTraits& row : curveTypeTable) {
        for (CCurveFit::FitOption option : options) {
            // If several options shared an engine type, the last would win, since insert()
            // replaces. A type without a matching option stays out of the map, and fitOptionFor()
            // then falls back to FourPL.
            if (CCurveFit::engineType(option) == row.baseType)
                map.insert(row.type, option);
        }
    }
    return map;
}

// Call it under the same lock as the failed fit, before another fit can replace the engine's last
// failure.
CurveFitFailure failureOf(FitFailure engineFailure)
{
    switch (engineFailure) {
    case FitFailureNoConcentration:
        return CurveFitFailure::NoConcentration;
    case FitFailureOneConcentration:
        return CurveFitFailure::OneConcentration;
    case FitFailureZeroWeighting:
        return CurveFitFailure::ZeroWeighting;
    case FitFailureCurveType:
        return CurveFitFailure::CurveType;
    default:
        // The bridge hands the engine consistent lists; whatever else failed, the model did.
        return CurveFitFailure::Model;
    }
}

} // namespace

CurveFittingApi::CurveFittingApi(QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration,
    QSharedPointer<CUserConfigurationFile> userConfiguration)
    : m_instrumentConfiguration(std::move(instrumentConfiguration))
    , m_userConfiguration(std::move(userConfiguration))
    , m_scTypeToFitOption(typeToFitOption())
{
    m_algorithmParams.reserved = 0;
    m_algorithmParams.mddCoeff = 2.5;
    m_algorithmParams.lodCoeff = 2.5;
    m_algorithmParams.recoveryTolerance = 20;
    m_algorithmParams.cvLimit = 20;

    // A configuration passed in is used as it is; only one created here is loaded here.
    if (!m_instrumentConfiguration) {
        m_instrumentConfiguration = QSharedPointer<CInstrumentConfigurationFile>::create();
        m_instrumentConfiguration->loadSettings();
    }
    if (!m_userConfiguration) {
        m_userConfiguration = QSharedPointer<CUserConfigurationFile>::create();
        m_userConfiguration->loadSettings();
    }
    m_algorithmParams.mddCoeff = m_userConfiguration->mddCoeff();
    m_algorithmParams.lodCoeff = m_userConfiguration->loDCoeff();
    m_algorithmParams.recoveryTolerance = m_userConfiguration->defaultLLoQRecoveryBias();
    m_algorithmParams.cvLimit = m_userConfiguration->defaultLLoQCVLimit();

    const QString path = m_instrumentConfiguration->algorithmConfigFileLocation();
    {
        // The parameters are filled in before this point because initialize() receives their
        // address. The lock covers the engine's construction as well as its initialization.
        QMutexLocker lock(&engineMutex());
        m_engine = std::make_unique<QuantitativeAnalysis>();
        m_initialized
            = m_engine->initialize(path, &m_algorithmParams, m_userConfiguration->enableNimbroLogFile());
    }
    qDebug().noquote() << QStringLiteral("CSignalProcessing::CSignalProcessing - initiated   ")
            + (m_initialized ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", ")
            + path;
}

CurveFittingApi::~CurveFittingApi()
{
    m_competitiveCurveIds.clear();
    m_scTypeToFitOption.clear();
    m_userConfiguration.reset();
    m_instrumentConfiguration.reset();
    // The stored curves are freed by the engine's destructor, which touches the library too.
    QMutexLocker lock(&engineMutex());
    // Reset explicitly while the lock is held: left to the member's own destruction, the engine
    // would go after the body has ended and the lock was released.
    m_engine.reset();
}

void CurveFittingApi::setLLoQLimits(int recoveryBias, int cvLimit)
{
    QMutexLocker lock(&engineMutex());
    // Remembered answers were given under the old limits, and their keys do not contain the
    // limits. They are dropped under the same lock, so no estimate can slip in between the
    // clearing and the change.
    m_estimates.clear();
    m_algorithmParams.recoveryTolerance = recoveryBias;
    m_algorithmParams.cvLimit = cvLimit;
}

void CurveFittingApi::setMddCoeff(double coefficient)
{
    QMutexLocker lock(&engineMutex());
    // Cleared for the same reason as in setLLoQLimits(): the key does not tell one coefficient
    // from another.
    m_estimates.clear();
    m_algorithmParams.mddCoeff = coefficient;
}

void CurveFittingApi::setLoDCoeff(double coefficient)
{
    QMutexLocker lock(&engineMutex());
    m_estimates.clear();
    m_algorithmParams.lodCoeff = coefficient;
}

QuantitativeAnalysisParams CurveFittingApi::algorithmParams() const
{
    // The copy is taken under the lock, so a caller never sees one limit changed and the other not
    // yet.
    QMutexLocker lock(&engineMutex());
    return m_algorithmParams;
}

QString CurveFittingApi::nextCurveId()
{
    // The atomic add returns the value before the increment, so the first id is "100" and two
    // threads cannot draw the same one. Failed fits and trial fits use up ids too, which leaves
    // gaps.
    return QString::number(curveIdCounter.fetchAndAddOrdered(1));
}

// Compares the mean response of the first replicate group with that of the last; the groups
// between are not looked at. The answer therefore depends on the order of the points. Responses
// 10, 12, 50, 90, 94 with counts 2, 1, 2 give means 11 and 92, so the result is true. Equal means
// give false.
bool CurveFittingApi::isCompetitiveAssay(
    const QList<double>& responses, const QList<unsigned char>& replicateCounts)
{
    if (replicateCounts.isEmpty() || responses.isEmpty())
        return false;
    const qsizetype first = replicateCounts.first();
    const qsizetype last = replicateCounts.last();
    // Keeps both loops inside the list and both divisions away from zero.
    if (responses.size() < first || responses.size() < last || first == 0 || last == 0)
        return false;
    double firstSum = 0.0;
    for (qsizetype i = 0; i < first; ++i)
        firstSum += responses.at(i);
    double lastSum = 0.0;
    for (qsizetype i = responses.size() - last; i < responses.size(); ++i)
        lastSum += responses.at(i);
    return firstSum / double(first) < lastSum / double(last);
}

SCTypes CurveFittingApi::scTypeFor(const CCurveFit::FitOption& fitOption, bool competitive) const
{
    const SCTypes type = CCurveFit::engineType(fitOption);
    return competitive ? competitiveCurveType(type) : type;
}

CCurveFit::FitOption CurveFittingApi::fitOptionFor(SCTypes type) const
{
    // The stored options are plain ints, hence the cast back to the enum.
    return CCurveFit::FitOption(m_scTypeToFitOption.value(type, CCurveFit::FourPL));
}

// Responses, concentrations and pointWells run in parallel, one entry per point, while
// replicateCounts has one entry per level. Each check that fails sets the reason and returns
// before any result is copied out.
void CurveFittingApi::fitStandardCurve(const QList<double>& responses, const QList<double>& concentrations,
    const QList<unsigned char>& replicateCounts, const CCurveFit::FitOption& fitOption,
    const QList<CWellLocation>& pointWells, QString& curveId, double& lloq, double& rSquared, double& slope,
    double& lod, double& mdd, QList<double>& parameters, QList<QPointF>& curvePoints,
    QList<QPointF>& plottedPoints, QList<CWellLocation>& plottedWells, bool& competitive,
    CurveFitFailure* failure)
{
    CurveFitFailure ignored = CurveFitFailure::None;
    // Binds to a local when the caller passed no pointer, so the code below can set the reason
    // without testing for null.
    CurveFitFailure& why = failure ? *failure : ignored;
    why = CurveFitFailure::None;
    // Decided before the checks because the engine type, and with it the spline test, depends on
    // it.
    competitive = isCompetitiveAssay(responses, replicateCounts);
    const SCTypes type = scTypeFor(fitOption, competitive);

    // Counts levels, not points: twelve points in five levels are still too few. An empty list
    // ends here too for a spline, which is why NoPoints is told apart.
    if (curveTypeTraits(type).form == CurveForm::Spline && replicateCounts.size() < 6) {
        why = responses.isEmpty() ? CurveFitFailure::NoPoints : CurveFitFailure::TooFewSplineLevels;
        return;
    }
    // none_of is true for an empty list, so that case is separated again. A NaN response does not
    // count as positive.
    if (std::none_of(responses.cbegin(), responses.cend(), [](double r) { return r > 0.0; })) {
        why = responses.isEmpty() ? CurveFitFailure::NoPoints : CurveFitFailure::NoPositiveResponse;
        return;
    }
    // No model is determined by a single point; the engine would store a curve without meaning.
    if (responses.size() < 2 || concentrations.size() != responses.size()) {
        qWarning().noquote() << QStringLiteral(
                                    "Standard curve not fitted: it needs at least two points, has ")
                + QString::number(responses.size());
        why = CurveFitFailure::OnePoint;
        return;
    }

    // Drawn after the checks, so a skipped fit uses no id. From here on the results gather in
    // locals, which keeps the caller's values untouched if the fit or the reading of the knots
    // fails.
    const QString id = nextCurveId();
    QList<QPointF> points;
    double fitRSquared = 0.0, fitLloq = -1.0, fitSlope = -1.0, fitLod = -1.0, fitMdd = -1.0;
    QList<double> fitParameters;
    {
        // Held until the failure reason, the summary and the knots have been read, since all of
        // them are engine state that another fit could overwrite.
        QMutexLocker lock(&engineMutex());
        int status = 0;
        if (competitive) {
            QList<double> fitted, cvs, recoveries;
            status = m_engine->fitStandardCurveCIA(id, responses, concentrations, replicateCounts, type,
                curvePointCount, fitted, points, fitRSquared, fitLloq, fitSlope, fitLod, cvs, recoveries);
        } else {
            QList<double> sortedDEs, sortedEPs, sortedCs, blended, fittedCs, cvs, recoveries;
            // This call takes two response lists where the competitive one takes a single list;
            // both get the same responses here. The lists of sorted and fitted values are required
            // outputs that are not used further.
            status = m_engine->fitStandardCurve(id, responses, responses, concentrations, replicateCounts,
                type, curvePointCount, sortedDEs, sortedEPs, sortedCs, blended, fittedCs, points, fitRSquared,
                fitLloq, fitSlope, fitLod, cvs, recoveries);
        }
        // The engine's summary then still describes the curve fitted before: a failed curve keeps
        // no id, no parameters and no points rather than another curve's results.
        if (status != 0) {
            why = failureOf(m_engine->lastFitFailure());
            qWarning().noquote() << QStringLiteral("Standard curve fit failed with status ")
                    + QString::number(status) + QStringLiteral(" for curve type ")
                    + QString::number(int(type));
            return;
        }
        // A reference into the engine, valid for this curve only while the lock is held, so the
        // values needed later are copied out within this block.
        const CurveSummary& summary = m_engine->m_summary;
        fitMdd = summary.MDC;
        const CCurveFit::EquationForm form = CCurveFit::equationForm(fitOption);
        if (form == CCurveFit::EquationForm::SplineKnots) {
            int segments = 0;
            QList<QList<double>> knots;
            // The three lists of knots are indexed below, so fewer than three counts as a failure.
            // The id is then neither handed back nor recorded as competitive.
            if (m_engine->getFittedCurveParameters(id, segments, knots) != 0 || segments < 0
                || knots.size() < 3) {
                qWarning().noquote() << QStringLiteral("No spline knots for fitted curve ") + id;
                why = CurveFitFailure::Model;
                return;
            }
            // Layout for a spline: the segment count, then three runs of segments + 1 values. Five
            // segments give 1 + 3 * 6 = 19 parameters. A run that is too short is filled with 0,
            // which keeps the later runs at their positions.
            fitParameters.append(double(segments));
            for (int list = 0; list < 3; ++list) {
                for (int j = 0; j <= segments; ++j)
                    fitParameters.append(knots.at(list).value(j, 0.0));
            }
        } else {
            // The list carries no names, so position alone tells the parameters apart. The
            // asymmetry comes last, which leaves the first four positions the same with or without
            // it.
            fitParameters << summary.bottom << summary.slope << summary.EC50 << summary.top;
            if (form == CCurveFit::EquationForm::FiveParameterLogistic)
                fitParameters << summary.asymmetry;
        }
        // Recorded under the lock because estimateConcentration() reads the set under it. An id
        // missing from the set is treated as not competitive.
        if (competitive)
            m_competitiveCurveIds.insert(id);
    }

    curveId = id;
    lloq = fitLloq;
    rSquared = fitRSquared;
    slope = fitSlope;
    lod = fitLod;
    mdd = fitMdd;
    parameters = fitParameters;
    // A point with a NaN coordinate has no place on a plot, so it is left out of the drawn curve.
    points.removeIf([](const QPointF& p) { return std::isnan(p.x()) || std::isnan(p.y()); });
    curvePoints = points;
    // The length check above makes responses.at(i) valid for each i. Points at zero or below in
    // either value took part in the fit but are not plotted. Both lists are appended to together,
    // so they stay parallel if the caller passes them in empty.
    for (qsizetype i = 0; i < concentrations.size(); ++i) {
        if (concentrations.at(i) > 0.0 && responses.at(i) > 0.0) {
            plottedPoints.append(QPointF(concentrations.at(i), responses.at(i)));
            // A missing entry in pointWells gives a default location, which is not valid, rather
            // than an out-of-range access.
            plottedWells.append(pointWells.value(i));
        }
    }
}

void CurveFittingApi::autoFitStandardCurve(const QList<double>& responses,
    const QList<double>& concentrations, const QList<unsigned char>& replicateCounts,
    CCurveFit::FitOption& fitOption, QList<int>& outliers)
{
    // The id serves only this engine call and is not returned. The caller gets the chosen option
    // and the outliers, and needs fitStandardCurve() for a curve it can estimate from.
    const QString id = nextCurveId();
    // Given a starting value so that fitOptionFor() has a defined type to look up even if the
    // engine leaves it unset.
    SCTypes chosen = SCUni4PL;
    QList<QPointF> points;
    QList<int> found;
    double rSquared = 0.0, lloq = -1.0, slope = -1.0, lod = -1.0;
    {
        QMutexLocker lock(&engineMutex());
        m_engine->autoFitStandardCurve(id, responses, concentrations, replicateCounts, curvePointCount,
            chosen, points, found, rSquared, lloq, slope, lod);
    }
    fitOption = fitOptionFor(chosen);
    outliers = found;
}

// Like autoFitStandardCurve(), but it reports no outliers and returns the option instead of
// writing it to an argument.
CCurveFit::FitOption CurveFittingApi::bestCurveFit(const QList<double>& responses,
    const QList<double>& concentrations, const QList<unsigned char>& replicateCounts)
{
    const QString id = nextCurveId();
    SCTypes chosen = SCUni4PL;
    QList<QPointF> points;
    double rSquared = 0.0, lloq = -1.0, slope = -1.0, lod = -1.0;
    {
        QMutexLocker lock(&engineMutex());
        m_engine->bestCurveFit(id, responses, concentrations, replicateCounts, curvePointCount, chosen,
            points, rSquared, lloq, slope, lod);
    }
    return fitOptionFor(chosen);
}

QList<int> CurveFittingApi::identifyCurveOutliers(const QList<double>& responses,
    const QList<double>& concentrations, const QList<unsigned char>& replicateCounts,
    const CCurveFit::FitOption& fitOption, bool competitive)
{
    QList<int> outliers;
    // The competitive flag comes from the caller and is not worked out from the responses; pass
    // the one that fitStandardCurve() reported for the same points.
    const SCTypes type = scTypeFor(fitOption, competitive);
    QMutexLocker lock(&engineMutex());
    m_engine->identifyCurveOutliers(responses, concentrations, replicateCounts, type, outliers);
    return outliers;
}

// Both ids must come from fits of this bridge, since each bridge owns its own engine. An engine
// status of 0 becomes true.
bool CurveFittingApi::assessCurvesSimilarity(const QString& referenceCurveId, const QString& testCurveId,
    double& relativePotency, SuitabilityTesting& result)
{
    QMutexLocker lock(&engineMutex());
    return m_engine->assessCurvesSimilarity(referenceCurveId, testCurveId, relativePotency, result) == 0;
}

size_t qHash(const CurveFittingApi::EstimateKey& key, size_t seed)
{
    // Hashes the same three fields that the key's equality compares; a field added to one must be
    // added to the other.
    return qHashMulti(seed, key.curveId, key.response, key.expected);
}

ConcentrationResult CurveFittingApi::estimateConcentration(
    const CWellData& well, const QString& curveId, int analyteId, bool isUnknownSample)
{
    ConcentrationResult result;
    const bool isStandard = well.group().type() == CGroupData::Standard;
    const QList<double> responses { well.response(analyteId) };
    // Wells other than standards pass -1 as their expected concentration, so those with the same
    // response on the same curve share one remembered answer.
    const QList<double> expected { isStandard ? well.expectedConcentration(analyteId) : -1.0 };

    double concentration = 0.0;
    // Without a curve the concentration stays 0, which the validity test below turns into an
    // invalid result.
    if (!curveId.isEmpty()) {
        // One lock spans the lookup, the engine call and the insert. Otherwise a setter could
        // clear the answers in between, and one computed under the old parameters would be stored
        // after it.
        QMutexLocker lock(&engineMutex());
        const EstimateKey key { curveId, responses.first(), expected.first() };
        const auto remembered = m_estimates.constFind(key);
        if (remembered != m_estimates.cend()) {
            concentration = remembered->concentration;
            result.fittedFlags = remembered->fittedFlags;
            result.backCalcFlags = remembered->backCalcFlags;
        } else {
            QList<double> concentrations;
            QList<std::pair<double, double>> intervals;
            if (m_competitiveCurveIds.contains(curveId)) {
                m_engine->estimateConcentrationCIA(curveId, responses, expected, significance, concentrations,
                    intervals, result.fittedFlags, result.backCalcFlags);
            } else {
                QList<double> blended;
                m_engine->estimateConcentration(curveId, responses, responses, expected, significance,
                    blended, concentrations, intervals, result.fittedFlags, result.backCalcFlags);
            }
            // An engine call that yields no concentration counts as 0 and so ends up invalid.
            concentration = concentrations.value(0, 0.0);
            // Empties the whole table instead of picking entries to drop. That costs only time, as
            // a forgotten answer is asked of the engine again.
            if (m_estimates.size() >= maxRememberedEstimates)
                m_estimates.clear();
            m_estimates.insert(key, { concentration, result.fittedFlags, result.backCalcFlags });
        }
    }

    // Dilution is applied after the lookup, so it need not be part of the key, and wells with
    // different dilutions can share an answer.
    result.value = isUnknownSample ? concentration * well.dilutionFactor(analyteId) : concentration;
    // The undiluted concentration is tested: 0.000005 at dilution 100 gives the value 0.0005 but
    // is invalid. The negated comparison catches NaN as well. A standard with an expected
    // concentration of 0 is invalid, and so is an estimate flagged below the LOD unless the user
    // configuration shows those. The value stays filled in, so callers must check valid.
    if (!(concentration > 1e-5))
        result.valid = false;
    else if (isStandard && well.expectedConcentration(analyteId) == 0.0)
        result.valid = false;
    else if (result.fittedFlags.contains(FitConcBelowLOD)
        && !(m_userConfiguration && m_userConfiguration->showResultsBelowLod()))
        result.valid = false;
    return result;
}

ConcentrationResult CurveFittingApi::recovery(const CWellData& well, const QString& curveId, int analyteId)
{
    const ConcentrationResult estimate = estimateConcentration(well, curveId, analyteId, isUnknownWell(well));
    ConcentrationResult result;
    const double expected = well.expectedConcentration(analyteId);
    // The ratio is a fraction, not a percentage: an estimate of 45 for an expected 50 gives 0.9.
    // Without a positive expected concentration nothing is divided and the result is invalid.
    if (expected > 0.0)
        result.value = estimate.value / expected;
    result.valid = estimate.valid && expected > 0.0;
    return result;
}

bool CurveFittingApi::estimatesOf(const QList<CWellData>& wells, const QString& curveId, int analyteId,
    QList<double>& values, ConcentrationResult* flagsInto)
{
    for (const CWellData& well : wells) {
        // Skipped before the estimate, so an excluded well cannot make its whole group invalid.
        if (well.isOutlier(analyteId))
            continue;
        const ConcentrationResult estimate
            = estimateConcentration(well, curveId, analyteId, isUnknownWell(well));
        // Values and flags of the wells before this one have already been appended, so a caller
        // that gets false must discard them.
        if (!estimate.valid)
            return false;
        if (flagsInto) {
            flagsInto->fittedFlags.append(estimate.fittedFlags);
            flagsInto->backCalcFlags.append(estimate.backCalcFlags);
        }
        values.append(estimate.value);
    }
    return true;
}

ConcentrationResult CurveFittingApi::meanConcentration(
    const QList<CWellData>& wells, const QString& curveId, int analyteId)
{
    ConcentrationResult result;
    QList<double> values;
    if (!estimatesOf(wells, curveId, analyteId, values, &result)) {
        // A fresh result is returned because the first one may already carry flags from wells
        // ahead of the invalid one.
        ConcentrationResult invalid;
        invalid.valid = false;
        return invalid;
    }
    result.value = meanOf(values);
    return result;
}

// Averages the ratios of the single wells rather than dividing the means. Estimates 12 and 18 for
// expected 10 and 20 give 1.2 and 0.9, so 1.05, whereas the means would give 1. One well without a
// valid estimate or a positive expected concentration makes the whole result invalid.
ConcentrationResult CurveFittingApi::meanRecovery(
    const QList<CWellData>& wells, const QString& curveId, int analyteId)
{
    ConcentrationResult result;
    QList<double> ratios;
    for (const CWellData& well : wells) {
        if (well.isOutlier(analyteId))
            continue;
        const ConcentrationResult estimate
            = estimateConcentration(well, curveId, analyteId, isUnknownWell(well));
        const double expected = well.expectedConcentration(analyteId);
        if (!estimate.valid || !(expected > 0.0)) {
            result.valid = false;
            return result;
        }
        ratios.append(estimate.value / expected);
    }
    result.value = meanOf(ratios);
    return result;
}

ConcentrationResult CurveFittingApi::concentrationSD(
    const QList<CWellData>& wells, const QString& curveId, int analyteId)
{
    return spreadOf(wells, curveId, analyteId, false);
}

ConcentrationResult CurveFittingApi::concentrationCV(
    const QList<CWellData>& wells, const QString& curveId, int analyteId)
{
    return spreadOf(wells, curveId, analyteId, true);
}

// Estimates 8, 10 and 12 have mean 10 and SD 2, so the result is 2, or 0.2 when relative. The
// engine's flags are not collected for either.
ConcentrationResult CurveFittingApi::spreadOf(
    const QList<CWellData>& wells, const QString& curveId, int analyteId, bool relative)
{
    ConcentrationResult result;
    QList<double> values;
    if (!estimatesOf(wells, curveId, analyteId, values, nullptr)) {
        result.valid = false;
        return result;
    }
    const double mean = meanOf(values);
    if (relative && !(mean > 0.0)) {
        result.valid = false;
        return result;
    }
    const double sd = standardDeviation(mean, values);
    result.value = relative ? sd / mean : sd;
    return result;
}

double CurveFittingApi::meanResponse(const QList<CWellData>& wells, int analyteId) const
{
    return meanOf(responsesOf(wells, analyteId));
}

double CurveFittingApi::responseSD(const QList<CWellData>& wells, int analyteId) const
{
    const QList<double> responses = responsesOf(wells, analyteId);
    return standardDeviation(meanOf(responses), responses);
}

double CurveFittingApi::responseCV(const QList<CWellData>& wells, int analyteId) const
{
    const QList<double> responses = responsesOf(wells, analyteId);
    const double mean = meanOf(responses);
    // A plain double cannot be marked invalid, so a mean that is not above zero gives 0 here,
    // unlike concentrationCV().
    return mean > 0.0 ? standardDeviation(mean, responses) / mean : 0.0;
}

// Sample standard deviation, dividing by n - 1. The mean must be that of the same values; callers
// pass it in because they have it already.
double CurveFittingApi::standardDeviation(double mean, const QList<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += (v - mean) * (v - mean);
    const double sd = std::sqrt(sum / double(values.size() - 1));
    // A single value leads to 0 / 0 above, so fewer than two values give 0, as does a NaN among
    // the values.
    return std::isnan(sd) || values.size() < 2 ? 0.0 : sd;
}
