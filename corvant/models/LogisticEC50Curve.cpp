/*
 * Runs a logistic fit and then answers questions from its stored result. FitLogisticCurves has to
 * come first: it sets bottom, top, EC50, slope and asymmetry, which the inverse, the evaluation
 * and the reports read, and until then they hold the header's defaults.
 */
#include "LogisticEC50Curve.h"

using namespace LogisticFitting;

LogisticEC50Curve::LogisticEC50Curve(const Kind& kind)
    : m_kind(kind)
{
}

LogisticEC50Curve::~LogisticEC50Curve() = default;

int LogisticEC50Curve::FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations,
    double Cm, double mRatio, double mDEP)
{
    this->Cm = Cm;
    this->mRatio = mRatio;
    this->mDEP = mDEP;
    const Outcome fit = fitSingleComponent(m_kind.className, m_kind.fiveParameters, m_kind.weighting,
        LogisticResiduals::ec50(m_kind.fiveParameters), m_kind.objective, m_kind.statics, responses,
        concentrations, m_reps, Cm, mRatio, mDEP, maxIters, tol, false);
    m_fitMinValue = fit.value;
    bottom = fit.best[0];
    top = fit.best[1];
    EC50 = fit.best[2];
    slope = fit.best[3];
    // A four-parameter result has four coordinates, so reading a fifth would run past its end.
    if (m_kind.fiveParameters)
        asymmetry = fit.best[4];
    return 0;
}

int LogisticEC50Curve::ConcentrationByFittedCurve(double response, double& conc)
{
    // With bottom 0, top 2, EC50 10 and slope 1, response 1 gives 10; a response of 2 or more
    // gives 1e7, still with return value 0.
    conc = m_kind.fiveParameters ? ec50Inverse(response, bottom, top, EC50, slope, asymmetry)
                                 : ec50Inverse(response, bottom, top, EC50, slope);
    return 0;
}

double LogisticEC50Curve::EvaluateFittedModel(double conc)
{
    return m_kind.fiveParameters ? ec50Curve(conc, bottom, top, EC50, slope, asymmetry)
                                 : ec50Curve(conc, bottom, top, EC50, slope);
}

void LogisticEC50Curve::GetFitStatistics(
    double* top, double* bottom, double* Cm, double* mDEP, double* mRatio)
{
    // The parameters hide the members of the same names, hence this->. All five pointers are
    // written through, so none may be null.
    report(top, bottom, Cm, mDEP, mRatio, this->top, this->bottom, this->Cm, this->mDEP, this->mRatio);
}

void LogisticEC50Curve::GetModelParameters(
    double* top, double* bottom, double* EC50, double* slope, double* asymmetry)
{
    report(top, bottom, EC50, slope, asymmetry, this->top, this->bottom, this->EC50, this->slope,
        this->asymmetry);
}
