#pragma once
// The quantitation interface of library Corvant: fits standard curves under caller-chosen ids,
// keeps them, and reads concentrations and summaries from them.

#include "CorvantExport.h"
#include "QuantitationTypes.h"

#include <QList>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <utility>

class AlgConfig;
class AlgLogger;
class CurveFit;

// Outcome of a curve-similarity and relative-potency test. The library writes rp_ll and rp_ul
// only when it computed them; otherwise they keep what the caller put there.
struct SuitabilityTesting
{
    bool suitable = false; // slopes equivalent within the margin
    double parallelism = -1.0; // exp(reference slope - test slope); 0 when not suitable
    double relativePotency = -1.0; // -1 when not suitable
    double rp_ll = -1.0; // confidence limits of the relative potency
    double rp_ul = -1.0;
};

class CORVANT_EXPORT QuantitativeAnalysis
{
public:
    QuantitativeAnalysis();
    virtual ~QuantitativeAnalysis();

    // The stored curves are owned, one object per id.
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
        QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& sortCs, QList<double>& DEPs,
        QList<double>& xCEs, QList<QPointF>& curvePoints, double& rSquared, double& LLOQ, double& slope,
        double& LOD, QList<double>& cv, QList<double>& recovery);
    // Why the last call of fitStandardCurve or fitStandardCurveCIA, the searches' own calls included,
    // failed; FitFailureNone after one that succeeded.
    FitFailure lastFitFailure() const { return m_lastFitFailure; }
    // Parameters of a stored curve; -2 when scID holds no curve.
    int getFittedCurveParameters(QString scID, int& typeCode, QList<QList<double>>& parameters);
    // Responses of a stored curve at the given concentrations; -2 when scID holds no curve.
    int evaluateFittedModel(QString scID, const QList<double>& concentrations, QList<double>& responses);
    // Concentrations, intervals and flags of samples read from a stored curve; -2 when scID
    // holds no curve, -1 when the curve could not read them.
    int estimateConcentration(QString scID, const QList<double>& DEs, const QList<double>& EPs,
        const QList<double>& expectedConcs, double significance, QList<double>& blendedDEPs,
        QList<double>& xCEs, QList<std::pair<double, double>>& concIntervals, QList<FittedConcFlag>& FCFlags,
        QList<BackCalcFlag>& BCFlags);

    // Fits one competitive (falling) standard curve of type 2, 3 or 16-19 and stores it under scID.
    // 0, -1 when a step failed, -2 for a type that is not supported; a failure leaves the
    // stored curves and m_summary as they were.
    int fitStandardCurveCIA(QString scID, const QList<double>& yResps, QList<double> xCs,
        QList<unsigned char> reps, SCTypes type, int curvePointCount, QList<double>& fittedConcentrations,
        QList<QPointF>& curvePoints, double& rSquared, double& lloq, double& slope, double& lod,
        QList<double>& groupCVs, QList<double>& groupRecoveries);
    // Concentrations, intervals and flags of samples read from a stored competitive curve;
    // -2 when scID holds no curve, -1 when the curve could not read them.
    int estimateConcentrationCIA(QString scID, const QList<double>& yResps,
        const QList<double>& expectedConcentrations, double significance, QList<double>& concentrations,
        QList<std::pair<double, double>>& concentrationRanges, QList<FittedConcFlag>& fittedConcFlags,
        QList<BackCalcFlag>& backCalcFlags);
    // Parallel-line test of a stored test curve against a stored reference curve, with the relative
    // potency. 0 done, -1 not testable, -2 an id holds no curve.
    int assessCurvesSimilarity(
        QString refID, QString testID, double& relativePotency, SuitabilityTesting& result);

    // Chooses the curve type and removes outliers until the LLOQ is acceptable, then stores the best
    // fit under scID. 0, or the code of the step that failed (the outlier list is then empty).
    int autoFitStandardCurve(QString scID, const QList<double>& yResps, QList<double> xCs,
        QList<unsigned char> reps, int nPoints, SCTypes& scFittedType, QList<QPointF>& curvePoints,
        QList<int>& outliers, double& rSquared, double& LLOQ, double& slope, double& LOD);
    // Input indices of the points to exclude so that a curve of scType reaches an acceptable LLOQ;
    // keeps no curve. 0, or the code of the step that failed (the outlier list is then empty).
    int identifyCurveOutliers(const QList<double>& yResps, QList<double> xCs, QList<unsigned char> reps,
        SCTypes scType, QList<int>& outliers);
    // Fits every type of BestFitCurves and stores the one with the lowest LLOQ under scID.
    // 0 when a fit was chosen and stored, otherwise -1.
    int bestCurveFit(QString scID, const QList<double>& yResps, QList<double> xCs, QList<unsigned char> reps,
        int nPoints, SCTypes& scType, QList<QPointF>& curvePoints, double& rSquared, double& LLOQ,
        double& slope, double& LOD);

    // Curve types tried, in this order, by the best-model and automatic fits.
    static constexpr SCTypes BestFitCurves[] = { SCUni4PL, SCUni5PL, SCRobust4PL, SCRobust5PL };
    static constexpr int BestFitCurvesNum = 4;
    static constexpr SCTypes AutoFitCurves[] = { SCUni4PL, SCUni5PL };
    static constexpr int AutoFitCurvesNum = 2;

