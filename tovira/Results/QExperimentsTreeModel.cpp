/*
 * Mirrors the experiments manager as a tree of experiments, their curves and the sample groups of
 * each curve. Edits, removals and drops do not touch the rows: they become commands run by the
 * test, and the manager's signals then change the tree, so undo and redo take the same way back.
 * Rows are matched to the manager by position, so each handler must keep the order of experiments
 * and curves the same on both sides. The star on the first curve of a relative potency experiment
 * depends on position too and is worked out again after experiments or curves are added, curves
 * are removed or an experiment's data changes.
 */
#include "QExperimentsTreeModel.h"

#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTreeItem.h"
#include "Commands.h"
#include "DragDropGroup.h"
#include "ExperimentDropRule.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"

#include <QMimeData>

namespace {

// Private to the tree: whether a curve row shows the reference star.
constexpr int referenceMarkRole = Qt::UserRole + 1;

} // namespace

// Counts the ancestors: 0 for an experiment, 1 for a curve, 2 for a sample group. An invalid index
// gives 0 as well, so callers that must tell the empty area from an experiment have to check
// isValid() themselves.
int QExperimentsTreeModel::depthOf(const QModelIndex& index)
{
    int depth = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    return depth;
}

QExperimentsTreeModel::QExperimentsTreeModel(QSharedPointer<CTest> test, QObject* parent)
    : QTreeModel(parent)
    , m_quantitativeIcon(ResourceIcons::icon(QStringLiteral(":/resources/Test Tube-48.png")))
    , m_curveIcon(ResourceIcons::icon(QStringLiteral(":/resources/std-curve-plot.png")))
    , m_relativePotencyIcon(ResourceIcons::icon(QStringLiteral(":/resources/Line Chart-48.png")))
    , m_referenceCurveIcon(ResourceIcons::icon(QStringLiteral(":/resources/icons8-star-filled-48.png")))
    , m_test(std::move(test))
    , m_root(std::make_unique<CTreeItem>(QMap<int, QVariant> { { Qt::DisplayRole, QStringLiteral("Name") } }))
{
    // Experiments that already exist go through the same handler as later ones. They are added in
    // ascending order because the handler refuses an index beyond the current row count.
    const int count = experiments()->count();
    for (int index = 0; index < count; ++index)
        onExperimentAdded(index);
    connectToExperiments();
}

QExperimentsTreeModel::~QExperimentsTreeModel() = default;

QVariant QExperimentsTreeModel::data(const QModelIndex& index, int role) const
{
    // The type is read where it is kept: a new experiment takes it only after the manager announced
    // the experiment.
    if (role == Qt::DecorationRole && index.isValid() && !index.parent().isValid()) {
        const CExperimentData* experiment = experimentOfRow(index);
        if (!experiment)
            return {};
        // Any type other than RelativePotency gets the quantitative icon. Experiment items hold no
        // icon of their own, so this is where it comes from.
        return experiment->type() == CExperimentData::RelativePotency ? m_relativePotencyIcon
                                                                      : m_quantitativeIcon;
    }
    return QTreeModel::data(index, role);
}

CTreeItem* QExperimentsTreeModel::rootItem() const
{
    return m_root.get();
}

CExperiments* QExperimentsTreeModel::experiments() const
{
    return m_test->experiments();
}

bool QExperimentsTreeModel::mayEditLayout() const
{
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    // Without a policy the answer is no, which leaves the tree without editing and drop flags.
    return policy && policy->hasPermission(SecurityPolicy::EditLayout);
}

