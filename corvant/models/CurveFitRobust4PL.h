#pragma once
// Four-parameter logistic in EC50 form, fitted by the weighted sum of absolute residuals with
// every point weighted by its replicate group's median, so one stray replicate pulls less (type 9).

#include "LogisticEC50Curve.h"

#include <vector>

class CurveFitRobust4PL : public LogisticEC50Curve
{
public:
    CurveFitRobust4PL();
    ~CurveFitRobust4PL() override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMedians;
    static std::vector<double> weights;

private:
    static double objective(const double* p);
};
