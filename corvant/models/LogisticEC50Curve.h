#pragma once
// Common body of the single-component logistic models in EC50 form, four or five parameters,
// least-squares or robust: the fit steps, the inverse, the evaluation and the reports. Each
// model class supplies its name, its objective and its statics.

#include "CurveFit.h"
#include "LogisticFitting.h"

class LogisticEC50Curve : public CurveFit
{
public:
    ~LogisticEC50Curve() override;

    int FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations, double Cm,
        double mRatio, double mDEP) override;
    int ConcentrationByFittedCurve(double response, double& conc) override;
    using CurveFit::ConcentrationByFittedCurve;
    double EvaluateFittedModel(double conc) override;
    void GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio) override;
    void GetModelParameters(
        double* top, double* bottom, double* EC50, double* slope, double* asymmetry) override;

protected:
    struct Kind
    {
        const char* className;
        bool fiveParameters;
        LogisticFitting::Weighting weighting;
        ObjectiveFunction objective;
        LogisticFitting::ClassStatics statics;
    };
    explicit LogisticEC50Curve(const Kind& kind);

    const Kind m_kind;
    double Cm = 0.0;
    double mRatio = 0.0;
    double mDEP = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double EC50 = 0.0;
    double slope = 0.0;
    double asymmetry = 1.0; // stays 1 in the four-parameter models
};
