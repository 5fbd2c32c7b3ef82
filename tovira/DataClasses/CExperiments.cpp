/*
 * Edits curves and their sample groups inside the experiments of a test and tells listeners what
 * changed. An edit finds its experiment by id, lets the experiment object do the work, and emits
 * signals only after the lookup has succeeded. The specific signal, such as curveInserted, follows
 * the change and comes before dataChanged, so a directly connected receiver already reads the new
 * state. The two group slots carry removals and renames of plate groups into the curves that refer
 * to them by name.
 */
#include "CExperiments.h"

#include "CGroupData.h"

#include <QDebug>

CExperiments::CExperiments(QObject* parent)
    : CTestDataManager(parent)
{
}

const CExperimentData* CExperiments::at(int index) const
{
    // The cast is unchecked, so this manager may only hold CExperimentData items, the type
    // createItem makes. The same holds for editableAt.
    return static_cast<const CExperimentData*>(CTestDataManager::at(index));
}

const CExperimentData* CExperiments::byId(int id) const
{
    // An unknown id gives a negative index, which ends here as null and is not passed on to at.
    const int index = indexOfId(id);
    return index < 0 ? nullptr : at(index);
}

CExperimentData* CExperiments::editableAt(int index)
{
    return static_cast<CExperimentData*>(CTestDataManager::editableAt(index));
}

CExperimentData* CExperiments::editableById(int id)
{
    const int index = indexOfId(id);
    return index < 0 ? nullptr : editableAt(index);
}

QString CExperiments::defaultName() const
{
    return QStringLiteral("Experiment 1");
}

std::unique_ptr<CTestData> CExperiments::createItem() const
{
    return std::make_unique<CExperimentData>();
}

// Valid indexes run from 0 to curveCount() - 1. With 3 curves, index 3 is refused here, although
// insertCurve takes it as the append position. An unknown experiment id gives null without a log
// line.
CExperimentData* CExperiments::curveOwner(int experimentId, int curveIndex)
{
    CExperimentData* experiment = editableById(experimentId);
    if (!experiment)
        return nullptr;
    if (curveIndex < 0 || curveIndex >= experiment->curveCount()) {
        qWarning() << "No curve" << curveIndex << "in experiment" << experimentId;
        return nullptr;
    }
    return experiment;
}

// The index may equal curveCount(), which appends: with 3 curves, 0 to 3 are accepted. A refusal
// returns false before any signal is sent.
bool CExperiments::insertCurve(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit,
    QColor color, bool standardAsSampleGroup)
{
    CExperimentData* experiment = editableById(experimentId);
    // The signals carry the index, so it must be the one the curve really gets.
    if (!experiment || curveIndex < 0 || curveIndex > experiment->curveCount())
        return false;
    if (!experiment->insertCurve(curveIndex, standardName, fit, color))
        return false;
    emit curveInserted(experimentId, curveIndex, standardName, fit);
    // The group is added after curveInserted, so receivers know the curve before they hear of a
    // group belonging to it. Both steps share the one dataChanged at the end.
    if (standardAsSampleGroup) {
        experiment->addSampleGroup(curveIndex, standardName, CGroupData::colorForType(CGroupData::Standard));
        emit sampleGroupAdded(experimentId, curveIndex, standardName);
    }
    emit dataChanged(experimentId);
    return true;
}

bool CExperiments::appendCurve(
    int experimentId, QString standardName, CCurveFitMap fit, QColor color, bool standardAsSampleGroup)
{
    const CExperimentData* experiment = byId(experimentId);
    if (!experiment)
        return false;
    // The current count is the index just behind the last curve, which insertCurve accepts as its
    // upper limit.
    return insertCurve(
        experimentId, experiment->curveCount(), standardName, fit, color, standardAsSampleGroup);
}

bool CExperiments::addCurve(int experimentId, QString standardName, bool standardAsSampleGroup)
{
    // The curve starts with an empty fit map and an invalid colour. It is refused when the
    // experiment offers no fit names for this standard.
    const CExperimentData* experiment = byId(experimentId);
    if (!experiment || experiment->availableFitNames(standardName).isEmpty())
        return false;
    return appendCurve(experimentId, standardName, CCurveFitMap(), QColor(), standardAsSampleGroup);
}

bool CExperiments::replaceCurve(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit,
    QColor color, bool standardAsSampleGroup)
{
    // The index is not tested here; a false result from the experiment ends the call before any
    // signal.
    CExperimentData* experiment = editableById(experimentId);
    if (!experiment || !experiment->replaceCurve(curveIndex, standardName, fit, color, standardAsSampleGroup))
        return false;
    emit curveChanged(experimentId, curveIndex, standardName, fit);
    emit dataChanged(experimentId);
    return true;
}

// Returns the given index whether or not a curve was removed, so the result does not tell success
// from failure.
int CExperiments::removeCurve(int experimentId, int curveIndex)
{
    CExperimentData* experiment = curveOwner(experimentId, curveIndex);
    if (!experiment)
        return curveIndex;
    // The names are held in a list of their own, so removing groups from the curve does not
    // disturb the loop. Each group is announced while the curve still exists, so curveIndex in
    // sampleGroupRemoved still means this curve.
    const QStringList sampleGroups = experiment->sampleGroups(curveIndex);
    for (qsizetype i = sampleGroups.size() - 1; i >= 0; --i) {
        experiment->removeSampleGroup(curveIndex, sampleGroups.at(i));
        emit sampleGroupRemoved(experimentId, curveIndex, sampleGroups.at(i));
    }
    experiment->removeCurve(curveIndex);
    emit curveRemoved(experimentId, curveIndex);
    emit dataChanged(experimentId);
    return curveIndex;
}

