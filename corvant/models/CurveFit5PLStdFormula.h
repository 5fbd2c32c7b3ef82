#pragma once
// Five-parameter logistic in the standard form, bottom at concentration 0 and top at infinity
// (curve type 15); as type 14 the asymmetry stays at 1, a four-parameter logistic.

#include "CurveFit.h"

#include <vector>

class CurveFit5PLStdFormula : public CurveFit
{
public:
    CurveFit5PLStdFormula() = default;
    ~CurveFit5PLStdFormula() override;

    // Also keeps scType for the objective, which has no curve object to ask.
    int init(int weightingPower, int scType, int maxIters, double tol) override;
    int FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations, double Cm,
        double mRatio, double mDEP) override;
    int ConcentrationByFittedCurve(double response, double& conc) override;
    using CurveFit::ConcentrationByFittedCurve;
    double EvaluateFittedModel(double conc) override;
    void GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio) override;
    void GetModelParameters(
        double* top, double* bottom, double* EC50, double* slope, double* asymmetry) override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMeans;
    static std::vector<double> weights;
    static int curveType;

protected:
    static double objective(const double* p);

    double Cm = 0.0;
    double mRatio = 0.0;
    double mDEP = 0.0;
    double bottom = 0.0;
    double slope = 0.0;
    double top = 0.0;
    double EC50 = 0.0;
    double asymmetry = 0.0;
};
