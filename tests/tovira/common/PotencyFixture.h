#pragma once

// The shared test document with a relative-potency experiment added (built through the manager
// setters like the rest of it).
//
// "Plate 1" gains three standard groups laid out like "Standard 1" (pairs across, top IL-6 3000 /
// TNF-a 1000, factor 3, blank in row H), with responses on a shallow power law (potencyResponse):
// a straight log-log line, flat enough for the library's parallelism test to accept it.
//   "Reference"  A7..H8
//   "Test 1"     A9..H10:   the reference at k times the concentration, k = 2 (IL-6), 1.5 (TNF-a)
//   "Test 2"     A11..H12:  k = 0.5 (IL-6), 0.8 (TNF-a)
// A curve shifted along the concentration axis by k has the potency k relative to the reference.
// "Plate 2" gains "Test 3" in I1..P2 (same layout) on a steep power law (200 x^0.5), which the
// library finds not parallel enough: parallelism 0, no potency.
// "Potency 1" (id 2), relative potency: curves "Reference", "Test 1", "Test 2", "Test 3", 4PL for
// both analytes, each curve with its own standard as sample group.

#include "AnalyteFilterProxyModel.h"
#include "DisplayFormatProxyModel.h"
#include "TestDocumentFixture.h"

#include <algorithm>
#include <cmath>

namespace TestDocumentFixture {

constexpr int potencyExperiment = 2;

inline QString potencyExperimentName()
{
    return QStringLiteral("Potency 1");
}
inline QString reference()
{
    return QStringLiteral("Reference");
}
inline QString test1()
{
    return QStringLiteral("Test 1");
}
inline QString test2()
{
    return QStringLiteral("Test 2");
}
inline QString test3()
{
    return QStringLiteral("Test 3");
}

// The potency of a test curve relative to "Standard 1" by construction.
inline double potencyOf(const QString& curve, int analyteId)
{
    if (curve == test1())
        return analyteId == il6 ? 2.0 : 1.5;
    if (curve == test2())
        return analyteId == il6 ? 0.5 : 0.8;
    return 1.0;
}

// The reference curve of the potency groups: 1000 x^0.08 (IL-6) or 500 x^0.06 (TNF-a); the blank
// gives the value at x = 1.
inline double potencyResponse(int analyteId, double x)
{
    const bool first = analyteId == il6;
    const double scale = first ? 1000.0 : 500.0;
    return scale * std::pow(std::max(x, 1.0), first ? 0.08 : 0.06);
}

inline void addPotencyStandard(CTest& test, int plateId, const QString& name, int firstRow, int firstColumn)
{
    CPlates* plates = test.plates();
    const QList<CWellLocation> wells = block(firstRow, firstRow + 7, firstColumn, firstColumn + 1);
    plates->groupWells(
        plateId, wells, CGroupData::Standard, detail::layout(2, 1, 3000.0, 1000.0, 3.0, true), name);
    for (const CWellLocation& well : wells) {
        const CWellData data = plates->byId(plateId)->well(well);
        for (int analyte : { il6, tnf }) {
            const double x = data.expectedConcentration(analyte);
            const double response = name == test3() ? 200.0 * std::sqrt(std::max(x, 1.0))
                                                    : potencyResponse(analyte, x * potencyOf(name, analyte));
            plates->setResponse(plateId, well, response, analyte);
        }
        plates->setRunStatus(plateId, well, 1);
    }
}

inline QSharedPointer<CTest> buildWithPotency(QSharedPointer<SecurityPolicy> policy = {})
{
    auto test = build(policy);
    addPotencyStandard(*test, plate96, reference(), 0, 6);
    addPotencyStandard(*test, plate96, test1(), 0, 8);
    addPotencyStandard(*test, plate96, test2(), 0, 10);
    addPotencyStandard(*test, plate384, test3(), 8, 0);
    CExperiments* experiments = test->experiments();
    const int id = experiments->add(potencyExperimentName());
    Q_ASSERT(id == potencyExperiment);
    experiments->setExperimentType(id, CExperimentData::RelativePotency);
    const CCurveFitMap fit { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } };
    experiments->appendCurve(id, reference(), fit, QColor(31, 119, 180), true);
    experiments->appendCurve(id, test1(), fit, QColor(255, 127, 14), true);
    experiments->appendCurve(id, test2(), fit, QColor(44, 160, 44), true);
    experiments->appendCurve(id, test3(), fit, QColor(214, 39, 40), true);
    return test;
}

// A potency model behind the same chain as the results trees, with the first curve as reference.
template <typename Model>
AnalyteFilterProxyModel* potencyChain(int experimentId, const QSharedPointer<CTest>& test)
{
    auto* filter = new AnalyteFilterProxyModel();
    auto* format = new DisplayFormatProxyModel(test, filter);
    auto* model = new Model(experimentId, test, QStringList(), format);
    format->setSourceModel(model);
    filter->setSourceModel(format);
    model->setReferenceCurve(0);
    return filter;
}

} // namespace TestDocumentFixture
