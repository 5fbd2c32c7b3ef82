/*
 * Turns the engine's findings for one standard curve into child commands that run as one undo
 * step. A subclass's buildChildren gathers the outlier wells through findOutliers, which calls
 * currentCurve and collectOutliers per analyte, and then adds children with addReplaceChild and
 * addSelectChild. The children have to exist before the base redo, which runs them; the plates'
 * curve cache is saved between the two for undo.
 */
#include "OptimizeCurveCommand.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CTest.h"
#include "MultiPlateSelectOutliersCommand.h"
#include "QReplaceStandardCurveCommand.h"
#include "StandardCurve.h"

#include <QStringList>

const QString OptimizeCurveCommand::outlierReason = QStringLiteral("Set by optimize outliers command");

OptimizeCurveCommand::OptimizeCurveCommand(int experimentId, const QSharedPointer<CTest>& test,
    const QString& standardName, const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
    : QExperimentCommand(experimentId, test ? test->experiments() : nullptr, parent)
    , m_plates(test ? test->plates() : nullptr)
    , m_analytes(test ? test->analytes() : nullptr)
    , m_standardName(standardName)
    , m_currentFit(fit)
    , m_analyte(analyte)
{
}

void OptimizeCurveCommand::redo()
{
    if (!m_childrenBuilt) {
        buildChildren();
        m_childrenBuilt = true;
    }
    // Taken before the children run, so it holds the curves as they were before the edit.
    if (m_plates)
        m_cacheBeforeRedo = m_plates->curveCache();
    QExperimentCommand::redo();
}

void OptimizeCurveCommand::undo()
{
    // The base undo comes first because undoing the outlier child refreshes curves itself; the
    // saved cache has to be set last to win.
    QExperimentCommand::undo();
    // The curves fitted before the redo are used again instead of refitting them.
    if (m_plates)
        m_plates->setCurveCache(m_cacheBeforeRedo);
}

QList<int> OptimizeCurveCommand::analyteList() const
{
    // Zero counts as an id: 0 gives { 0 }, while -1 gives the ids of all analytes, or an empty
    // list without a test.
    if (m_analyte >= 0)
        return { m_analyte };
    return m_analytes ? m_analytes->ids() : QList<int>();
}

CCurveFit::FitOption OptimizeCurveCommand::currentOption(int analyteId) const
{
    return CCurveFit::FitOption(m_currentFit.value(analyteId, CCurveFit::FourPL));
}

// Needs a non-null m_plates, which findOutliers checks before it calls this.
StandardCurve OptimizeCurveCommand::currentCurve(int analyteId) const
{
    return m_plates->standardCurve(m_standardName, currentOption(analyteId), analyteId);
}

void OptimizeCurveCommand::collectOutliers(int analyteId, const StandardCurve& curve,
    const QList<int>& outlierIndexes, QMap<int, QList<ExcludedWell>>& byPlate)
{
    const int plateId = m_plates->plateIdOfGroup(m_standardName);
    if (plateId < 0)
        return;
    const QList<CWellLocation> pointWells = curve.pointWells();
    // With points in A1, A2 and B1, the indexes { 0, 2, 5 } add A1 and B1 and drop 5.
    for (int index : outlierIndexes) {
        // The engine's indexes are positions in the point lists; anything else is ignored.
        if (index < 0 || index >= pointWells.size())
            continue;
        const CWellLocation& well = pointWells.at(index);
        byPlate[plateId].append(ExcludedWell(analyteId, well, outlierReason));
        // Keyed by well, so an outlier of two analytes is named once in selectionText but has two
        // entries in byPlate.
        m_selectedWells.insert(well, true);
    }
}

void OptimizeCurveCommand::addReplaceChild(const CCurveFitMap& newFit)
{
    const CExperimentData* experiment = experiments() ? experiments()->byId(m_experimentId) : nullptr;
    if (!experiment)
        return;
    const int curveIndex = experiment->indexOfCurve(m_standardName, m_currentFit);
    // The lookup needs both the name and the fit map to match; without a match there is no fit
    // change to carry out.
    if (curveIndex < 0)
        return;
    new QReplaceStandardCurveCommand(m_experimentId, experiments(), curveIndex, m_standardName, newFit,
        experiment->curveColor(curveIndex), true, this);
}

void OptimizeCurveCommand::addSelectChild(const QMap<int, QList<ExcludedWell>>& byPlate)
{
    // The parent argument makes this command the owner of the child. An empty map still adds one,
    // whose redo flags nothing.
    new MultiPlateSelectOutliersCommand(byPlate, m_plates, this);
}

QString OptimizeCurveCommand::selectionText() const
{
    QStringList names;
    for (auto it = m_selectedWells.cbegin(); it != m_selectedWells.cend(); ++it)
        names.append(it.key().toString());
    return m_standardName + QStringLiteral(", outliers selected: ")
        + (names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")));
}