void QExperimentsTreeModel::connectToExperiments()
{
    CExperiments* manager = experiments();
    connect(manager, &CTestDataManager::dataAdded, this, &QExperimentsTreeModel::onExperimentAdded);
    connect(manager, &CTestDataManager::aboutToRemoveData, this,
        &QExperimentsTreeModel::onExperimentAboutToBeRemoved);
    connect(manager, &CTestDataManager::nameChanged, this, &QExperimentsTreeModel::onExperimentNameChanged);
    connect(manager, &CExperiments::curveInserted, this, &QExperimentsTreeModel::onCurveInserted);
    connect(manager, &CExperiments::curveRemoved, this, &QExperimentsTreeModel::onCurveRemoved);
    connect(manager, &CExperiments::curveChanged, this, &QExperimentsTreeModel::onCurveChanged);
    connect(manager, &CExperiments::sampleGroupAdded, this, &QExperimentsTreeModel::onSampleGroupAdded);
    connect(manager, &CExperiments::sampleGroupRemoved, this, &QExperimentsTreeModel::onSampleGroupRemoved);
    connect(manager, &CTestDataManager::dataChanged, this, &QExperimentsTreeModel::onExperimentDataChanged);
}

const CExperimentData* QExperimentsTreeModel::experimentOfRow(const QModelIndex& experimentIndex) const
{
    // Only a top-level row of this model passes. For a curve or group the row number counts within
    // its parent and would pick an unrelated experiment.
    if (!experimentIndex.isValid() || experimentIndex.model() != this || experimentIndex.parent().isValid())
        return nullptr;
    const int row = experimentIndex.row();
    if (row < 0 || row >= experiments()->count())
        return nullptr;
    return experiments()->at(row);
}

// Making rows.

CTreeItem* QExperimentsTreeModel::createExperimentItem(const CExperimentData& experiment) const
{
    auto* item = new CTreeItem(m_root.get());
    item->setData(0, experiment.name(), Qt::DisplayRole);
    item->setData(0, experiment.name(), Qt::EditRole);
    return item;
}

CTreeItem* QExperimentsTreeModel::createCurveItem(const QString& standardName, CTreeItem* parent) const
{
    auto* item = new CTreeItem(parent);
    item->setData(0, standardName, Qt::DisplayRole);
    item->setData(0, m_curveIcon, Qt::DecorationRole);
    // Starts as unmarked, in step with the plain curve icon set above. The first pass of
    // updateReferenceCurveIcons() then sees a change only for the curve that has to get the star.
    item->setData(0, false, referenceMarkRole);
    return item;
}

CTreeItem* QExperimentsTreeModel::createSampleGroupItem(const QString& groupName, CTreeItem* parent) const
{
    auto* item = new CTreeItem(parent);
    item->setData(0, groupName, Qt::DisplayRole);
    // The icon follows the group's type as the plates manager knows it at the moment the row is
    // made.
    item->setData(0, CGroupData::iconForType(m_test->plates()->groupType(groupName)), Qt::DecorationRole);
    return item;
}

void QExperimentsTreeModel::onExperimentAdded(int index)
{
    // An index equal to the row count is accepted and appends; a larger one would leave a gap.
    if (index < 0 || index >= experiments()->count() || index > m_root->childCount())
        return;
    const CExperimentData* experiment = experiments()->at(index);
    // Only the experiment's own row is announced. Its curves and groups are filled in before
    // endInsertRows(), so views meet the finished subtree at once and need no signals for the
    // children.
    beginInsertRows(QModelIndex(), index, index);
    CTreeItem* item = createExperimentItem(*experiment);
    m_root->insertChild(index, item);
    const QList<ExperimentCurve> curves = experiment->curves();
    for (const ExperimentCurve& curve : curves) {
        CTreeItem* curveRow = createCurveItem(curve.standardName(), item);
        item->appendChild(curveRow);
        const QStringList groups = curve.sampleGroups();
        for (const QString& group : groups)
            curveRow->appendChild(createSampleGroupItem(group, curveRow));
    }
    endInsertRows();
    // Must follow endInsertRows(), since it may emit dataChanged for the new rows. An experiment
    // whose type is not set yet is passed over here and gets its star in a later pass.
    updateReferenceCurveIcons();
}

void QExperimentsTreeModel::onExperimentAboutToBeRemoved(int index)
{
    // Checked against the tree's own rows, not the manager's count, because the row to take away
    // is the tree's.
    if (index < 0 || index >= m_root->childCount())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_root->removeChild(index);
    endRemoveRows();
}

