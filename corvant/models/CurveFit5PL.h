#pragma once
// Two-component five-parameter logistic (curve type 8).

#include "TwoComponentLogisticCurve.h"

#include <vector>

class CurveFit5PL : public TwoComponentLogisticCurve
{
public:
    CurveFit5PL();
    ~CurveFit5PL() override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMeans;
    static std::vector<double> weights;

private:
    static double objective(const double* p);
};
