/*
 * Fits a least-squares cubic spline to the standards and reads it in both directions.
 * FitCubicSpline derives a standard deviation for each well, then FitLeastSquaresCubicSpline
 * places the knots from the replicate counts in m_reps, lets DC2FIT solve for a value and a slope
 * at each knot, and stores them in the object. The evaluation, inversion and reporting methods
 * work from those stored knots alone, so a fit has to come first, and they check isFitted before
 * touching the lists. A fit also overwrites static data, in FitData and groupMeans, which is
 * shared by all curve objects.
 */
#include "CurveFitCubicSpline.h"

#include "AlgLogger.h"
#include "FitData.h"
#include "LogisticFitting.h"
#include "SplineLeastSquares.h"
#include "Utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Indexed by well, not by group: the weighting loop reads groupMeans[i] for well i.
QList<double> CurveFitCubicSpline::groupMeans;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Index of the first point of every replicate group (one past the last point at the end).
std::vector<qsizetype> groupStarts(const QList<unsigned char>& reps)
{
    // Counts 2, 3, 2 give starts 0, 2, 5, 7. The list has one entry more than there are groups, so
    // an empty count list still gives a single 0. A group with count 0 shares its start with the
    // group after it.
    std::vector<qsizetype> starts;
    starts.reserve(size_t(reps.size()) + 1);
    qsizetype first = 0;
    for (unsigned char count : reps) {
        starts.push_back(first);
        first += count;
    }
    starts.push_back(first);
    return starts;
}

} // namespace

CurveFitCubicSpline::~CurveFitCubicSpline() = default;

bool CurveFitCubicSpline::isFitted() const
{
    // A fresh object has no knots and fails the first test. The size tests also cover a first fit
    // whose knots were placed but whose solve failed, because values and slopes are stored only
    // after the solver succeeds. The readers index all three lists up to m_numKnots - 1 on the
    // strength of this check.
    return m_numKnots >= 2 && m_xKnots.size() == m_numKnots && m_yKnots.size() == m_numKnots
        && m_ypKnots.size() == m_numKnots;
}

int CurveFitCubicSpline::FitLogisticCurves(const QList<double>& responses,
    const QList<double>& concentrations, double mConc, double mRatio, double mDEP)
{
    return FitCubicSpline(responses, concentrations, mConc, mRatio, mDEP);
}

int CurveFitCubicSpline::FitCubicSpline(const QList<double>& responses, const QList<double>& concentrations,
    double mConc, double mRatio, double mDEP)
{
    this->mConc = mConc;
    this->mRatio = mRatio;
    this->mDEP = mDEP;
    // These are static, so they describe the latest call on any object, and they are set even when
    // the fit then fails.
    FitData::crossoverConc = mConc;
    FitData::responses = responses;
    FitData::concentrations = concentrations;

    // Has to run before the loop below, which falls back on the group mean for low wells.
    computeGroupMeans(responses, m_reps, groupMeans);
    const qsizetype n = responses.size();
    QList<double> sd(n);
    // The standard deviation is the square root of the response: 100 gives 10. Below 0.3 the root
    // would be tiny and the well would get an outsized weight, so the group mean steps in: a well
    // at 0.1 in a group with mean 4 gets 2. A NaN response also takes this branch, since its
    // comparison is false. A negative group mean gives NaN, which the fit later turns into 0.
    for (qsizetype i = 0; i < n; ++i)
        sd[i] = std::sqrt(responses[i] >= 0.3 ? responses[i] : groupMeans[i]);

    // Four knots need at least six standard groups; with fewer the call returns -1.
    const int rc = FitLeastSquaresCubicSpline(responses, concentrations, sd, 4);

    AlgLogger::write(AlgLogger::Info, [&] {
        QString text = QString::asprintf(
            "CurveFitCubicSpline::FitCubicSpline: numbreaks=%d, numStdGrps=%d", 4, int(m_reps.size()));
        // The last index both lists have. It is -1 when either is empty, and the sample values are
        // then left out.
        const qsizetype l = std::min(n, concentrations.size()) - 1;
        if (l >= 0)
            text += QString::asprintf("\nx[0]=%g y[0]=%g sd[0]=%g\nx[l]=%g y[l]=%g sd[l]=%g",
                concentrations[0], responses[0], sd[0], concentrations[l], responses[l], sd[l]);
        return text;
    });
    // Every failure becomes -1 for the caller; the solver's own error number survives only in the
    // log.
    if (rc != 0) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("CurveFitCubicSpline::FitCubicSpline errors out =: %1").arg(rc));
        return -1;
    }
    return 0;
}

