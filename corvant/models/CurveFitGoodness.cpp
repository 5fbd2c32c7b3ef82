// Goodness of fit, CV and recovery of the standards, and the LLOQ they allow.

#include "CurveFit.h"
#include "CurveFitSupport.h"

#include <cmath>
#include <limits>

using namespace CurveFitSupport;

namespace {

// Limits in percent that decide whether a standard group counts towards the LLOQ. The two tests
// are not opposites: with a NaN CV or recovery, accepted is false, and rejected is also false
// unless the other value breaks its limit. The LLOQ search relies on this third state.
struct Acceptance
{
    double lo;
    double hi;
    double cvLimit;

    bool accepted(double cv, double recovery) const
    {
        // All limits are inclusive: with bounds 80 to 120 and a CV limit of 20, a group at exactly
        // 20 and 120 passes.
        return cv <= cvLimit && lo <= recovery && recovery <= hi;
    }
    // An undefined value does not reject a group (nor does it make it accepted).
    bool rejected(double cv, double recovery) const { return cv > cvLimit || recovery < lo || recovery > hi; }
};

Acceptance acceptanceOf(const QuantitativeAnalysisParams* params)
{
    // A default-constructed object supplies the limits when no settings are attached.
    const QuantitativeAnalysisParams defaults;
    const int tolerance = params ? params->recoveryTolerance : defaults.recoveryTolerance;
    const int cvLimit = params ? params->cvLimit : defaults.cvLimit;
    // A tolerance of 30 accepts recoveries from 70 to 130.
    return { 100.0 - tolerance, 100.0 + tolerance, double(cvLimit) };
}

// Parameters the residual standard deviation allows for. Each kind of goodness counts those of the
// types its fit creates; a type of the other kind counts four.
int residualParameters(int scType, bool competitive)
{
    // The trait count applies only if the type is fitted by the kind of goodness being computed. A
    // five-parameter type of the single kind counts five in CalculateStdGoF, and four in
    // CalculateStdGoFCIA unless it is fitted there too.
    const CurveTypeTraits& traits = curveTypeTraits(scType);
    return traits.isFittedBy(competitive ? CompetitiveFit : SingleFit) ? traits.parameters : 4;
}

} // namespace

