#pragma once
// The deviations of a logistic model from the points of the running fit (FitData), with their
// derivatives, over the simplex coordinates of the model with the bottom taken as its
// distance above its bound (10^p0, at least 0) and every EC50 and asymmetry as its logarithm: the
// curve is P + (Q - P) f, f = (1 + u)^-a, u = exp(s * sign * (ln EC50 - ln x)), where one of P and Q
// is the bottom 10^p0 + lowestB and the other a coordinate of its own. Limits the objective only
// approaches (a bottom on its bound, an asymmetry without end) then lie a few steps away.

#include "LevenbergMarquardt.h"

#include <vector>

class LogisticResiduals : public LevenbergMarquardt::Model
{
public:
    // The coordinates of one half of the curve; asymmetry -1 when it is held at 1.
    struct Half
    {
        int lnEC50;
        int slope;
        int asymmetry;
    };
    struct Layout
    {
        int coordinates;
        int other; // the coordinate of the asymptote that is not the bottom
        bool bottomFirst; // bottom + (other - bottom) f, else other + (bottom - other) f
        double sign; // +1: u = (EC50 / x)^s; -1: u = (x / EC50)^s
        bool shifted; // x + 1e-10 in place of x
        Half below; // the half of the points below the crossover
        Half from; // the half of the others
        double crossover; // -infinity for one-component curves
    };

    // Single-component layouts: {p0, top, EC50, slope[, asymmetry]} rising, and the standard form
    // top + (bottom - top) f with the same coordinates; the competitive form {p0, slope, EC50, top[,
    // asymmetry]}; the two-component form {p0, top, EC50DE, sDE, [aDE,] EC50EP, sEP[, aEP]}.
    static Layout ec50(bool fiveParameters);
    static Layout standard(bool asymmetryFitted);
    static Layout competitive(bool fiveParameters);
    static Layout twoComponent(bool fiveParameters, double crossover);

    // Over the points published in FitData; lowestB is the bound of the bottom.
    LogisticResiduals(const Layout& layout, double lowestB);

    bool deviations(const double* q, double* d, double* jacobian) const override;
    double lowerBound(int j) const override;
    double upperBound(int j) const override;

    const Layout& layout() const { return m_layout; }
    int coordinates() const { return m_layout.coordinates; }
    int points() const { return int(m_x.size()); }
    // The coordinates the curve depends on.
    const std::vector<bool>& free() const { return m_free; }
    // Simplex coordinates to the refinement's and back; false when an EC50 or an asymmetry is not
    // positive. A bottom on its bound goes back as the p0 of the least normal 10^p0.
    bool toRefined(const std::vector<double>& p, std::vector<double>& q) const;
    void fromRefined(const std::vector<double>& q, std::vector<double>& p) const;

private:
    // Whether refinement coordinate j is the logarithm of an EC50 or an asymmetry.
    bool isLogarithm(int j) const;
    bool isAsymmetry(int j) const;

    Layout m_layout;
    double m_lowestB;
    std::vector<double> m_x;
    std::vector<double> m_logX;
    std::vector<bool> m_free;
};
