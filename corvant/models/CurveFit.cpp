/*
 * Holds the state the curve models share and builds common results from their virtual methods.
 * init and setStandardsData store what a later fit reads, while point evaluation, the parameter
 * list and the summary call EvaluateFittedModel and GetModelParameters, so they follow whichever
 * model is behind them.
 */
#include "CurveFit.h"

#include "FitData.h"

CurveFit::CurveFit() = default;

CurveFit::~CurveFit() = default;

int CurveFit::init(int weightingPower, int scType, int maxIters, double tol)
{
    // Shared by all curves, so the latest init of any model decides it.
    FitData::weightingPower = weightingPower;
    this->tol = tol;
    this->maxIters = maxIters;
    m_scType = scType;
    return 0;
}

void CurveFit::setParams(QuantitativeAnalysisParams* params)
{
    m_params = params;
}

int CurveFit::EvaluateCurvePoints(QList<QPointF>& points)
{
    for (QPointF& p : points)
        p.setY(EvaluateFittedModel(p.x()));
    return 0;
}

int CurveFit::GetFittedCurveParameters(int& typeCode, QList<QList<double>>& parameters)
{
    typeCode = 1;
    parameters.resize(1);
    QList<double>& values = parameters.first();
    // The leading 0.0 puts top at index 1, and the list ends with six values.
    values.resize(1, 0.0);
    double top = 0.0, bottom = 0.0, ec50 = 0.0, slope = 0.0, asymmetry = 0.0;
    GetModelParameters(&top, &bottom, &ec50, &slope, &asymmetry);
    values << top << bottom << ec50 << slope << asymmetry;
    return 0;
}

void CurveFit::GetCurveSummary(CurveSummary& summary)
{
    // The limits copied below stay -1 until something computes them.
    GetModelParameters(&summary.top, &summary.bottom, &summary.EC50, &summary.slope, &summary.asymmetry);
    summary.rSquared = m_RSquared;
    summary.fitStdError = m_residualSD;
    summary.LOD = m_xLOD;
    summary.LLOQ = m_xLLOQ;
    summary.MDC = m_xMDC;
}

// The list lengths are not compared here; matching them is up to the caller.
int CurveFit::setStandardsData(const QList<double>& sortedDEs, const QList<double>& sortedEPs,
    const QList<double>& DEPs, const QList<double>& sortCs, const QList<unsigned char>& reps)
{
    m_sortedDEs = sortedDEs;
    m_sortedEPs = sortedEPs;
    m_DEPs = DEPs;
    m_sortCs = sortCs;
    m_reps = reps;
    return 0;
}

int CurveFit::getStandardsData(
    QList<double>& responses, QList<double>& concentrations, QList<unsigned char>& reps)
{
    responses = m_sortedDEs;
    concentrations = m_sortCs;
    reps = m_reps;
    return 0;
}