// The shared body of slots 18 and 19; the competitive one differs in its degrees of freedom
// and its log lines.
static int standardsGoodness(CurveFit& curve, int scType, double fitMinValue, double lod,
    const QuantitativeAnalysisParams* params, bool competitive, const QList<double>& responses,
    const QList<double>& concentrations, const QList<double>& fittedConcentrations,
    const QList<unsigned char>& replicateCounts, bool lloqDirection, double firstNonblankConc,
    double& rSquared, double& residualSD, double& lloq, double& lloqMember, QList<double>& cv,
    QList<double>& recovery)
{
    // Only wells present in both lists enter R squared and the residual degrees of freedom.
    const qsizetype n = std::min(responses.size(), concentrations.size());

    double ybar = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        ybar += responses[i];
    ybar = n > 0 ? ybar / double(n) : 0.0;
    double sse = 0.0, sst = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        // EvaluateFittedModel is the curve's own override, so this body serves any curve type once
        // it is fitted. The sum is unweighted, unlike a weighted objective in fitMinValue.
        const double d = responses[i] - curve.EvaluateFittedModel(concentrations[i]);
        sse += d * d;
        sst += (responses[i] - ybar) * (responses[i] - ybar);
    }
    // The small term avoids dividing by zero when all responses are equal. The result drops below
    // 0 when the curve fits worse than the plain mean.
    rSquared = 1.0 - sse / (sst + 1e-10);

    // The degrees of freedom are used only from six wells on, so that four or five parameters
    // still leave a positive divisor. With 16 wells, four parameters and a minimum of 48 the
    // result is sqrt(48 / 12) = 2.
    if (n > 5)
        residualSD = std::sqrt(fitMinValue / double(n - residualParameters(scType, competitive)));
    else
        residualSD = std::sqrt(fitMinValue);

    const GroupLayout groups(replicateCounts, fittedConcentrations.size());
    const int G = groups.count();
    // Results are appended, so the caller's lists may already hold values. The offsets make cvOf
    // and recoveryOf read this call's groups.
    const qsizetype cvFirst = cv.size(), recoveryFirst = recovery.size();
    for (int g = 0; g < G; ++g) {
        const double m = groups.mean(g, fittedConcentrations);
        // Both figures come from concentrations read back from the curve, not from responses. A
        // group with mean 10, standard deviation 1.5 and nominal 8 gets CV 15 and recovery 125.
        // For a blank with nominal 0 the 1e-10 avoids a division by zero, and a positive mean then
        // gives a huge recovery that fails the upper limit.
        cv.append(groups.sd(g, fittedConcentrations) * 100.0 / m);
        recovery.append(m * 100.0 / (groups.firstValue(g, concentrations) + 1e-10));
    }
    auto cvOf = [&](int g) { return cv[cvFirst + g]; };
    auto recoveryOf = [&](int g) { return recovery[recoveryFirst + g]; };
    const Acceptance rule = acceptanceOf(params);
    auto accepted = [&](int g) { return rule.accepted(cvOf(g), recoveryOf(g)); };

    // -1 stands for no LLOQ, and the LOD comparison below skips it.
    double found = -1.0;
    if (lloqDirection) {
        // Leaves out group 0 when the first well lies below the first non-blank concentration, so
        // a blank cannot become the LLOQ.
        const int start = n > 0 && concentrations[0] < firstNonblankConc ? 1 : 0;
        if (competitive) {
            AlgLogger::write(AlgLogger::Info, [&] {
                QString text = QStringLiteral("CurveFit::CalculateStdGoFCIA: nonBlankIdx=")
                    + QString::number(start) + QStringLiteral(", nbc=") + num(firstNonblankConc)
                    + QStringLiteral("\n");
                for (int g = G - 1; g >= start; --g) {
                    const qsizetype last = groups.end(g) - 1;
                    const double c = last >= 0 && last < concentrations.size()
                        ? concentrations[last]
                        : std::numeric_limits<double>::quiet_NaN();
                    text += QStringLiteral("i=") + QString::number(g) + QStringLiteral(" rsp=")
                        + QString::number(last) + QStringLiteral(" xConc[rsp]=") + num(c)
                        + QStringLiteral(" xFitedc[rsp]=") + num(groups.lastValue(g, fittedConcentrations))
                        + QStringLiteral(" CV=") + num(cvOf(g)) + QStringLiteral(" StdRecv=")
                        + num(recoveryOf(g)) + QStringLiteral(" numReps[i]=")
                        + QString::number(groups.size(g)) + QStringLiteral("\n");
                }
                return text;
            });
        }
        // The LLOQ is the lowest group of the unbroken accepted run that reaches the top standard.
        int g = G - 1;
        if (g >= start && accepted(g)) {
            bool broken = false;
            // Walks down from the top standard. With groups 5, 4 and 3 accepted and 2 rejected, it
            // stops at 3 and takes that nominal concentration. If group 2 has a NaN CV and a
            // recovery within limits, it is neither rejected nor accepted: the walk steps onto it,
            // marks the run broken and leaves the LLOQ at -1.
            while (g > start && !rule.rejected(cvOf(g - 1), recoveryOf(g - 1))) {
                --g;
                if (!accepted(g)) {
                    broken = true;
                    break;
                }
            }
            if (!broken)
                found = groups.firstValue(g, concentrations);
        }
    } else if (G >= 2) {
        const double none = double(std::numeric_limits<float>::max());
        double lowest = none;
        // In this direction no unbroken run is needed: the smallest nominal concentration among
        // accepted groups wins, whatever their order. Group 0 is always left out.
        for (int g = 1; g < G; ++g) {
            const double c = groups.firstValue(g, concentrations);
            if (accepted(g) && c < lowest)
                lowest = c;
        }
        if (lowest != none)
            found = lowest;
    }
    lloq = found;
    lloqMember = found;

    // An LLOQ below the LOD is raised to the first listed concentration that reaches the LOD. With
    // LOD 3, LLOQ 2 and standards 0, 2, 4, 8 it becomes 4. If no standard reaches the LOD, it
    // keeps its value. An unavailable LOD or LLOQ is -1 and skips this step.
    if (lod > 0.0 && lloq > 0.0 && lod > lloq) {
        qsizetype at = concentrations.size();
        for (qsizetype i = 0; i < concentrations.size(); ++i)
            if (concentrations[i] >= lod) {
                at = i;
                break;
            }
        if (at < concentrations.size())
            lloq = concentrations[at];
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("CurveFit::CalculateStdGoF with LLOQ < LOD: ") + QStringLiteral(" pre LLOQ=")
                + num(lloqMember) + QStringLiteral(" m_xLOD=") + num(lod) + QStringLiteral(" new LLOQ=")
                + num(lloq) + QStringLiteral(" at i=") + QString::number(at));
        // Updated after the log call, which still prints the earlier value from it.
        lloqMember = lloq;
    } else if (competitive) {
        AlgLogger::write(AlgLogger::Info, [&] {
            return QStringLiteral("CurveFit::CalculateStdGoFCIA with LLOQ >= LOD: ")
                + QStringLiteral(" pre LLOQ=") + num(lloqMember) + QStringLiteral(" m_xLOD=") + num(lod)
                + QStringLiteral(" new LLOQ=") + num(lloq);
        });
    }
    return 0;
}

