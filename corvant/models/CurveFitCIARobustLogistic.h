#pragma once
// Falling logistic for competitive assays fitted by weighted absolute residuals (curve types 18
// with the asymmetry fixed at 1, and 19).

#include "CompetitiveLogisticCurve.h"

#include <vector>

class CurveFitCIARobustLogistic : public CompetitiveLogisticCurve
{
public:
    CurveFitCIARobustLogistic();
    ~CurveFitCIARobustLogistic() override;

    // Data of the class's most recent fit, read by its objective.
    static double LowestB;
    static QList<double> groupMedians;
    static std::vector<double> weights;
    static int lastType;

private:
    static double objective(const double* p);
};
