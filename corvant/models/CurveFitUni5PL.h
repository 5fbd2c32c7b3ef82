#pragma once
// Five-parameter logistic in EC50 form, fitted by weighted least squares (curve type 5).

#include "LogisticEC50Curve.h"

#include <vector>

class CurveFitUni5PL : public LogisticEC50Curve
{
public:
    CurveFitUni5PL();
    ~CurveFitUni5PL() override;
    int init(int weightingPower, int scType, int maxIters, double tol) override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMeans;
    static std::vector<double> weights;

private:
    static double objective(const double* p);
};
