#pragma once
// Falling logistic for competitive assays fitted by weighted least squares (curve types 16 with
// the asymmetry fixed at 1, and 17).

#include "CompetitiveLogisticCurve.h"

#include <vector>

class CurveFitCIALogistic : public CompetitiveLogisticCurve
{
public:
    CurveFitCIALogistic();
    ~CurveFitCIALogistic() override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMeans;
    static std::vector<double> weights;
    static int lastType;

private:
    static double objective(const double* p);
};
