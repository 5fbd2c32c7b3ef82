/*
 * Fits a two-half logistic curve and then reads concentrations or responses off it.
 * FitLogisticCurves stores the crossover values and copies the best parameter vector into the
 * members that the other methods read, so it has to run first. The inverse picks its half by
 * comparing the response with mDEP, the evaluation by comparing the concentration with Cm.
 */
#include "TwoComponentLogisticCurve.h"

using namespace LogisticFitting;

TwoComponentLogisticCurve::TwoComponentLogisticCurve(
    bool fiveParameters, ObjectiveFunction objective, const ClassStatics& statics)
    : m_fiveParameters(fiveParameters)
    , m_objective(objective)
    , m_statics(statics)
{
}

TwoComponentLogisticCurve::~TwoComponentLogisticCurve() = default;

int TwoComponentLogisticCurve::FitLogisticCurves(const QList<double>& responses,
    const QList<double>& concentrations, double Cm, double mRatio, double mDEP)
{
    this->Cm = Cm;
    this->mRatio = mRatio;
    this->mDEP = mDEP;
    const Outcome fit = fitTwoComponent(m_fiveParameters, m_objective, m_statics, responses, concentrations,
        m_reps, Cm, mRatio, mDEP, maxIters, tol);
    m_fitMinValue = fit.value;
    const std::vector<double>& b = fit.best;
    // The vector runs bottom, top, then one half after the other. With asymmetries each half takes
    // three places instead of two, which moves EC50EP from index 4 to 5.
    bottom = b[0];
    top = b[1];
    EC50DE = b[2];
    sDE = b[3];
    if (m_fiveParameters) {
        aDE = b[4];
        EC50EP = b[5];
        sEP = b[6];
        aEP = b[7];
    } else {
        EC50EP = b[4];
        sEP = b[5];
    }
    return 0;
}

int TwoComponentLogisticCurve::ConcentrationByFittedCurve(const QList<double>& DEPs, QList<double>& xCEs)
{
    // The list only grows: entries past the last response keep what the caller had in them.
    if (xCEs.size() < DEPs.size())
        xCEs.resize(DEPs.size(), 0.0);
    for (qsizetype i = 0; i < DEPs.size(); ++i) {
        const double r = DEPs[i];
        double conc = 0.0;
        // The curve only approaches its ends, so a response equal to bottom or top is not inverted
        // either. A nonzero return from the line is replaced by the fixed limit.
        if (r <= bottom) {
            if (ConcentrationByUnderflowMeasurement(r, conc) != 0)
                conc = LowestConcentration;
        } else if (r >= top) {
            if (ConcentrationByOverflowMeasurement(r, conc) != 0)
                conc = HighestConcentration;
        } else {
            ConcentrationByFittedCurve(r, conc);
        }
        xCEs[i] = conc;
    }
    return 0;
}

int TwoComponentLogisticCurve::ConcentrationByFittedCurve(double response, double& conc)
{
    const bool de = response < mDEP;
    const double E = de ? EC50DE : EC50EP;
    const double s = de ? sDE : sEP;
    conc = m_fiveParameters ? ec50Inverse(response, bottom, top, E, s, de ? aDE : aEP)
                            : ec50Inverse(response, bottom, top, E, s);
    return 0;
}

double TwoComponentLogisticCurve::EvaluateFittedModel(double conc)
{
    // A concentration equal to Cm belongs to the EP half, the same split as in
    // LogisticResiduals::deviations.
    const bool de = Cm > conc;
    const double E = de ? EC50DE : EC50EP;
    const double s = de ? sDE : sEP;
    return m_fiveParameters ? ec50Curve(conc, bottom, top, E, s, de ? aDE : aEP)
                            : ec50Curve(conc, bottom, top, E, s);
}

void TwoComponentLogisticCurve::GetFitStatistics(
    double* top, double* bottom, double* Cm, double* mDEP, double* mRatio)
{
    // The parameters hide the members of the same names, hence this-> on the sources.
    report(top, bottom, Cm, mDEP, mRatio, this->top, this->bottom, this->Cm, this->mDEP, this->mRatio);
}

void TwoComponentLogisticCurve::GetModelParameters(
    double* top, double* bottom, double* EC50, double* slope, double* asymmetry)
{
    report(top, bottom, EC50, slope, asymmetry, this->top, this->bottom, EC50DE, sDE, aDE);
}
