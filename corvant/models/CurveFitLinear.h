#pragma once
// Straight line, response = intercept + slope * concentration, by weighted least squares
// (curve type 2). The closed-form line is kept; a simplex run beside it goes to the log only.

#include "CurveFit.h"

#include <vector>

class CurveFitLinear : public CurveFit
{
public:
    CurveFitLinear() = default;
    ~CurveFitLinear() override;

    // -1 when the standards cannot define a line (no point, or a single concentration).
    int FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations, double Cm,
        double mRatio, double mDEP) override;
    // No limits: (response - intercept) / slope.
    int ConcentrationByFittedCurve(double response, double& conc) override;
    using CurveFit::ConcentrationByFittedCurve;
    double EvaluateFittedModel(double conc) override;
    // top = slope, bottom = intercept.
    void GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio) override;
    void GetModelParameters(
        double* top, double* bottom, double* EC50, double* slope, double* asymmetry) override;

    // Data of the class's most recent fit, read by its objective.
    static QList<double> groupMeans;
    static std::vector<double> weights;

protected:
    static double objective(const double* p);

    double Cm = 0.0;
    double mRatio = 0.0;
    double mDEP = 0.0;
    double intercept = 0.0;
    double slope = 0.0;
};
