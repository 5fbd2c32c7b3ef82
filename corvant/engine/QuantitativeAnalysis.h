#pragma once
// The quantitation interface of library Corvant: fits standard curves under caller-chosen ids,
// keeps them, and reads concentrations and summaries from them.

#include "CorvantExport.h"
#include "QuantitationTypes.h"

#include <QList>
#include <QMap>
#include <QString>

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
