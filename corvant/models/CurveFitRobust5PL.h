#pragma once
// Five-parameter logistic in EC50 form, fitted by the weighted sum of absolute residuals with
// every point weighted by its replicate group's median (curve type 10).

#include "LogisticEC50Curve.h"

#include <vector>

class CurveFitRobust5PL : public LogisticEC50Curve
{
public:
    CurveFitRobust5PL();
    ~CurveFitRobust5PL() override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMedians;
    static std::vector<double> weights;

private:
    static double objective(const double* p);
};
