#pragma once
// Four-parameter logistic in EC50 form, fitted by weighted least squares (curve type 4).

#include "LogisticEC50Curve.h"

#include <vector>

class CurveFitUni4PL : public LogisticEC50Curve
{
public:
    CurveFitUni4PL();
    ~CurveFitUni4PL() override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMeans;
    static std::vector<double> weights;

private:
    static double objective(const double* p);
};
