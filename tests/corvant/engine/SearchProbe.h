#pragma once
// Opens the protected search helpers and the curve store of a QuantitativeAnalysis to the tests.

#include "QuantitativeAnalysis.h"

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
    using QuantitativeAnalysis::FindRepsIndexFromLinearIndex;
    using QuantitativeAnalysis::GetOutlierIndex;
    using QuantitativeAnalysis::IsOutlierVisited;
    using QuantitativeAnalysis::ReverseXConsYRespsReps;
    using QuantitativeAnalysis::UpdateOutlierIndex;
    using QuantitativeAnalysis::findNextOutlier;
    using QuantitativeAnalysis::pruneReplicatesAroundCurrentLLOQ;
    using QuantitativeAnalysis::pruneReplicatesAtTOC;

    using QuantitativeAnalysis::autoFitStandardCurveCIA;
    using QuantitativeAnalysis::bestCurveFitCIA;
    using QuantitativeAnalysis::checkCompetitativeAssay;
    using QuantitativeAnalysis::identifyCurveOutliersCIA;
    using QuantitativeAnalysis::optFitWLS;
    using QuantitativeAnalysis::optFitWLSCIA;

    QMap<QString, CurveFit*>& curves() { return m_curves; }
    QStringList ids() const { return m_curves.keys(); }
    CurveFit* curve(const QString& id) const { return m_curves.value(id); }
};