void QExperimentsTreeModel::onExperimentNameChanged(int id)
{
    const int row = experiments()->indexOfId(id);
    CTreeItem* item = m_root->child(row);
    if (!item)
        return;
    const QString name = experiments()->at(row)->name();
    // The single | is deliberate: both calls must run. With || a changed display text would skip
    // the edit text, and the editor would open with the old name.
    const bool changed = item->setData(0, name, Qt::DisplayRole) | item->setData(0, name, Qt::EditRole);
    if (changed) {
        const QModelIndex changedIndex = index(row, 0);
        emit dataChanged(changedIndex, changedIndex, { Qt::DisplayRole, Qt::EditRole });
    }
}

// Finds a curve's item by experiment id and curve position. When either has no row it returns null
// and leaves curveIndexOut as it was, so callers test the item before they use the index.
CTreeItem* QExperimentsTreeModel::curveItem(
    int experimentId, int curveIndex, QModelIndex* curveIndexOut) const
{
    const int row = experiments()->indexOfId(experimentId);
    CTreeItem* experimentItem = m_root->child(row);
    CTreeItem* item = experimentItem ? experimentItem->child(curveIndex) : nullptr;
    if (item && curveIndexOut)
        *curveIndexOut = index(curveIndex, 0, index(row, 0));
    return item;
}

void QExperimentsTreeModel::onCurveInserted(
    int experimentId, int curveIndex, QString standardName, CCurveFitMap /*fit*/)
{
    const int row = experiments()->indexOfId(experimentId);
    CTreeItem* experimentItem = m_root->child(row);
    // With two curves shown, positions 0, 1 and 2 are valid, the last one appending.
    if (!experimentItem || curveIndex < 0 || curveIndex > experimentItem->childCount())
        return;
    beginInsertRows(index(row, 0), curveIndex, curveIndex);
    experimentItem->insertChild(curveIndex, createCurveItem(standardName, experimentItem));
    endInsertRows();
    // An insertion at 0 moves the star: the new first row goes from unmarked to marked, and the
    // former first curve, now in row 1, gets the plain icon back.
    updateReferenceCurveIcons();
}

void QExperimentsTreeModel::onCurveRemoved(int experimentId, int curveIndex)
{
    QModelIndex curve;
    if (!curveItem(experimentId, curveIndex, &curve))
        return;
    // Taken before the removal starts, because the curve's index is no longer valid once its row
    // is gone.
    const QModelIndex experimentIndex = curve.parent();
    beginRemoveRows(experimentIndex, curveIndex, curveIndex);
    itemForIndex(experimentIndex)->removeChild(curveIndex);
    endRemoveRows();
    // If row 0 was removed, the next curve has moved up and takes over the star.
    updateReferenceCurveIcons();
}

void QExperimentsTreeModel::onCurveChanged(
    int experimentId, int curveIndex, QString standardName, CCurveFitMap /*fit*/)
{
    QModelIndex curve;
    CTreeItem* item = curveItem(experimentId, curveIndex, &curve);
    // setData() reports whether the text really changed, so repeated signals with the same name
    // cause no repaint.
    if (item && item->setData(0, standardName, Qt::DisplayRole))
        emit dataChanged(curve, curve, { Qt::DisplayRole, Qt::EditRole });
}

void QExperimentsTreeModel::onSampleGroupAdded(int experimentId, int curveIndex, QString sampleGroupName)
{
    QModelIndex curve;
    CTreeItem* item = curveItem(experimentId, curveIndex, &curve);
    if (!item)
        return;
    // The signal names no position, so the new group goes to the end of the curve's rows.
    const int row = item->childCount();
    beginInsertRows(curve, row, row);
    item->appendChild(createSampleGroupItem(sampleGroupName, item));
    endInsertRows();
}

void QExperimentsTreeModel::onSampleGroupRemoved(int experimentId, int curveIndex, QString sampleGroupName)
{
    QModelIndex curve;
    CTreeItem* item = curveItem(experimentId, curveIndex, &curve);
    if (!item)
        return;
    for (int row = 0; row < item->childCount(); ++row) {
        // Groups are found by their shown name. One signal removes one row, the first that
        // matches, and the loop ends there because the rows behind it have shifted.
        if (item->child(row)->data(0, Qt::DisplayRole).toString() == sampleGroupName) {
            beginRemoveRows(curve, row, row);
            item->removeChild(row);
            endRemoveRows();
            return;
        }
    }
}