int CurveFitCubicSpline::FitLeastSquaresCubicSpline(
    const QList<double>& responses, const QList<double>& concentrations, QList<double> sd, int numKnots)
{
    const int groups = int(m_reps.size());
    // The shortest list sets the number of points, so that the solver does not read past the end
    // of any of them.
    const int nxy = int(std::min({ responses.size(), concentrations.size(), sd.size() }));
    const std::vector<qsizetype> starts = groupStarts(m_reps);
    // The group minimum also keeps the inner group indices valid: three knots need five groups for
    // index 3, and four knots need six for indices 2 and 4. It is tested before any start is
    // looked up.
    const bool supported = numKnots >= 2 && numKnots <= 4 && groups >= numKnots + 2 && nxy > 0;
    // Inner knots sit on the first wells of groups 3 (three knots) or G/3 and 2G/3 (four).
    std::vector<qsizetype> innerGroups;
    // Indices count from 0, and the division is rounded down before doubling: 8 groups give 2 and
    // 4, 9 groups give 3 and 6. Two knots leave the list empty, which passes the placement test
    // below.
    if (numKnots == 3)
        innerGroups = { 3 };
    else if (numKnots == 4)
        innerGroups = { groups / 3, 2 * (groups / 3) };
    // Counts that run past the wells cannot place the knots either.
    const bool placeable = supported
        && std::all_of(
            innerGroups.cbegin(), innerGroups.cend(), [&](qsizetype g) { return starts[size_t(g)] < nxy; });
    if (!placeable) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("FitLeastSquaresCubicSpline error: Not supported number of break points or not "
                           "enought standard groups=%1, nBreakpts=%2")
                .arg(groups)
                .arg(numKnots));
        return -1;
    }

    // The outer knots are the first and last wells, so the knots rise only if the concentrations
    // are listed in rising order. EvaluateFittedModel looks for intervals with rising ends.
    QList<double> knots;
    knots.reserve(numKnots);
    knots.append(concentrations[0]);
    for (qsizetype g : innerGroups)
        knots.append(concentrations[starts[size_t(g)]]);
    knots.append(concentrations[nxy - 1]);
    m_xKnots = knots;
    m_numKnots = numKnots;

    // A standard deviation that is not a number cannot weight a point: it goes to the spline
    // routine as 0, which refuses it like any other non-positive one.
    for (double& s : sd)
        if (std::isnan(s))
            s = 0.0;

    // The work array is nw rows by 5, 45 doubles for four knots. Its size and the nw passed to the
    // solver have to change together.
    const int nw = numKnots + 5;
    std::vector<double> work(size_t(nw) * 5, 0.0);
    std::vector<double> yKnot(size_t(numKnots), 0.0);
    std::vector<double> ypKnot(size_t(numKnots), 0.0);
    // Squared and multiplied by the degrees of freedom below, it gives m_fitMinValue. With 14
    // wells and four knots there are 14 - 6 = 8 degrees of freedom, so a factor of 1.5 gives 2.25
    // * 8 = 18. The divisor is held at 1 or more for short data.
    double sigfac = 0.0;
    int ierr = 0;
    DC2FIT(concentrations.constData(), responses.constData(), sd.constData(), nxy, knots.constData(),
        numKnots, work.data(), nw, yKnot.data(), ypKnot.data(), sigfac, ierr);

    AlgLogger::write(AlgLogger::Info, [&] {
        QString text = QString::asprintf("dc2fit: IERR=%d SIGFAC=%g\n\nxknots: ", ierr, sigfac);
        for (int i = 0; i < numKnots; ++i)
            text += QString::asprintf(" xknot[%d]=%g", i, knots[i]);
        text += QLatin1Char('\n');
        for (int i = 0; i < numKnots; ++i)
            text += QString::asprintf(" yknot[%d]=%g", i, yKnot[size_t(i)]);
        text += QLatin1Char('\n');
        for (int i = 0; i < numKnots; ++i)
            text += QString::asprintf(" ypknot[%d]=%g", i, ypKnot[size_t(i)]);
        return text;
    });

    if (ierr != 0)
        return ierr;

    // Stored before the residual table is built, because EvaluateFittedModel returns NaN until
    // these lists are filled.
    m_yKnots = QList<double>(yKnot.cbegin(), yKnot.cend());
    m_ypKnots = QList<double>(ypKnot.cbegin(), ypKnot.cend());
    // The weighted sum of squared residuals, as the simplex models leave their objective's minimum.
    m_fitMinValue = sigfac * sigfac * std::max(1, nxy - (numKnots + 2));

    // The residual table only feeds the log, so it is not computed without one.
    if (AlgLogger::instance()) {
        QList<double> fitted(nxy, 0.0);
        QList<double> residual(nxy, 0.0);
        // Only the first well of each group is evaluated; the other rows of the table keep 0 for
        // fit and residual. The last start is the end marker, hence g + 1 in the condition.
        for (size_t g = 0; g + 1 < starts.size(); ++g) {
            const qsizetype i = starts[g];
            if (i >= nxy)
                break;
            fitted[i] = EvaluateFittedModel(concentrations[i]);
            residual[i] = responses[i] - fitted[i];
        }
        AlgLogger::write(AlgLogger::Info, [&] {
            QString text = QStringLiteral("i    xC     yS      ysFit      residual\n");
            for (int i = 0; i < nxy; ++i)
                text += QString::asprintf(
                    "%d %g  %g  %g  %g\n", i, concentrations[i], responses[i], fitted[i], residual[i]);
            return text;
        });
    }
    return 0;
}