void CExperiments::addSampleGroup(int experimentId, int curveIndex, QString name, QColor color)
{
    CExperimentData* experiment = curveOwner(experimentId, curveIndex);
    // When the experiment declines the group, no signal is sent.
    if (!experiment || !experiment->addSampleGroup(curveIndex, name, color))
        return;
    emit sampleGroupAdded(experimentId, curveIndex, name);
    emit dataChanged(experimentId);
}

void CExperiments::addSampleGroups(
    int experimentId, int curveIndex, const QStringList& names, const QList<QColor>& colors)
{
    CExperimentData* experiment = curveOwner(experimentId, curveIndex);
    if (!experiment)
        return;
    // Only names that were really added are announced. If 2 of 5 names are new, receivers get two
    // sampleGroupAdded signals but a single dataChanged.
    const QStringList added = experiment->addSampleGroups(curveIndex, names, colors);
    for (const QString& name : added)
        emit sampleGroupAdded(experimentId, curveIndex, name);
    if (!added.isEmpty())
        emit dataChanged(experimentId);
}

void CExperiments::addSampleGroupToAllCurves(int experimentId, QString name, QColor color)
{
    const CExperimentData* experiment = byId(experimentId);
    if (!experiment)
        return;
    // Each curve goes through addSampleGroup, so dataChanged is sent once for each curve that took
    // the group, not once for the whole call.
    for (int i = 0; i < experiment->curveCount(); ++i)
        addSampleGroup(experimentId, i, name, color);
}

void CExperiments::removeSampleGroup(int experimentId, int curveIndex, QString name)
{
    CExperimentData* experiment = curveOwner(experimentId, curveIndex);
    if (!experiment || !experiment->removeSampleGroup(curveIndex, name))
        return;
    emit sampleGroupRemoved(experimentId, curveIndex, name);
    emit dataChanged(experimentId);
}

void CExperiments::removeSampleGroupFromAllCurves(int experimentId, QString name)
{
    const CExperimentData* experiment = byId(experimentId);
    if (!experiment)
        return;
    // Removing a sample group leaves the number of curves alone, so counting upwards skips none.
    for (int i = 0; i < experiment->curveCount(); ++i)
        removeSampleGroup(experimentId, i, name);
}

int CExperiments::setCurveColor(int experimentId, int curveIndex, QColor color)
{
    CExperimentData* experiment = curveOwner(experimentId, curveIndex);
    if (!experiment)
        return curveIndex;
    experiment->setCurveColor(curveIndex, color);
    // The curve is read after the change. There is no separate colour signal, so curveChanged
    // carries the unchanged name and fit.
    const ExperimentCurve curve = experiment->curves().at(curveIndex);
    emit curveChanged(experimentId, curveIndex, curve.standardName(), curve.fitMap());
    emit dataChanged(experimentId);
    return curveIndex;
}

int CExperiments::setSampleGroupColor(int experimentId, int curveIndex, QString name, QColor color)
{
    CExperimentData* experiment = curveOwner(experimentId, curveIndex);
    if (!experiment)
        return curveIndex;
    experiment->setSampleGroupColor(curveIndex, name, color);
    // A group's colour is reported as a change of the curve that holds it.
    const ExperimentCurve curve = experiment->curves().at(curveIndex);
    emit curveChanged(experimentId, curveIndex, curve.standardName(), curve.fitMap());
    emit dataChanged(experimentId);
    return curveIndex;
}

void CExperiments::setExperimentType(int experimentId, int type)
{
    if (CExperimentData* experiment = editableById(experimentId))
        experiment->setType(type);
}

QList<CExperimentData> CExperiments::experiments() const
{
    // The result holds copies in index order; changing them does not touch the managed
    // experiments.
    QList<CExperimentData> result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i)
        result.append(*at(i));
    return result;
}

namespace {

// A name counts as used when it is the standard of a curve or one of a curve's sample groups.
bool usesGroup(const CExperimentData& experiment, const QString& groupName)
{
    const QList<ExperimentCurve> curves = experiment.curves();
    for (const ExperimentCurve& curve : curves) {
        if (curve.standardName() == groupName || curve.sampleGroups().contains(groupName))
            return true;
    }
    return false;
}

} // namespace

void CExperiments::groupRemovedOnPlate(int plateId, QString groupName)
{
    Q_UNUSED(plateId)
    // Experiments that do not use the group are passed over without a lookup by id, so a removal
    // costs little however many experiments there are.
    for (int index = 0; index < count(); ++index) {
        const CExperimentData* experiment = at(index);
        if (!usesGroup(*experiment, groupName))
            continue;
        const int id = idAt(index);
        if (experiment->fitsByStandard().contains(groupName)) {
            int curve = 0;
            // The index moves on only when a curve stays, because a removal brings the next curve
            // to the same index. With standards A, B, B and B removed, index 1 is removed twice
            // and the loop ends with one curve left.
            while (curve < experiment->curveCount()) {
                if (experiment->curves().at(curve).standardName() == groupName)
                    removeCurve(id, curve);
                else
                    ++curve;
            }
        }
        // The group may still be a sample group of curves that use other standards, so those are
        // cleared as well.
        removeSampleGroupFromAllCurves(id, groupName);
    }
}

void CExperiments::groupRenamed(int plateId, QString oldName, QString newName)
{
    Q_UNUSED(plateId)
    const QList<int> experimentIds = ids();
    // The ids are collected first and each is looked up again, so an experiment that a receiver of
    // dataChanged removes meanwhile is skipped as null.
    for (int id : experimentIds) {
        CExperimentData* experiment = editableById(id);
        if (experiment && experiment->renameGroup(oldName, newName))
            emit dataChanged(id);
    }
}
