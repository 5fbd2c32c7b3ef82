// Goodness of fit, CV and recovery of the standards.
// Minimal bodies so the library links; the full rules replace them.

#include "CurveFit.h"

int CurveFit::CalculateStdGoF(const QList<double>& responses, const QList<double>& concentrations,
                              const QList<double>& fittedConcentrations, const QList<unsigned char>& replicateCounts,
                              bool lloqDirection, double firstNonblankConc, double& rSquared, double& lloq,
                              QList<double>& cv, QList<double>& recovery)
{
    Q_UNUSED(responses);
    Q_UNUSED(lloqDirection);
    Q_UNUSED(firstNonblankConc);
    rSquared = m_RSquared;
    lloq = m_xLLOQ = -1.0;
    return CalculateCVAndRecovery(concentrations, fittedConcentrations, replicateCounts, cv, recovery);
}

int CurveFit::CalculateStdGoFCIA(const QList<double>& responses, const QList<double>& concentrations,
                                 const QList<double>& fittedConcentrations,
                                 const QList<unsigned char>& replicateCounts, bool lloqDirection,
                                 double firstNonblankConc, double& rSquared, double& lloq, QList<double>& cv,
                                 QList<double>& recovery)
{
    return CalculateStdGoF(responses, concentrations, fittedConcentrations, replicateCounts, lloqDirection,
                           firstNonblankConc, rSquared, lloq, cv, recovery);
}

int CurveFit::CalculateCVAndRecovery(const QList<double>& expectedConcentrations,
                                     const QList<double>& fittedConcentrations,
                                     const QList<unsigned char>& replicateCounts, QList<double>& cv,
                                     QList<double>& recovery)
{
    Q_UNUSED(expectedConcentrations);
    Q_UNUSED(fittedConcentrations);
    Q_UNUSED(replicateCounts);
    cv.clear();
    recovery.clear();
    return 0;
}