// Brings a curve's group rows in line with the given list by replacing them all. The comparison
// includes the order, so A, B against B, A is rebuilt, while an equal list leaves the rows, and
// with them the view's selection, alone.
void QExperimentsTreeModel::replaceSampleGroupRows(
    const QModelIndex& curve, CTreeItem* item, const QStringList& groups)
{
    QStringList shown;
    for (int row = 0; row < item->childCount(); ++row)
        shown.append(item->child(row)->data(0, Qt::DisplayRole).toString());
    if (shown == groups)
        return;
    // Both ranges are guarded because begin calls need a last row not below the first; an empty
    // list would give 0 to -1. Going from three groups to two announces the removal of 0 to 2,
    // then the insertion of 0 to 1.
    if (item->childCount() > 0) {
        beginRemoveRows(curve, 0, item->childCount() - 1);
        item->removeAllChildren();
        endRemoveRows();
    }
    if (!groups.isEmpty()) {
        beginInsertRows(curve, 0, int(groups.size()) - 1);
        for (const QString& group : groups)
            item->appendChild(createSampleGroupItem(group, item));
        endInsertRows();
    }
}

// Catches up with changes that are announced only for the experiment as a whole: curve names,
// group lists and the star.
void QExperimentsTreeModel::onExperimentDataChanged(int id)
{
    const int row = experiments()->indexOfId(id);
    CTreeItem* experimentItem = m_root->child(row);
    if (!experimentItem)
        return;
    const CExperimentData* experiment = experiments()->at(row);
    const QList<ExperimentCurve> curves = experiment->curves();
    // Curves arrive and leave through their own signals first; a curve without a row is left alone.
    for (int c = 0; c < curves.size() && c < experimentItem->childCount(); ++c) {
        onCurveChanged(id, c, curves.at(c).standardName(), curves.at(c).fitMap());
        QModelIndex curve;
        CTreeItem* item = curveItem(id, c, &curve);
        // The item is not null here, as the loop stays below the number of curve rows.
        replaceSampleGroupRows(curve, item, curves.at(c).sampleGroups());
    }
    updateReferenceCurveIcons();
}

// Gives the star to row 0 of each relative potency experiment and the plain icon to its other
// curves. Calling it repeatedly is cheap: rows whose mark already fits are neither changed nor
// signalled.
void QExperimentsTreeModel::updateReferenceCurveIcons()
{
    // The smaller count is used because tree and manager can differ in length while an experiment
    // is being added or removed.
    const int rows = qMin(m_root->childCount(), experiments()->count());
    for (int i = 0; i < rows; ++i) {
        if (experiments()->at(i)->type() != CExperimentData::RelativePotency)
            continue;
        CTreeItem* experimentItem = m_root->child(i);
        for (int j = 0; j < experimentItem->childCount(); ++j) {
            CTreeItem* curveRow = experimentItem->child(j);
            // Icons do not compare, so the star's place is kept beside it and compared instead.
            if (curveRow->setData(0, j == 0, referenceMarkRole)) {
                curveRow->setData(0, j == 0 ? m_referenceCurveIcon : m_curveIcon, Qt::DecorationRole);
                const QModelIndex curve = index(j, 0, index(i, 0));
                emit dataChanged(curve, curve, { Qt::DecorationRole });
            }
        }
    }
}

// Edits.

bool QExperimentsTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only experiment names are edited here; a curve or group row would name the wrong experiment.
    if (!index.isValid() || index.parent().isValid() || index.column() != 0)
        return false;
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return false;
    const QString newName = value.toString();
    CTreeItem* item = itemForIndex(index);
    // Besides empty and overlong names, a value equal to the one shown is refused, so closing the
    // editor without a change adds nothing to the undo stack.
    if (newName.isEmpty() || newName.size() > maxNameLength || item->data(0, role) == value)
        return false;
    if (index.row() >= experiments()->count())
        return false;

    // The manager's rename signal changes the row, as it does for the undo.
    const int id = experiments()->idAt(index.row());
    const QString oldName = experiments()->byId(id)->name();
    return m_test->executeCommand(Commands::renameItem(id, oldName, newName, experiments()));
}

