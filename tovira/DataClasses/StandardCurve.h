#pragma once

#include "CCurveFit.h"
#include "CPlateData.h"
#include "CWellData.h"
#include "CWellLocation.h"
#include "CurveFitFailure.h"
#include "QuantitativeAnalysis.h"

#include <QList>
#include <QPointF>
#include <QSharedPointer>
#include <QString>

class CurveFittingApi;

// One standard curve: the points of a standard group on one plate for one analyte, and what the
// engine made of them. Fitted once after building; afterwards only replaced as a whole.
class StandardCurve
{
public:
    // Replicate counts travel to the engine as bytes.
    static constexpr int maxReplicatePoints = 255;

    StandardCurve() = default;
    StandardCurve(
        const CPlateData& plate, const QString& groupName, CCurveFit::FitOption fitOption, int analyteId);

    void fit(const QSharedPointer<CurveFittingApi>& api);
    // True when a fit of this curve's standards gives what a fit of other's gives: the same points in
    // the same order and replicate sets, for the same fit option and analyte.
    bool hasFitInputsOf(const StandardCurve& other) const;
    // Takes the engine's result from a curve fitted with the same inputs, instead of fitting again.
    void adoptFit(const StandardCurve& fitted);
    QString equation() const;
    SuitabilityTesting assessSimilarity(
        const QString& referenceCurveId, const QSharedPointer<CurveFittingApi>& api) const;
    // A curve without a fit has no valid slope.
    bool hasValidSlope() const;
    // True when the engine fitted the points: the curve has an id and results.
    bool hasFit() const { return !m_curveId.isEmpty(); }
    // Why a fit gave no curve; None for a fitted curve.
    CurveFitFailure fitFailure() const { return m_fitFailure; }

    QString groupName() const { return m_groupName; }
    CCurveFit::FitOption fitOption() const { return m_fitOption; }
    int analyteId() const { return m_analyteId; }
    QString curveId() const { return m_curveId; }
    double lloq() const { return m_lloq; }
    double rSquared() const { return m_rSquared; }
    double slope() const { return m_slope; }
    double lod() const { return m_lod; }
    double mdd() const { return m_mdd; }
    bool isCompetitive() const { return m_isCompetitive; }
    QList<QPointF> curvePoints() const { return m_curvePoints; }
    QList<QPointF> plottedPoints() const { return m_plottedPoints; }
    QList<CWellLocation> plottedWells() const { return m_plottedWells; }
    QList<QPointF> outlierPoints() const { return m_outlierPoints; }
    QList<CWellData> outlierWells() const { return m_outlierWells; }
    QList<CWellLocation> outlierLocations() const { return m_outlierLocations; }
    QList<double> parameters() const { return m_parameters; }
    QList<CWellLocation> pointWells() const { return m_pointWells; }
    QList<double> responses() const { return m_responses; }
    QList<double> concentrations() const { return m_concentrations; }
    QList<unsigned char> replicateCounts() const { return m_replicateCounts; }

private:
    // The flagged wells that can be drawn (positive concentration and response).
    void placeOutlierPoints();

    QString m_groupName;
    CCurveFit::FitOption m_fitOption = CCurveFit::FourPL;
    QString m_curveId;
    double m_lloq = -1.0;
    double m_rSquared = 0.0;
    double m_slope = -1.0;
    double m_lod = -1.0;
    double m_mdd = -1.0;
    QList<QPointF> m_curvePoints;
    QList<QPointF> m_plottedPoints;
    QList<CWellLocation> m_plottedWells;
    QList<QPointF> m_outlierPoints;
    QList<CWellData> m_outlierWells;
    QList<CWellLocation> m_outlierLocations;
    QList<double> m_parameters;
    QList<CWellLocation> m_pointWells;
    QList<double> m_responses;
    QList<double> m_concentrations;
    QList<unsigned char> m_replicateCounts;
    int m_analyteId = -1;
    bool m_isCompetitive = false;
    CurveFitFailure m_fitFailure = CurveFitFailure::None;
};