double CurveFitCubicSpline::EvaluateFittedModel(double conc)
{
    if (!isFitted())
        return NaN;
    const double* xk = m_xKnots.constData();
    const double* yk = m_yKnots.constData();
    const double* ypk = m_ypKnots.constData();
    const int last = m_numKnots - 1;
    // The library's evaluation only serves as a cross-check in the log.
    const bool logging = AlgLogger::instance() != nullptr;
    // Without a log the library call is skipped and the 0 has no effect on the result, which comes
    // from the formula below.
    const double fDep = logging ? evaluateHermiteSpline(conc, m_numKnots, xk, yk, ypk) : 0.0;

    for (int i = 0; i < last; ++i) {
        if (xk[i] <= conc && conc <= xk[i + 1]) {
            const double h = xk[i + 1] - xk[i];
            const double t = (conc - xk[i]) / h;
            // Cubic Hermite form, with t running from 0 to 1 across the interval. For knots at 0
            // and 10 with values 2 and 6 and both slopes 0.4, concentration 5 gives t = 0.5 and 1
            // + 3 + 0.5 - 0.5 = 4. At an inner knot the lower interval is used, and t = 1 returns
            // the knot value exactly.
            const double y = (1.0 + 2.0 * t) * (1.0 - t) * (1.0 - t) * yk[i]
                + t * t * (3.0 - 2.0 * t) * yk[i + 1] + h * t * (1.0 - t) * (1.0 - t) * ypk[i]
                + h * t * t * (t - 1.0) * ypk[i + 1];
            AlgLogger::write(AlgLogger::Info, [&] {
                return QString::asprintf("CS EvaluateFittedModel: for xC=%g ksIdx=%d diff=%g fDep=%g y=%g",
                    conc, i, std::fabs(y - fDep), fDep, y);
            });
            return y;
        }
    }
    // Beyond the knots the curve goes on as a straight line that meets the end knot in both value
    // and slope, so there is no jump.
    if (conc > xk[last]) {
        AlgLogger::write(AlgLogger::Info, [&] {
            return QString::asprintf("CS EvaluateFittedModel: Right xC=%g xLast=%g", conc, xk[last]);
        });
        return yk[last] + (conc - xk[last]) * ypk[last];
    }
    if (conc < xk[0]) {
        AlgLogger::write(AlgLogger::Info,
            [&] { return QString::asprintf("CS EvaluateFittedModel: Left xC=%g x0=%g", conc, xk[0]); });
        return yk[0] + (conc - xk[0]) * ypk[0];
    }
    // A NaN concentration fails every comparison above and ends here with -1, unlike an unfitted
    // curve, which returns NaN.
    const double y = -1.0;
    AlgLogger::write(AlgLogger::Info, [&] {
        return QString::asprintf("CS EvaluateFittedModel: for xC=%g ksIdx=%d diff=%g fDep=%g y=%g", conc, -1,
            std::fabs(y - fDep), fDep, y);
    });
    return y;
}

