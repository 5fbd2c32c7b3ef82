#pragma once
// Two-component four-parameter logistic (curve type 6).

#include "TwoComponentLogisticCurve.h"

#include <vector>

class CurveFit4PL : public TwoComponentLogisticCurve
{
public:
    CurveFit4PL();
    ~CurveFit4PL() override;

    int init(int weightingPower, int scType, int maxIters, double tol) override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMeans;
    static std::vector<double> weights;

private:
    static double objective(const double* p);
};
