/*
 * Turns the similarity test of two curves into table cells. assess runs the test for one analyte,
 * value picks one figure out of its result, and createItem puts that figure in a cell marked with
 * the figure's name. Nothing is kept between calls, so a caller can run assess once and build
 * several cells from the one result.
 */
#include "CurvePotencyFigures.h"

#include "CExperimentData.h"
#include "CPlates.h"
#include "CTest.h"
#include "QuantitativeAnalysis.h"
#include "StandardCurveKey.h"
#include "WellDataItem.h"

#include <cmath>

QStringList CurvePotencyFigures::names()
{
    // The order must match the Figure enum, because createItem takes the name by the enum's
    // number.
    return { QStringLiteral("Parallelism"), QStringLiteral("Relative Potency"), QStringLiteral("CI Low"),
        QStringLiteral("CI High") };
}

QVariant CurvePotencyFigures::value(const SuitabilityTesting& result, Figure figure)
{
    if (figure == Parallelism) {
        // NaN needs its own test, as NaN < 0.0 is false. Suitability is not asked here: a
        // parallelism of 0.3 is shown even for an unsuitable curve.
        if (std::isnan(result.parallelism) || result.parallelism < 0.0)
            return notAvailable();
        return result.parallelism;
    }
    const double number = figure == RelativePotency ? result.relativePotency
        : figure == CiLow                           ? result.rp_ll
                                                    : result.rp_ul;
    // A limit the library could not compute keeps its preset -1, which is no ratio.
    if (!result.suitable || !std::isfinite(number) || number <= 0.0)
        return notAvailable();
    return number;
}

QStandardItem* CurvePotencyFigures::createItem(const SuitabilityTesting& result, Figure figure)
{
    auto* item = new WellDataItem(value(result, figure), names().at(figure));
    item->alignRight();
    return item;
}

SuitabilityTesting CurvePotencyFigures::assess(
    CTest* test, const CExperimentData& experiment, int referenceCurve, int testCurve, int analyteId)
{
    const QList<ExperimentCurve> curves = experiment.curves();
    // Both positions must lie within curves(); the caller checks them.
    const ExperimentCurve& reference = curves.at(referenceCurve);
    const ExperimentCurve& other = curves.at(testCurve);
    const StandardCurveKey referenceKey(
        reference.standardName(), reference.fitMap().value(analyteId, 0), analyteId);
    const StandardCurveKey testKey(other.standardName(), other.fitMap().value(analyteId, 0), analyteId);
    return test->plates()->assessCurvesSimilarity(referenceKey, testKey);
}
