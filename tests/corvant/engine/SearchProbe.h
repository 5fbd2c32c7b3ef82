#pragma once
// Opens the protected search helpers and the curve store of a QuantitativeAnalysis to the tests.

#include "QuantitativeAnalysisProbe.h"

#include <QStringList>

class SearchProbe : public QuantitativeAnalysis
{
public:
    using QuantitativeAnalysis::PointIndexMap;

    using QuantitativeAnalysis::ApplyWeigting;
    using QuantitativeAnalysis::ApplyWeigtingMean;
    using QuantitativeAnalysis::ApplyWeigtingRobust;
    using QuantitativeAnalysis::CheckCurLLOQForAcceptance;
    using QuantitativeAnalysis::FindAcceptableLLOQ;
    using QuantitativeAnalysis::FindLinearIndexFromConc;
    using QuantitativeAnalysis::FindLinearIndexFromRepIndex;
    using QuantitativeAnalysis::findNextOutlier;
    using QuantitativeAnalysis::FindRepsIndexFromLinearIndex;
    using QuantitativeAnalysis::GetOutlierIndex;
    using QuantitativeAnalysis::IsOutlierVisited;
    using QuantitativeAnalysis::pruneReplicatesAroundCurrentLLOQ;
    using QuantitativeAnalysis::pruneReplicatesAtTOC;
    using QuantitativeAnalysis::ReverseXConsYRespsReps;
    using QuantitativeAnalysis::UpdateOutlierIndex;

    using QuantitativeAnalysis::autoFitStandardCurveCIA;
    using QuantitativeAnalysis::bestCurveFitCIA;
    using QuantitativeAnalysis::checkCompetitativeAssay;
    using QuantitativeAnalysis::identifyCurveOutliersCIA;
    using QuantitativeAnalysis::optFitWLS;
    using QuantitativeAnalysis::optFitWLSCIA;

    // Initialised with the installed configuration and without a log.
    bool start()
    {
        return initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), &m_ownParams, false);
    }

    // One plain fit of the given type, through the competitive fit for the competitive types.
    struct FitValues
    {
        int code = 0;
        double rSquared = -1.0, LLOQ = -1.0, slope = -1.0, LOD = -1.0;
        QList<QPointF> points;
        QList<double> cv, recovery;
    };
    FitValues fitAs(const QString& id, const QList<double>& y, const QList<double>& x,
        const QList<unsigned char>& reps, SCTypes type)
    {
        FitValues f;
        QList<double> a, b, c, d, e;
        if (type >= SCCIALogistic4PL)
            f.code = fitStandardCurveCIA(
                id, y, x, reps, type, 50, a, f.points, f.rSquared, f.LLOQ, f.slope, f.LOD, f.cv, f.recovery);
        else
            f.code = fitStandardCurve(id, y, y, x, reps, type, 50, a, b, c, d, e, f.points, f.rSquared,
                f.LLOQ, f.slope, f.LOD, f.cv, f.recovery);
        return f;
    }

    CurveStoreAccess curves() { return CurveStoreAccess(m_curves); }
    QStringList ids() { return curves().keys(); }
    CurveFit* curve(const QString& id) const { return storedCurve(id); }
    // Ids that a search may leave besides the caller's: the competitive check's own curve.
    QStringList idsBesidesCheck()
    {
        QStringList keys = ids();
        keys.removeAll(QStringLiteral("checkCompetitativeAssay_18"));
        return keys;
    }

private:
    QuantitativeAnalysisParams m_ownParams;
};