int CurveFitCubicSpline::ConcentrationByFittedCurve(double response, double& conc)
{
    if (!isFitted()) {
        conc = NaN;
        return -1;
    }
    const double* xk = m_xKnots.constData();
    const double* yk = m_yKnots.constData();
    const double* ypk = m_ypKnots.constData();
    const int last = m_numKnots - 1;

    // Stays 0 if nothing below sets it, as for a NaN response, and the method still returns 0.
    conc = 0.0;
    int interval = -1;
    // Intervals are chosen by their knot values alone, in either direction. If several contain the
    // response, the one at the lowest index wins.
    for (int i = 0; i < last; ++i) {
        const double lo = std::min(yk[i], yk[i + 1]);
        const double hi = std::max(yk[i], yk[i + 1]);
        if (lo <= response && response <= hi) {
            interval = i;
            break;
        }
    }

    if (interval < 0) {
        // Inverts the end lines of EvaluateFittedModel: a last knot at 100 with value 50 and slope
        // 0.1 turns response 52 into 100 + 2 / 0.1 = 120.
        if (response > yk[last])
            conc = xk[last] + (response - yk[last]) / ypk[last];
        else if (response < yk[0])
            conc = xk[0] + (response - yk[0]) / ypk[0];
    } else {
        constexpr int gridSize = 100;
        QList<double> grid(gridSize, 0.0);
        Utils utils;
        // The logarithmic grid is widened to whole decades: knots 3 and 200 search from 1 to 1000.
        // The result is a grid point, not an interpolated root, so over three decades its
        // resolution is about 7 percent.
        if (xk[interval] > 0.0)
            utils.logspace(std::floor(std::log10(xk[interval])), std::ceil(std::log10(xk[interval + 1])),
                gridSize, grid);
        else // a knot at or below 0 has no logarithm: search the interval itself
            utils.linspace(xk[interval], xk[interval + 1], gridSize, grid);
        double nearest = 1e8;
        for (double x : std::as_const(grid)) {
            // Calls the library directly because EvaluateFittedModel would write a log line for
            // each of the 100 grid points. Of equally near points the first is kept.
            const double d = std::fabs(evaluateHermiteSpline(x, m_numKnots, xk, yk, ypk) - response);
            if (d < nearest) {
                nearest = d;
                conc = x;
            }
        }
    }

    AlgLogger::write(AlgLogger::Info, [&] {
        return QString::asprintf("CurveFitCubicSpline::ConcentrationByFittedCurve: yDEPp=%g fitC=%g ksIdx=%d",
            response, conc, interval);
    });
    return 0;
}

void CurveFitCubicSpline::GetFitStatistics(
    double* top, double* bottom, double* Cm, double* mDEP, double* mRatio)
{
    // Knot indices 1 and 2 are read below, so two knots are not enough here even though isFitted
    // accepts them.
    if (!isFitted() || m_numKnots < 3) {
        LogisticFitting::report(top, bottom, Cm, mDEP, mRatio, NaN, NaN, NaN, NaN, NaN);
        return;
    }
    LogisticFitting::report(top, bottom, Cm, mDEP, mRatio, m_yKnots[1], m_yKnots[2], m_ypKnots[1],
        m_ypKnots[2], (m_xKnots[1] + m_xKnots[2]) / 2.0);
}

void CurveFitCubicSpline::GetModelParameters(
    double* top, double* bottom, double* EC50, double* slope, double* asymmetry)
{
    // The pointers are matched by position: EC50 receives what GetFitStatistics reports as Cm,
    // slope its mDEP and asymmetry its mRatio.
    GetFitStatistics(top, bottom, EC50, slope, asymmetry);
}

int CurveFitCubicSpline::GetFittedCurveParameters(int& count, QList<QList<double>>& parameters)
{
    if (!isFitted())
        return -1;
    count = m_numKnots - 1;
    // The lists are only ever extended, so entries the caller left in them stay in front. Four
    // knots give count 3 but append four values to each list.
    if (parameters.size() < 3)
        parameters.resize(3);
    for (int k = 0; k < m_numKnots; ++k) {
        parameters[0].append(m_xKnots[k]);
        parameters[1].append(m_yKnots[k]);
        parameters[2].append(m_ypKnots[k]);
    }
    return 0;
}
