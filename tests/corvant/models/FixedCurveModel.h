#pragma once
// A curve model with parameters set by the test instead of fitted: a rising four- or
// five-parameter logistic in EC50 form, or (identity) a model whose concentration is the
// response itself. Enough to drive the shared operations of the curve base class.

#include "CurveFit.h"

#include <cmath>
#include <optional>

class FixedCurveModel : public CurveFit
{
public:
    double top = 1000.0, bottom = 10.0, ec50 = 50.0, hill = 1.2, asymmetry = 1.0;
    double mConc = 0.0, mDEP = 0.0, mRatio = 1.0;
    bool identity = false; // conc = response, response = conc
    std::optional<double> fixedInverse; // every inverse gives this value

    int FitLogisticCurves(const QList<double>&, const QList<double>&, double, double, double) override
    {
        return 0;
    }
    int ConcentrationByFittedCurve(double response, double& conc) override
    {
        if (fixedInverse)
            conc = *fixedInverse;
        else if (identity)
            conc = response;
        else if (response <= bottom) // the limits the logistic models give at the ends
            conc = 1e-5;
        else if (response >= top)
            conc = 1e7;
        else
            conc = ec50
                * std::pow(
                    std::pow((top - bottom) / (response - bottom), 1.0 / asymmetry) - 1.0, -1.0 / hill);
        return 0;
    }
    using CurveFit::ConcentrationByFittedCurve;
    double EvaluateFittedModel(double conc) override
    {
        if (identity)
            return conc;
        return bottom + (top - bottom) / std::pow(1.0 + std::pow(ec50 / conc, hill), asymmetry);
    }
    void GetFitStatistics(double* t, double* b, double* cm, double* dep, double* ratio) override
    {
        *t = top;
        *b = bottom;
        *cm = mConc;
        *dep = mDEP;
        *ratio = mRatio;
    }
    void GetModelParameters(double* t, double* b, double* e, double* s, double* a) override
    {
        *t = top;
        *b = bottom;
        *e = ec50;
        *s = hill;
        *a = asymmetry;
    }

    void setLimits(double lod, double lloq)
    {
        m_xLOD = lod;
        m_xLLOQ = lloq;
    }
    void setFitMinValue(double v) { m_fitMinValue = v; }
    double lod() const { return m_xLOD; }
    double lloq() const { return m_xLLOQ; }
    double mdc() const { return m_xMDC; }
    double rSquaredMember() const { return m_RSquared; }
    double residualSD() const { return m_residualSD; }
};
