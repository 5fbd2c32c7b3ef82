#pragma once
// The quantitation interface of library Corvant: fits standard curves under caller-chosen ids,
// keeps them, and reads concentrations and summaries from them.

#include "CorvantExport.h"
#include "QuantitationTypes.h"

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

class AlgConfig;
class AlgLogger;
class CurveFit;

class CORVANT_EXPORT QuantitativeAnalysis
{
public:
    QuantitativeAnalysis();
    virtual ~QuantitativeAnalysis();

    // A copy would share the stored curves, and both destructors would delete them.
    QuantitativeAnalysis(const QuantitativeAnalysis&) = delete;
    QuantitativeAnalysis& operator=(const QuantitativeAnalysis&) = delete;

    // Loads the algorithm configuration (and, when logging, opens the library log) once;
    // later calls return true and change nothing. params stays the caller's.
    bool initialize(QString algConfigPath, QuantitativeAnalysisParams* params, bool logging);
    // Destroys every stored curve and empties the store.
    void cleanUp();
    // The library-wide configuration and log; null when none was loaded or opened.
    AlgConfig* GetAlgConfig();
    AlgLogger* GetAlgLogger();

    // Fits one non-competitive standard curve of the given type and stores it under scID
    // (replacing and destroying what the id held). 0, -1 when a step failed, -2 for a type
    // that is not supported.
    int fitStandardCurve(QString scID, const QList<double>& DEs, const QList<double>& EPs,
                         QList<double> concentrations, QList<unsigned char> reps, SCTypes scType, int nPoints,
                         QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& sortCs,
                         QList<double>& DEPs, QList<double>& xCEs, QList<QPointF>& curvePoints,
                         double& rSquared, double& LLOQ, double& slope, double& LOD, QList<double>& cv,
                         QList<double>& recovery);
    // Parameters of a stored curve; -2 when scID holds no curve.
    int getFittedCurveParameters(QString scID, int& typeCode, QList<QList<double>>& parameters);
    // Responses of a stored curve at the given concentrations; -2 when scID holds no curve.
    int evaluateFittedModel(QString scID, const QList<double>& concentrations, QList<double>& responses);
    // Concentrations, intervals and flags of samples read from a stored curve; -2 when scID
    // holds no curve, -1 when the curve could not read them.
    int estimateConcentration(QString scID, const QList<double>& DEs, const QList<double>& EPs,
                              const QList<double>& expectedConcs, double significance,
                              QList<double>& blendedDEPs, QList<double>& xCEs,
                              QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
                              QList<BackCalcFlag>& BCFlags);

    // Curve types tried, in this order, by the best-model and automatic fits.
    static constexpr SCTypes BestFitCurves[] = {SCUni4PL, SCUni5PL, SCRobust4PL, SCRobust5PL};
    static constexpr int BestFitCurvesNum = 4;
    static constexpr SCTypes AutoFitCurves[] = {SCUni4PL, SCUni5PL};
    static constexpr int AutoFitCurvesNum = 2;

protected:
    // Fits the standards as a competitive curve and answers whether they fall with concentration.
    bool checkCompetitativeAssay(const QList<double>& responses, QList<double> concentrations,
                                 QList<unsigned char> reps);
    // Standards in ascending order of concentration, counts reversed, and the first non-blank
    // concentration; zero concentrations are moved below it. Always 0.
    int DetectFirstNonBlankConc(const QList<double>& responses, const QList<double>& concentrations,
                                const QList<unsigned char>& reps, QList<double>& orderedResponses,
                                QList<double>& orderedConcentrations, QList<unsigned char>& countsOut,
                                double& firstNonblankConc);
    // Appends the (concentration, response) pairs in ascending order of concentration.
    void sortConsResps(const QList<double>& concentrations, const QList<double>& responses,
                       QList<double>& sortedConcentrations, QList<double>& sortedResponses);

    QuantitativeAnalysisParams* m_params = nullptr; // the caller's; not owned

public:
    // Values of the curve most recently fitted or looked up; the program reads it directly.
    CurveSummary m_summary;

protected:
    bool m_initialized = false;
    QMap<QString, CurveFit*> m_curves; // owned curve objects by curve id
};
