/*
 * Collects the points of one standard group from a plate, has the engine fit them and reports the
 * result as an equation, a slope check or a comparison with another curve. The constructor only
 * gathers input; fit() or adoptFit() must follow before the results mean anything. Responses,
 * concentrations and point wells are parallel lists, and the replicate counts cut them into
 * consecutive runs. Outliers are kept apart, so they can be plotted without affecting the fit.
 */
#include "StandardCurve.h"

#include "CurveFittingApi.h"

#include <QDebug>

#include <cmath>

namespace {

// Both four-parameter texts describe the same curve, written from opposite ends; at x = %3 each
// gives the midpoint of %1 and %4. The five-parameter texts differ from each other unless %5 is 1.
const QString fourPLText = QStringLiteral("y = %1 + (%4 - %1)/(1 + (%3/x)^%2)");
const QString fourPLCompetitiveText = QStringLiteral("y = %4 + (%1 - %4)/(1 + (x/%3)^%2)");
const QString fivePLText = QStringLiteral("y = %1 + (%4 - %1)/((1 + (%3/x)^%2))^%5");
const QString fivePLCompetitiveText = QStringLiteral("y = %4 + (%1 - %4)/((1 + (x/%3)^%2))^%5");
const QString linearText = QStringLiteral("y = %1x + %2");
const QString knotXText = QStringLiteral("kx = (%1 %2 %3 %4)");
const QString knotYText = QStringLiteral("ky = (%1 %2 %3 %4)");
const QString knotSlopeText = QStringLiteral("kyp = (%1 %2 %3 %4)");

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Reads four values starting at first, so the caller must make sure that the list reaches first +
// 3.
QString knotText(const QString& format, const QList<double>& p, int first)
{
    return format.arg(fixed(p.at(first), 2), fixed(p.at(first + 1), 2), fixed(p.at(first + 2), 2),
        fixed(p.at(first + 3), 2));
}

} // namespace

StandardCurve::StandardCurve(
    const CPlateData& plate, const QString& groupName, CCurveFit::FitOption fitOption, int analyteId)
    : m_groupName(groupName)
    , m_fitOption(fitOption)
    , m_analyteId(analyteId)
{
    const CGroupData group = plate.group(groupName);
    // The blank "group" would be every ungrouped well of the plate.
    if (group.type() == CGroupData::Blank)
        return;
    QList<CWellLocation> wells = plate.wellsInGroup(group);
    plate.sortByExpectedConcentration(wells, analyteId);

    // Replicate numbers already handled. The first well met of a set brings in its replicates, so
    // the set's points lie next to each other as the counts require, and its other wells are
    // skipped later.
    QList<int> taken;
    for (const CWellLocation& location : std::as_const(wells)) {
        const int number = plate.well(location).replicateGroup();
        if (taken.contains(number))
            continue;
        taken.append(number);
        // The well is put in by hand, which relies on replicateWells leaving it out; otherwise its
        // point would count twice.
        QList<CWellLocation> set { location };
        set.append(plate.replicateWells(location));

        int count = 0;
        for (const CWellLocation& member : std::as_const(set)) {
            const CWellData well = plate.well(member);
            // A well without a response (NaN: the file gave none) has no point to give.
            if (std::isnan(well.response(analyteId)))
                continue;
            if (well.isOutlier(analyteId)) {
                m_outlierWells.append(well);
                m_outlierLocations.append(member);
            } else {
                m_responses.append(well.response(analyteId));
                m_concentrations.append(well.expectedConcentration(analyteId));
                m_pointWells.append(member);
                ++count;
            }
        }
        if (count > maxReplicatePoints) {
            // The count would wrap in its byte and the engine would group the points wrongly.
            qWarning().noquote() << QStringLiteral("Replicate set of ") + QString::number(count)
                    + QStringLiteral(" points in group ") + groupName
                    + QStringLiteral(" exceeds the limit of 255; the curve gets no points");
            // Points of earlier sets are dropped too, since a partial curve would look like a real
            // one. As a byte, a count of 300 would become 44.
            m_responses.clear();
            m_concentrations.clear();
            m_pointWells.clear();
            m_replicateCounts.clear();
            return;
        }
        // A set with no usable point adds no count, so the counts add up to the number of
        // responses: sets with 2, 0 and 3 points give the counts 2 and 3.
        if (count > 0)
            m_replicateCounts.append(static_cast<unsigned char>(count));
    }
}

// Passes the gathered lists to the engine, which writes its results straight into the members.
// Without an engine the earlier results stay, but the outlier points are gone.
void StandardCurve::fit(const QSharedPointer<CurveFittingApi>& api)
{
    m_outlierPoints.clear();
    if (!api)
        return;
    api->fitStandardCurve(m_responses, m_concentrations, m_replicateCounts, m_fitOption, m_pointWells,
        m_curveId, m_lloq, m_rSquared, m_slope, m_lod, m_mdd, m_parameters, m_curvePoints, m_plottedPoints,
        m_plottedWells, m_isCompetitive, &m_fitFailure);
    placeOutlierPoints();
}