protected:
    // Fits the standards as a competitive curve and answers whether they fall with concentration.
    bool checkCompetitativeAssay(
        const QList<double>& responses, QList<double> concentrations, QList<unsigned char> reps);
    // Standards in ascending order of concentration, counts reversed, and the first non-blank
    // concentration; zero concentrations are moved below it. Always 0.
    int DetectFirstNonBlankConc(const QList<double>& responses, const QList<double>& concentrations,
        const QList<unsigned char>& reps, QList<double>& orderedResponses,
        QList<double>& orderedConcentrations, QList<unsigned char>& countsOut, double& firstNonblankConc);
    // Appends the (concentration, response) pairs in ascending order of concentration.
    void sortConsResps(const QList<double>& concentrations, const QList<double>& responses,
        QList<double>& sortedConcentrations, QList<double>& sortedResponses);

    // Parallelism and relative potency of test against reference; 0 completed, -1 not testable.
    int testEquivalenceSimilarity(CurveFit* reference, CurveFit* test, SuitabilityTesting& result);
    // Trims both segments (counts, x, y) in place to the common run of at least minGroups groups
    // whose line slopes agree best. Always 0.
    int SelectLinearRange(int minGroups, QList<unsigned char>& refReps, QList<double>& refX,
        QList<double>& refY, QList<unsigned char>& testReps, QList<double>& testX, QList<double>& testY);
    // Interval of the absolute slope difference of two lines, +/- two standard errors. Always 0.
    int FindConfIntervalSlopeDiff(const QList<double>& refX, const QList<double>& refY, double refSlope,
        const QList<double>& testX, const QList<double>& testY, double testSlope, double& lower,
        double& upper);
    // Variances of intercept and slope of two given lines, and the covariance of each pair. Always 0.
    int CalculateVarianceOfEstimators(const QList<double>& x1, const QList<double>& y1, double intercept1,
        double slope1, const QList<double>& x2, const QList<double>& y2, double intercept2, double slope2,
        double& varIntercept1, double& varSlope1, double& covariance1, double& varIntercept2,
        double& varSlope2, double& covariance2);

    // (concentration, response) of an input point -> its index in the input lists.
    using PointIndexMap = QMap<std::pair<double, double>, int>;

    // Fits every type of AutoFitCurves under scID + "_" + index + "_type_" + type and leaves the
    // one with the lowest LLOQ under its own id (fittedID). The result of the last type's fit.
    int optFitWLS(QString scID, const QList<double>& yResps, const QList<double>& xCs,
        const QList<unsigned char>& reps, int nPoints, QString& fittedID, SCTypes& scType,
        QList<QPointF>& curvePoints, double& rSquared, double& LLOQ, double& slope, double& LOD);
    // Next outlier candidate by falling value, preferring the reference point's group; -1 when none.
    int findNextOutlier(const QList<double>& values, const QList<unsigned char>& layout,
        const QList<unsigned char>& groupSizes, const QList<int>& excluded, int reference, int n) const;

    // LLOQ at or below the target (within single-precision epsilon), and not negative.
    bool CheckCurLLOQForAcceptance(double currentLLOQ, double targetLLOQ) const;
    // Target LLOQ: the concentration of the second-lowest group; -1 (accepts nothing) when there
    // is no such group. Always 0.
    int FindAcceptableLLOQ(
        const QList<double>& xCs, const QList<unsigned char>& reps, int std_pts, double& targetLLOQ) const;
    int FindLinearIndexFromConc(const QList<double>& values, double x) const;
    int FindLinearIndexFromRepIndex(const QList<unsigned char>& reps, int nPoints, int repIndex) const;
    int FindRepsIndexFromLinearIndex(const QList<unsigned char>& reps, int nPoints, int linearIndex) const;
    int GetOutlierIndex(const QList<double>& yResps, const QList<double>& xCs, int localOLIdx,
        PointIndexMap& pointIndex) const;
    int UpdateOutlierIndex(const QList<double>& yResps, const QList<double>& xCs, int localOLIdx,
        PointIndexMap& pointIndex, QList<int>& outliers) const;
    bool IsOutlierVisited(const QList<double>& yResps, const QList<double>& xCs, int localOLIdx,
        QList<int>& visited, PointIndexMap& pointIndex) const;
    // Puts the three lists, reversed, in front of the outputs; indexMap gets n-1 .. 0 appended.
    void ReverseXConsYRespsReps(const QList<double>& xCs, const QList<double>& yResps,
        const QList<unsigned char>& reps, QList<double>& outCs, QList<double>& outResps,
        QList<unsigned char>& outReps, QList<int>& indexMap) const;

    // Divide values in place by each point's response, group mean or group median.
    void ApplyWeigting(
        const QList<double>& yResps, const QList<unsigned char>& reps, QList<double>& values) const;
    void ApplyWeigtingMean(
        const QList<double>& yResps, const QList<unsigned char>& reps, QList<double>& values) const;
    void ApplyWeigtingRobust(
        const QList<double>& yResps, const QList<unsigned char>& reps, QList<double>& values) const;

    // Drops one replicate next to the group of the current LLOQ; the input index of the dropped
    // point, or -1 (outputs untouched) when none may go.
    int pruneReplicatesAroundCurrentLLOQ(const QList<double>& yResps, const QList<double>& xCs,
        const QList<unsigned char>& reps, double LLOQ, QList<double>& nextResps, QList<double>& nextCs,
        QList<unsigned char>& nextReps) const;
    int pruneReplicatesAtTOC(const QList<double>& yResps, const QList<double>& xCs,
        const QList<unsigned char>& reps, double LLOQ, QList<double>& nextResps, QList<double>& nextCs,
        QList<unsigned char>& nextReps) const;

    // Competitive twins of the searches above, over the competitive curve types.
    int autoFitStandardCurveCIA(QString scID, const QList<double>& yResps, QList<double> xCs,
        QList<unsigned char> reps, int nPoints, SCTypes& scFittedType, QList<QPointF>& curvePoints,
        QList<int>& outliers, double& rSquared, double& LLOQ, double& slope, double& LOD);
    int optFitWLSCIA(QString scID, const QList<double>& yResps, const QList<double>& xCs,
        const QList<unsigned char>& reps, int nPoints, QString& fittedID, SCTypes& scType,
        QList<QPointF>& curvePoints, double& rSquared, double& LLOQ, double& slope, double& LOD);
    int identifyCurveOutliersCIA(const QList<double>& yResps, QList<double> xCs, QList<unsigned char> reps,
        SCTypes scType, QList<int>& outliers);
    int bestCurveFitCIA(QString scID, const QList<double>& yResps, QList<double> xCs,
        QList<unsigned char> reps, int nPoints, SCTypes& scType, QList<QPointF>& curvePoints,
        double& rSquared, double& LLOQ, double& slope, double& LOD);

    // The searches are written once for rising and falling standards.
    friend class CurveSearch;

    QuantitativeAnalysisParams* m_params = nullptr; // the caller's; not owned

public:
    // Values of the curve most recently fitted or looked up; the program reads it directly.
    CurveSummary m_summary;

protected:
    using CurveStore = std::map<QString, std::unique_ptr<CurveFit>>;

    // The curve stored under id; null when the id holds none (a failed fit may store null).
    CurveFit* storedCurve(const QString& id) const;
    // Stores curve under id and destroys the curve the id held before.
    void storeCurve(const QString& id, std::unique_ptr<CurveFit> curve);

    bool m_initialized = false;
    CurveStore m_curves; // curve objects by curve id
    FitFailure m_lastFitFailure = FitFailureNone;
};