// Turns the removal into a command suited to the level of the row. Whatever the count says, one
// call deals with the single row given.
bool QExperimentsTreeModel::removeRows(int row, int /*count*/, const QModelIndex& parent)
{
    CTreeItem* parentItem = itemForIndex(parent);
    if (!parentItem || row < 0 || row >= parentItem->childCount())
        return false;
    // This is the depth of the row to remove, one below its parent. The invalid parent needs its
    // own case, since depthOf() would give 0 for it just as for an experiment: no parent means 0,
    // an experiment as parent means 1, a curve as parent means 2.
    const int depth = parent.isValid() ? depthOf(parent) + 1 : 0;
    QUndoCommand* command = nullptr;
    switch (depth) {
    case 0:
        if (row < experiments()->count())
            command = Commands::removeExperiment(experiments()->idAt(row), experiments());
        break;
    case 1:
        if (parent.row() < experiments()->count())
            command = Commands::removeStandardCurve(experiments()->idAt(parent.row()), experiments(), row);
        break;
    case 2: {
        const int experimentRow = parent.parent().row();
        if (experimentRow < experiments()->count()) {
            // The command identifies a group by name, while curves and experiments are identified
            // by position and id.
            const QString group = parentItem->child(row)->data(0, Qt::DisplayRole).toString();
            command = Commands::removeSampleGroup(
                experiments()->idAt(experimentRow), experiments(), parent.row(), group);
        }
        break;
    }
    default:
        break;
    }
    // The manager's signals take the row away; a refused (or null) command leaves it.
    return m_test->executeCommand(command);
}

bool QExperimentsTreeModel::addExperiment(int type)
{
    return m_test->executeCommand(Commands::addExperiment(experiments(), type));
}

// Shared by the three public calls, which differ only in the command chosen. The index must be an
// experiment's row and the curve must exist in it, otherwise nothing is run and the result is
// false.
bool QExperimentsTreeModel::optimise(Optimisation kind, int curveIndex, const QModelIndex& experimentIndex)
{
    const CExperimentData* experiment = experimentOfRow(experimentIndex);
    if (!experiment || curveIndex < 0 || curveIndex >= experiment->curveCount())
        return false;
    const int id = experiments()->idAt(experimentIndex.row());
    // The curve is taken from the manager, not from the tree row, because the commands need its
    // current fit as well as its name.
    const ExperimentCurve curve = experiment->curves().at(curveIndex);
    QUndoCommand* command = nullptr;
    switch (kind) {
    case Optimisation::AutoFit:
        command = Commands::autoFitCurve(id, m_test, curve.standardName(), curve.fitMap(), -1);
        break;
    case Optimisation::CurveFit:
        command = Commands::optimizeCurveFit(id, m_test, curve.standardName(), curve.fitMap(), -1);
        break;
    case Optimisation::Outliers:
        command = Commands::optimizeOutliers(id, m_test, curve.standardName(), curve.fitMap(), -1);
        break;
    }
    return m_test->executeCommand(command);
}

bool QExperimentsTreeModel::autoFitCurve(int curveIndex, const QModelIndex& experimentIndex)
{
    return optimise(Optimisation::AutoFit, curveIndex, experimentIndex);
}

bool QExperimentsTreeModel::optimizeCurveFit(int curveIndex, const QModelIndex& experimentIndex)
{
    return optimise(Optimisation::CurveFit, curveIndex, experimentIndex);
}

bool QExperimentsTreeModel::optimizeOutliers(int curveIndex, const QModelIndex& experimentIndex)
{
    return optimise(Optimisation::Outliers, curveIndex, experimentIndex);
}