// Compares what fit() hands to the engine, plus the analyte, to tell whether a finished fit can be
// reused. Outliers are left out because they do not influence the fit.
bool StandardCurve::hasFitInputsOf(const StandardCurve& other) const
{
    return m_fitOption == other.m_fitOption && m_analyteId == other.m_analyteId
        && m_responses == other.m_responses && m_concentrations == other.m_concentrations
        && m_replicateCounts == other.m_replicateCounts && m_pointWells == other.m_pointWells;
}

// Expects hasFitInputsOf(fitted) to hold and does not check it. The curve id is copied as well, so
// both objects then refer to the same curve in the engine.
void StandardCurve::adoptFit(const StandardCurve& fitted)
{
    m_curveId = fitted.m_curveId;
    m_lloq = fitted.m_lloq;
    m_rSquared = fitted.m_rSquared;
    m_slope = fitted.m_slope;
    m_lod = fitted.m_lod;
    m_mdd = fitted.m_mdd;
    m_curvePoints = fitted.m_curvePoints;
    m_plottedPoints = fitted.m_plottedPoints;
    m_plottedWells = fitted.m_plottedWells;
    m_parameters = fitted.m_parameters;
    m_isCompetitive = fitted.m_isCompetitive;
    m_fitFailure = fitted.m_fitFailure;
    // Outliers may differ between the two curves, so they are placed from this curve's own wells
    // rather than copied.
    placeOutlierPoints();
}

void StandardCurve::placeOutlierPoints()
{
    m_outlierPoints.clear();
    for (const CWellData& well : std::as_const(m_outlierWells)) {
        const double concentration = well.expectedConcentration(m_analyteId);
        const double response = well.response(m_analyteId);
        // NaN fails these comparisons too. Skipped wells leave no gap, so an index into the points
        // does not match one into the outlier wells.
        if (concentration > 0.0 && response > 0.0)
            m_outlierPoints.append(QPointF(concentration, response));
    }
}

// Checks that there are enough parameters for the form before filling in its text. Too few of
// them, or a fit without an equation, ends in the warning and an empty string.
QString StandardCurve::equation() const
{
    const QList<double>& p = m_parameters;
    const qsizetype n = p.size();
    switch (CCurveFit::equationForm(m_fitOption)) {
    case CCurveFit::EquationForm::FourParameterLogistic:
        if (n >= 4) {
            return (m_isCompetitive ? fourPLCompetitiveText : fourPLText)
                .arg(fixed(p[0], 2), fixed(p[1], 6), fixed(p[2], 2), fixed(p[3], 2));
        }
        break;
    case CCurveFit::EquationForm::FiveParameterLogistic:
        if (n >= 5) {
            return (m_isCompetitive ? fivePLCompetitiveText : fivePLText)
                .arg(fixed(p[0], 2), fixed(p[1], 6), fixed(p[2], 2), fixed(p[3], 2), fixed(p[4], 6));
        }
        break;
    case CCurveFit::EquationForm::Line:
        // The slope is the last parameter and the intercept the first: 1.5 and 2.25 give "y =
        // 2.25x + 1.50".
        if (n >= 2)
            return linearText.arg(fixed(p.last(), 2), fixed(p[0], 2));
        break;
    case CCurveFit::EquationForm::SplineKnots:
        // The three texts use positions 1 to 4, 5 to 8 and 9 to 12, hence at least 13 values.
        if (n > 12 && p[0] == 3.0) {
            return knotText(knotXText, p, 1) + QLatin1Char(' ') + knotText(knotYText, p, 5) + QLatin1Char(' ')
                + knotText(knotSlopeText, p, 9);
        }
        break;
    case CCurveFit::EquationForm::None:
        break;
    }
    QStringList values;
    for (double v : p)
        values.append(QString::number(v));
    qWarning().noquote() << QStringLiteral("Couldn't determine equation for fit ")
            + QString::number(int(m_fitOption)) + QStringLiteral(" params ")
            + values.join(QStringLiteral(", "));
    return QString();
}

SuitabilityTesting StandardCurve::assessSimilarity(
    const QString& referenceCurveId, const QSharedPointer<CurveFittingApi>& api) const
{
    // The markers are set before the engine is checked, so a caller without one gets "not
    // suitable" and -1 rather than uninitialised numbers.
    SuitabilityTesting result;
    result.suitable = false;
    result.parallelism = -1.0;
    result.relativePotency = -1.0;
    result.rp_ll = -1.0;
    result.rp_ul = -1.0;
    if (!api)
        return result;
    double relativePotency = -1.0;
    api->assessCurvesSimilarity(referenceCurveId, m_curveId, relativePotency, result);
    return result;
}

bool StandardCurve::hasValidSlope() const
{
    // Without a fit the slope is the marker -1, which must not read as a falling curve's slope.
    if (!hasFit())
        return false;
    // A competitive curve falls, so a negative slope is accepted and only positive infinity is
    // refused. Other curves need zero or more, which also refuses NaN.
    if (m_isCompetitive)
        return !(std::isinf(m_slope) && m_slope > 0.0);
    return m_slope >= 0.0;
}
