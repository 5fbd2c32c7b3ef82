#pragma once
// Least-squares cubic spline in Hermite form through four knots (curve type 3), weighted by
// the square root of the response. Read backwards by a search on a logarithmic grid; beyond
// the outer knots it continues along the end slopes.

#include "CurveFit.h"

class CurveFitCubicSpline : public CurveFit
{
public:
    CurveFitCubicSpline() = default;
    ~CurveFitCubicSpline() override;

    // Forwards to FitCubicSpline.
    int FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations, double mConc,
        double mRatio, double mDEP) override;
    // 0, or -1 when the spline could not be fitted.
    int FitCubicSpline(const QList<double>& responses, const QList<double>& concentrations, double mConc,
        double mRatio, double mDEP);
    // Places numKnots knots over the standard groups and fits; 0, the spline library's error
    // number, or -1 for a knot count or group count it cannot serve.
    int FitLeastSquaresCubicSpline(
        const QList<double>& responses, const QList<double>& concentrations, QList<double> sd, int numKnots);

    // -1 (and NaN) on a curve that was not fitted.
    int ConcentrationByFittedCurve(double response, double& conc) override;
    using CurveFit::ConcentrationByFittedCurve;
    // NaN on a curve that was not fitted.
    double EvaluateFittedModel(double conc) override;
    // Knot responses 1 and 2, knot slopes 1 and 2 and the midpoint of the inner knots.
    void GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio) override;
    void GetModelParameters(
        double* top, double* bottom, double* EC50, double* slope, double* asymmetry) override;
    // count = knots - 1; lists 0, 1, 2 get the knot concentrations, responses and slopes.
    // -1 on a curve that was not fitted.
    int GetFittedCurveParameters(int& count, QList<QList<double>>& parameters) override;

    // Mean response of each point's replicate group in the most recent fit.
    static QList<double> groupMeans;

protected:
    bool isFitted() const;

    double mConc = 0.0;
    double mRatio = 0.0;
    double mDEP = 0.0;
    int m_numKnots = 0;
    QList<double> m_xKnots;
    QList<double> m_yKnots;
    QList<double> m_ypKnots;
};