bool QExperimentsTreeModel::isStandardOnPlate(int curveIndex, const QModelIndex& experimentIndex) const
{
    const CExperimentData* experiment = experimentOfRow(experimentIndex);
    if (!experiment || curveIndex < 0 || curveIndex >= experiment->curveCount())
        return false;
    // A negative plate id means that no plate holds the standard's group.
    return m_test->plates()->plateIdOfGroup(experiment->curves().at(curveIndex).standardName()) >= 0;
}

// Drops.

QStringList QExperimentsTreeModel::mimeTypes() const
{
    return { DragDropGroup::mimeType() };
}

// Anything below a curve counts as a sample group. An invalid index would come out as an
// experiment, so callers rule it out first.
ExperimentDropRule::Target QExperimentsTreeModel::targetAt(const QModelIndex& index)
{
    switch (depthOf(index)) {
    case 0:
        return ExperimentDropRule::Target::Experiment;
    case 1:
        return ExperimentDropRule::Target::Curve;
    default:
        return ExperimentDropRule::Target::SampleGroup;
    }
}

// Translates the view's drop position into ids and positions the drop rule understands.
// canDropMimeData() and dropMimeData() both use it, so the hint during the drag and the drop
// itself work from the same target.
std::optional<ExperimentDropRule::Drop> QExperimentsTreeModel::dropAt(
    int row, int column, const QModelIndex& parent) const
{
    // Qt passes -1 for row and column when the drop lands directly on an item, so only columns
    // above 0 are refused. An invalid parent is the empty area, which belongs to no experiment.
    if (column > 0 || !parent.isValid() || parent.model() != this)
        return std::nullopt;
    // Each row names its experiment by position: the tree mirrors the manager row for row.
    QModelIndex experimentIndex = parent;
    while (experimentIndex.parent().isValid())
        experimentIndex = experimentIndex.parent();
    if (experimentIndex.row() >= experiments()->count())
        return std::nullopt;
    ExperimentDropRule::Drop drop;
    drop.experimentId = experiments()->idAt(experimentIndex.row());
    drop.target = targetAt(parent);
    // For a drop on the curve in row 2 of the experiment in row 1, the id comes from idAt(1) and
    // curveIndex becomes 2. Other targets leave curveIndex at its default.
    if (drop.target == ExperimentDropRule::Target::Curve)
        drop.curveIndex = parent.row();
    drop.row = row;
    return drop;
}

bool QExperimentsTreeModel::canDropMimeData(
    const QMimeData* data, Qt::DropAction /*action*/, int row, int column, const QModelIndex& parent) const
{
    const std::optional<ExperimentDropRule::Drop> drop = dropAt(row, column, parent);
    // The data is checked before unpack() is called, here and in dropMimeData().
    if (!drop || !DragDropGroup::canUnpack(data))
        return false;
    // Only asks for the outcome and runs no command, as views call this repeatedly while the mouse
    // moves.
    return ExperimentDropRule::decide(*m_test, *drop, DragDropGroup::unpack(data))
        != ExperimentDropRule::Outcome::Refused;
}

bool QExperimentsTreeModel::dropMimeData(
    const QMimeData* data, Qt::DropAction /*action*/, int row, int column, const QModelIndex& parent)
{
    const std::optional<ExperimentDropRule::Drop> drop = dropAt(row, column, parent);
    if (!drop || !DragDropGroup::canUnpack(data))
        return false;
    // The rows appear through the manager's signals. The result is false when the test does not
    // run the command.
    return m_test->executeCommand(ExperimentDropRule::command(*m_test, *drop, DragDropGroup::unpack(data)));
}

Qt::ItemFlags QExperimentsTreeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QTreeModel::flags(index);
    if (!mayEditLayout())
        return result;
    // The empty area takes drops (all refused by canDropMimeData) but is no name to edit.
    if (index.isValid() && !index.parent().isValid())
        result |= Qt::ItemIsEditable;
    // The validity test has to come first, because targetAt() would take the empty area for an
    // experiment.
    if (!index.isValid() || ExperimentDropRule::receivesDrops(targetAt(index)))
        result |= Qt::ItemIsDropEnabled;
    return result;
}
