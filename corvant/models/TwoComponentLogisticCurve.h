#pragma once
// Common body of the two-component logistic models: one bottom and top, with an EC50, a slope
// and (five-parameter model) an asymmetry of their own for the DE half below the crossover
// concentration and for the EP half from it on.

#include "CurveFit.h"
#include "LogisticFitting.h"

class TwoComponentLogisticCurve : public CurveFit
{
public:
    ~TwoComponentLogisticCurve() override;

    int FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations, double Cm,
        double mRatio, double mDEP) override;
    // Responses at or beyond an end of the curve go to the underflow or overflow line.
    int ConcentrationByFittedCurve(const QList<double>& DEPs, QList<double>& xCEs) override;
    // The half is chosen by the response: DE below mDEP, EP from it on.
    int ConcentrationByFittedCurve(double response, double& conc) override;
    using CurveFit::ConcentrationByFittedCurve;
    // The half is chosen by the curve's own crossover concentration, not by the one of
    // whatever model was fitted last.
    double EvaluateFittedModel(double conc) override;
    void GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio) override;
    // The DE half's EC50, slope and asymmetry.
    void GetModelParameters(
        double* top, double* bottom, double* EC50, double* slope, double* asymmetry) override;

protected:
    TwoComponentLogisticCurve(
        bool fiveParameters, ObjectiveFunction objective, const LogisticFitting::ClassStatics& statics);

    const bool m_fiveParameters;
    const ObjectiveFunction m_objective;
    const LogisticFitting::ClassStatics m_statics;
    double Cm = 0.0;
    double mRatio = 0.0;
    double mDEP = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double EC50DE = 0.0;
    double sDE = 0.0;
    double aDE = 1.0; // stays 1 in the four-parameter model
    double EC50EP = 0.0;
    double sEP = 0.0;
    double aEP = 1.0;
};