int CurveFit::CalculateStdGoF(const QList<double>& responses, const QList<double>& concentrations,
    const QList<double>& fittedConcentrations, const QList<unsigned char>& replicateCounts,
    bool lloqDirection, double firstNonblankConc, double& rSquared, double& lloq, QList<double>& cv,
    QList<double>& recovery)
{
    // Reads m_fitMinValue and m_xLOD, so the fit and the plate LOD have to be computed before this
    // call. The residual standard deviation and m_xLLOQ are passed by reference and written
    // straight into the object.
    const int rc = standardsGoodness(*this, m_scType, m_fitMinValue, m_xLOD, m_params, false, responses,
        concentrations, fittedConcentrations, replicateCounts, lloqDirection, firstNonblankConc, rSquared,
        m_residualSD, lloq, m_xLLOQ, cv, recovery);
    m_RSquared = rSquared;
    return rc;
}

int CurveFit::CalculateStdGoFCIA(const QList<double>& responses, const QList<double>& concentrations,
    const QList<double>& fittedConcentrations, const QList<unsigned char>& replicateCounts,
    bool lloqDirection, double firstNonblankConc, double& rSquared, double& lloq, QList<double>& cv,
    QList<double>& recovery)
{
    const int rc = standardsGoodness(*this, m_scType, m_fitMinValue, m_xLOD, m_params, true, responses,
        concentrations, fittedConcentrations, replicateCounts, lloqDirection, firstNonblankConc, rSquared,
        m_residualSD, lloq, m_xLLOQ, cv, recovery);
    m_RSquared = rSquared;
    return rc;
}

int CurveFit::CalculateCVAndRecovery(const QList<double>& expectedConcentrations,
    const QList<double>& fittedConcentrations, const QList<unsigned char>& replicateCounts, QList<double>& cv,
    QList<double>& recovery)
{
    // Uses no fitted state, only the lists passed in. Three groups of two wells append three CVs
    // but six recoveries, so the two output lists cannot be read with one index.
    const GroupLayout groups(replicateCounts, fittedConcentrations.size());
    for (int g = 0; g < groups.count(); ++g)
        cv.append(groups.sd(g, fittedConcentrations) * 100.0 / groups.mean(g, fittedConcentrations));
    // One recovery per well here, not per group.
    const qsizetype n = std::min(expectedConcentrations.size(), fittedConcentrations.size());
    // An expected 50 read back as 45 gives 90 percent. The small term keeps an expected 0 from
    // dividing by zero.
    for (qsizetype i = 0; i < n; ++i)
        recovery.append(fittedConcentrations[i] * 100.0 / (expectedConcentrations[i] + 1e-10));
    return 0;
}
