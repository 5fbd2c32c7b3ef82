#pragma once
// Abstract base of the curve models: the standards of one curve, its limits and the 26 virtual
// operations through which the quantitation engine drives a fit. The order of the virtual
// operations below is fixed; models add their own members, never reorder these.

#include "QuantitationTypes.h"

#include <QList>
#include <QPointF>

#include <utility>

class CurveFit
{
public:
    CurveFit();

    // slot 0: sets FitData::weightingPower (process-wide), tol, maxIters and m_scType; returns 0.
    virtual int init(int weightingPower, int scType, int maxIters, double tol);
    // slot 1
    virtual int FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations,
        double Cm, double mRatio, double mDEP)
        = 0;
    // slot 2
    virtual ~CurveFit();
    // slot 3
    virtual void setParams(QuantitativeAnalysisParams* params);
    // slot 4: y of every point from the fitted model; the x values stay.
    virtual int EvaluateCurvePoints(QList<QPointF>& points);
    // slot 5: sample form
    virtual int ConcentrationByFittedCurve(const QList<double>& DEs, const QList<double>& EPs,
        const QList<double>& expectedConcs, double significance, QList<double>& blendedDEPs,
        QList<double>& xCEs, QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
        QList<BackCalcFlag>& BCFlags);
    // slot 6: standards form
    virtual int ConcentrationByFittedCurve(const QList<double>& DEPs, QList<double>& xCEs);
    // slot 7: one response
    virtual int ConcentrationByFittedCurve(double response, double& conc) = 0;
    // slot 8: sample form
    virtual int ConcentrationByFittedCurveCIA(const QList<double>& responses,
        const QList<double>& expectedConcs, double significance, QList<double>& xCEs,
        QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
        QList<BackCalcFlag>& BCFlags);
    // slot 9: standards form
    virtual int ConcentrationByFittedCurveCIA(const QList<double>& responses, QList<double>& xCEs);
    // slot 10
    virtual int ConcentrationByOverflowMeasurement(double response, double& conc);
    // slot 11
    virtual int ConcentrationByOverflowMeasurementCIA(double response, double& conc);
    // slot 12
    virtual int ConcentrationByUnderflowMeasurement(double response, double& conc);
    // slot 13
    virtual int ConcentrationByUnderflowMeasurementCIA(double response, double& conc);
    // slot 14
    virtual double EvaluateFittedModel(double conc) = 0;
    // slot 15
    virtual void GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio) = 0;
    // slot 16
    virtual void GetModelParameters(
        double* top, double* bottom, double* EC50, double* slope, double* asymmetry)
        = 0;
    // slot 17: type code 1 and one list {0.0, top, bottom, EC50, slope, asymmetry}.
    virtual int GetFittedCurveParameters(int& typeCode, QList<QList<double>>& parameters);
    // slot 18
    virtual int CalculateStdGoF(const QList<double>& responses, const QList<double>& concentrations,
        const QList<double>& fittedConcentrations, const QList<unsigned char>& replicateCounts,
        bool lloqDirection, double firstNonblankConc, double& rSquared, double& lloq, QList<double>& cv,
        QList<double>& recovery);
    // slot 19
    virtual int CalculateStdGoFCIA(const QList<double>& responses, const QList<double>& concentrations,
        const QList<double>& fittedConcentrations, const QList<unsigned char>& replicateCounts,
        bool lloqDirection, double firstNonblankConc, double& rSquared, double& lloq, QList<double>& cv,
        QList<double>& recovery);
    // slot 20
    virtual int CalculateCVAndRecovery(const QList<double>& expectedConcentrations,
        const QList<double>& fittedConcentrations, const QList<unsigned char>& replicateCounts,
        QList<double>& cv, QList<double>& recovery);
    // slot 21: anchor-standard overload
    virtual int CalculatePlateLoDSlope(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& replicateCounts, double& lod, double& lodSlope, double& curveSlope);
    // slot 22
    virtual int CalculatePlateLoDSlope(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& replicateCounts, double firstNonblankConc, int deThreshold, double& lod,
        double& slopeDEs);
    // slot 23
    virtual int CalculatePlateLoDSlopeCIA(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& replicateCounts, double firstNonblankConc, double& lod, double& slopeDEs);
    // slot 24
    virtual int CalculateCurveSlope(double& slope);
    // slot 25: model parameters and the curve's results; summary.reservedType is left alone.
    virtual void GetCurveSummary(CurveSummary& summary);

    // Replaces the five standards lists by shared copies; returns 0.
    int setStandardsData(const QList<double>& sortedDEs, const QList<double>& sortedEPs,
        const QList<double>& DEPs, const QList<double>& sortCs, const QList<unsigned char>& reps);
    // The DE responses (not the blended ones), concentrations and replicate counts; returns 0.
    int getStandardsData(QList<double>& responses, QList<double>& concentrations, QList<unsigned char>& reps);

    // Whether response repeats, within 1e-4, a response of the standard group holding stored point index.
    bool IsSameAsStandardResponse(double response, int index);
    // Sample form for curves read straight off the model (linear, cubic spline): no blending,
    // no end lines, intervals (0, 0). 0, or -1 when the model could not invert a response.
    int ConcentrationByFittedCurveDirect(const QList<double>& DEs, const QList<double>& EPs,
        const QList<double>& expectedConcs, double significance, QList<double>& blendedDEPs,
        QList<double>& xCEs, QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
        QList<BackCalcFlag>& BCFlags);

    // Each response turned into a concentration by the model's single-response inverse; returns 0.
    int InvertEachResponse(const QList<double>& responses, QList<double>& concs);
    // Curve type given to init.
    int curveType() const { return m_scType; }

protected:
    // Flag of an estimated concentration by the curve's LOD, LLOQ and the upper limit.
    FittedConcFlag concentrationFlag(double conc) const;

    int m_scType = 0;
    double m_xLOD = -1.0;
    double m_xLLOQ = -1.0;
    double m_xMDC = -1.0;
    QList<double> m_sortedDEs; // ascending concentration
    QList<double> m_sortedEPs;
    QList<double> m_DEPs; // blended responses, the ones the model is fitted to
    QList<double> m_sortCs;
    QList<unsigned char> m_reps; // points per standard group
    double m_fitMinValue = 0.0;
    double m_RSquared = 0.0;
    double m_residualSD = 0.0;
    QuantitativeAnalysisParams* m_params = nullptr; // the caller's; not owned

    // Tolerance and iteration limit of the model's simplex run, written by init. Kept here
    // rather than in each model so that the common init body reaches them.
    double tol = 1e-5;
    int maxIters = 2000;
};
