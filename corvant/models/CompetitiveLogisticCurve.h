#pragma once
// Common body of the competitive-assay logistic models, whose curve falls as the concentration
// rises: y = D + (A - D) / ((x / C)^S + 1)^G. The fit steps, the inverse, the evaluation and the
// reports; each model class supplies its objective (squared or absolute residuals) and statics.

#include "CurveFit.h"
#include "LogisticFitting.h"

// Starting values of a competitive fit: the largest response (top) and the smallest (bottom),
// scanned from the largest single-precision magnitudes, lowestB = 0.6 * bottom and p0 with
// 10^p0 + lowestB the starting bottom. Always 0.
int estimateCompetitiveStart(
    const QList<double>& responses, double& top, double& bottom, double& lowestB, double& p0);
// Concentration at which a line through log10(response) against log10(concentration) reaches the
// target; the standard whose response lies nearest the target when the line is flat.
double estimateCompetitiveEC50(
    const QList<double>& responses, const QList<double>& concentrations, double target);

namespace CompetitiveLogistic {

inline double curve(double x, double A, double D, double C, double S, double G)
{
    const double base = std::pow(x / C, S) + 1.0;
    // The four-parameter fits spend most of their time here; pow(base, 1) is base.
    return D + (A - D) / (G == 1.0 ? base : std::pow(base, G));
}

} // namespace CompetitiveLogistic

class CompetitiveLogisticCurve : public CurveFit
{
public:
    ~CompetitiveLogisticCurve() override;

    // The common body, and the type kept for the objective, which fits the asymmetry for the
    // five-parameter type.
    int init(int weightingPower, int scType, int maxIters, double tol) override;
    // Always 0.
    int FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations, double Cm,
        double mRatio, double mDEP) override;
    // At or below the bottom 1e7, at or above the top 1e-5.
    int ConcentrationByFittedCurve(double response, double& conc) override;
    using CurveFit::ConcentrationByFittedCurve;
    double EvaluateFittedModel(double conc) override;
    void GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio) override;
    void GetModelParameters(
        double* top, double* bottom, double* EC50, double* slope, double* asymmetry) override;

protected:
    struct Kind
    {
        bool robust; // absolute residuals, group medians below 0.3
        int fiveParameterType;
        ObjectiveFunction objective;
        LogisticFitting::ClassStatics statics;
        int& lastType; // the class's curve type of its last init
    };
    explicit CompetitiveLogisticCurve(const Kind& kind);

    const Kind m_kind;
    double Cm = 0.0;
    double mRatio = 0.0;
    double mDEP = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    double EC50 = 0.0;
    double slope = 0.0;
    double asymmetry = 1.0; // stays 1 in the four-parameter models
};
