/*
 * Holds a two-level tree for one experiment, curves at the top and their paired sample groups
 * below, and builds the chart series from it. The rows are a cached copy: they are filled once
 * from the test and then patched by slots that listen to its plates, analytes and experiments.
 * Edits of colours and drops run the other way, as undo commands given to the test, and leave the
 * rows for those slots to update. Visibility is different, as it is kept in the items and set on
 * them directly. The signal curvesChanged tells listeners that what they draw from this model may
 * be out of date.
 */
#include "QStandardCurveTreeModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CStandardCurveTreeItem.h"
#include "CTest.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "DragDropGroup.h"
#include "ExperimentDropRule.h"
#include "QStandardCurveSeries.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"

#include <QMimeData>

QStandardCurveTreeModel::QStandardCurveTreeModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : QAbstractExperimentItemModel(experimentId, std::move(test), parent)
    , m_root(std::make_unique<CStandardCurveTreeItem>())
    , m_curveIcon(ResourceIcons::icon(QStringLiteral(":/resources/std-curve-plot.png")))
{
    const QStringList headers { QStringLiteral("Name"), QStringLiteral("Color"), QStringLiteral("Visible") };
    for (int column = 0; column < headers.size(); ++column) {
        // The root is not a row of its own: it stores the column titles and their alignment.
        m_root->setData(column, headers.at(column), Qt::DisplayRole);
        const int alignment
            = column == VisibleColumn ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        m_root->setData(column, alignment, Qt::TextAlignmentRole);
    }
    // A test without analytes shows no curves until an analyte is set.
    const QList<int> analyteIds = this->test()->analytes()->ids();
    m_analyteId = analyteIds.isEmpty() ? -1 : analyteIds.first();
    // The cache is filled before the slots are connected, because they patch existing rows and
    // compare incoming indexes with the rows already there.
    updateCachedData();
    listenToTest();
}

QStandardCurveTreeModel::~QStandardCurveTreeModel() = default;

CTreeItem* QStandardCurveTreeModel::rootItem() const
{
    return m_root.get();
}

CStandardCurveTreeItem* QStandardCurveTreeModel::curveItem(int curveIndex) const
{
    return rowItem(m_root.get(), curveIndex);
}

// The cast holds because this class puts nothing but CStandardCurveTreeItem objects into the tree.
// Keep to that type when adding rows.
CStandardCurveTreeItem* QStandardCurveTreeModel::rowItem(const CTreeItem* curve, int row)
{
    return static_cast<CStandardCurveTreeItem*>(curve->child(row));
}

// A test without a policy counts as one without permission.
bool QStandardCurveTreeModel::mayEditLayout() const
{
    const QSharedPointer<SecurityPolicy> policy = test()->securityPolicy();
    return policy && policy->hasPermission(SecurityPolicy::EditLayout);
}

// Reads name and colour from the experiment, which must therefore hold the curve already. An index
// out of range gives an item without a name. The item knows the root as its parent but is not yet
// among its children: the caller has to insert it.
CStandardCurveTreeItem* QStandardCurveTreeModel::createCurveItem(int curveIndex) const
{
    const CExperimentData* experiment = experimentData();
    auto* item = new CStandardCurveTreeItem(m_root.get());
    if (experiment && curveIndex >= 0 && curveIndex < experiment->curveCount()) {
        item->setName(experiment->curves().at(curveIndex).standardName());
        item->setColor(experiment->curveColor(curveIndex));
    }
    item->setIcon(m_curveIcon);
    item->setVisible(true);
    return item;
}

// As with curves, the new item is not yet a child of the curve passed in. The caller appends it,
// between the begin and end calls if the model is live.
CStandardCurveTreeItem* QStandardCurveTreeModel::createSampleGroupItem(
    const QString& name, const QColor& colour, bool visible, CStandardCurveTreeItem* curve) const
{
    auto* item = new CStandardCurveTreeItem(curve);
    item->setName(name);
    item->setIcon(test()->plates()->group(name).icon());
    item->setColor(colour);
    item->setVisible(visible);
    return item;
}

// Rebuilds everything inside a model reset, so views drop their indexes. Items are new and start
// visible, which means that earlier ticks are lost.
void QStandardCurveTreeModel::updateCachedData()
{
    beginResetModel();
    while (m_root->childCount() > 0)
        m_root->removeChild(0);
    if (const CExperimentData* experiment = experimentData()) {
        for (int i = 0; i < experiment->curveCount(); ++i) {
            CStandardCurveTreeItem* curve = createCurveItem(i);
            const QStringList groups = experiment->sampleGroups(i);
            for (const QString& name : groups)
                curve->appendChild(
                    createSampleGroupItem(name, experiment->sampleGroupColor(i, name), true, curve));
            m_root->appendChild(curve);
        }
    }
    endResetModel();
}

// The experiment signals carry an experiment id, and their slots ignore other experiments. Group
// and analyte signals concern the whole test, so those slots compare names or the analyte id
// instead.
void QStandardCurveTreeModel::listenToTest()
{
    CPlates* plates = test()->plates();
    connect(plates, &CPlates::groupRemoved, this, &QStandardCurveTreeModel::onGroupRemoved);
    connect(plates, &CPlates::groupRenamed, this, &QStandardCurveTreeModel::onGroupRenamed);
    connect(plates, &CTestDataManager::dataChanged, this, &QStandardCurveTreeModel::onGroupsChanged);
    CAnalytes* analytes = test()->analytes();
    connect(analytes, &CAnalytes::unitsChanged, this, &QStandardCurveTreeModel::onUnitsChanged);
    connect(analytes, &CTestDataManager::nameChanged, this, &QStandardCurveTreeModel::onAnalyteRenamed);
    CExperiments* experiments = test()->experiments();
    connect(experiments, &CExperiments::curveInserted, this, &QStandardCurveTreeModel::onCurveInserted);
    connect(experiments, &CExperiments::curveChanged, this, &QStandardCurveTreeModel::onCurveChanged);
    connect(experiments, &CExperiments::curveRemoved, this, &QStandardCurveTreeModel::onCurveRemoved);
    connect(experiments, &CExperiments::sampleGroupAdded, this, &QStandardCurveTreeModel::onSampleGroupAdded);
    connect(
        experiments, &CExperiments::sampleGroupRemoved, this, &QStandardCurveTreeModel::onSampleGroupRemoved);
}

void QStandardCurveTreeModel::unlistenToTest()
{
    disconnect(test()->plates(), nullptr, this, nullptr);
    disconnect(test()->experiments(), nullptr, this, nullptr);
}

// Both ends of the range are inclusive and must share one parent, as dataChanged requires.
void QStandardCurveTreeModel::emitRowChanged(
    const QModelIndex& parent, int row, int firstColumn, int lastColumn, const QList<int>& roles)
{
    emit dataChanged(index(row, firstColumn, parent), index(row, lastColumn, parent), roles);
}

void QStandardCurveTreeModel::onCurveInserted(int experimentId, int curveIndex, QString, CCurveFitMap)
{
    // An index equal to the number of rows is valid and appends. With two curves, 0 to 2 are
    // accepted and 3 is ignored.
    if (experimentId != this->experimentId() || curveIndex < 0 || curveIndex > m_root->childCount())
        return;
    // Created before beginInsertRows, so that between the begin and end calls nothing happens but
    // the insertion itself.
    CStandardCurveTreeItem* item = createCurveItem(curveIndex);
    beginInsertRows(QModelIndex(), curveIndex, curveIndex);
    m_root->insertChild(curveIndex, item);
    endInsertRows();
    emit curvesChanged();
}

void QStandardCurveTreeModel::onCurveRemoved(int experimentId, int curveIndex)
{
    if (experimentId != this->experimentId() || !curveItem(curveIndex))
        return;
    beginRemoveRows(QModelIndex(), curveIndex, curveIndex);
    m_root->removeChild(curveIndex);
    endRemoveRows();
    emit curvesChanged();
}

// Updates the existing items in place, so their visibility and the view's selection and expanded
// state survive a change of name, colour or fit.
void QStandardCurveTreeModel::onCurveChanged(
    int experimentId, int curveIndex, QString standardName, CCurveFitMap)
{
    if (experimentId != this->experimentId())
        return;
    const CExperimentData* experiment = experimentData();
    CStandardCurveTreeItem* curve = curveItem(curveIndex);
    if (!experiment || !curve)
        return;
    const QList<int> roles { Qt::DisplayRole, Qt::DecorationRole, Qt::CheckStateRole };
    curve->setName(standardName);
    curve->setColor(experiment->curveColor(curveIndex));
    emitRowChanged(QModelIndex(), curveIndex, NameColumn, VisibleColumn, roles);
    // Children hang below column 0, so the parent index has to be taken there whichever column
    // changed.
    const QModelIndex parent = index(curveIndex, 0);
    // The groups are refreshed too, since their colours are looked up by curve index and group
    // name and may have changed along with the curve.
    for (int i = 0; i < curve->childCount(); ++i) {
        auto* child = rowItem(curve, i);
        child->setColor(experiment->sampleGroupColor(curveIndex, child->name()));
        emitRowChanged(parent, i, NameColumn, VisibleColumn, roles);
    }
    emit curvesChanged();
}

void QStandardCurveTreeModel::onSampleGroupAdded(int experimentId, int curveIndex, QString groupName)
{
    if (experimentId != this->experimentId())
        return;
    const CExperimentData* experiment = experimentData();
    CStandardCurveTreeItem* curve = curveItem(curveIndex);
    if (!experiment || !curve)
        return;
    // New groups go to the end: with three groups present, the new one becomes row 3.
    const int row = curve->childCount();
    CStandardCurveTreeItem* item
        = createSampleGroupItem(groupName, experiment->sampleGroupColor(curveIndex, groupName), true, curve);
    beginInsertRows(index(curveIndex, 0), row, row);
    curve->appendChild(item);
    endInsertRows();
    emit curvesChanged();
}

void QStandardCurveTreeModel::onSampleGroupRemoved(int experimentId, int curveIndex, QString groupName)
{
    if (experimentId != this->experimentId())
        return;
    CStandardCurveTreeItem* curve = curveItem(curveIndex);
    if (!curve)
        return;
    // Stops at the first match. Returning at once also means the loop never goes on with positions
    // that the removal has shifted.
    for (int i = 0; i < curve->childCount(); ++i) {
        if (rowItem(curve, i)->name() == groupName) {
            beginRemoveRows(index(curveIndex, 0), i, i);
            curve->removeChild(i);
            endRemoveRows();
            emit curvesChanged();
            return;
        }
    }
}

// A removed group may have been a curve's standard or a paired sample group. In the first case the
// curve goes with all its groups, in the second one child row goes.
void QStandardCurveTreeModel::onGroupRemoved(int, QString groupName)
{
    int row = 0;
    while (row < m_root->childCount()) {
        CStandardCurveTreeItem* curve = curveItem(row);
        if (curve->name() == groupName) {
            beginRemoveRows(QModelIndex(), row, row);
            m_root->removeChild(row);
            endRemoveRows();
            // The row number stays as it is, because the next curve has moved into this place.
            // After row 1 of three is removed, the former row 2 is row 1 and would be skipped by
            // an increment.
            continue;
        }
        for (int i = 0; i < curve->childCount(); ++i) {
            if (rowItem(curve, i)->name() == groupName) {
                beginRemoveRows(index(row, 0), i, i);
                curve->removeChild(i);
                endRemoveRows();
                break;
            }
        }
        ++row;
    }
}

// One group can be the standard of some curves and a sample of others, so both levels are searched
// in full. Listeners are told once at the end, and not at all when the name occurs nowhere.
void QStandardCurveTreeModel::onGroupRenamed(int, QString oldName, QString newName)
{
    bool renamed = false;
    const QList<int> roles { Qt::DisplayRole };
    for (int row = 0; row < m_root->childCount(); ++row) {
        CStandardCurveTreeItem* curve = curveItem(row);
        if (curve->name() == oldName) {
            curve->setName(newName);
            emitRowChanged(QModelIndex(), row, NameColumn, NameColumn, roles);
            renamed = true;
        }
    }
    for (int row = 0; row < m_root->childCount(); ++row) {
        CStandardCurveTreeItem* curve = curveItem(row);
        const QModelIndex parent = index(row, 0);
        for (int i = 0; i < curve->childCount(); ++i) {
            auto* child = rowItem(curve, i);
            if (child->name() == oldName) {
                child->setName(newName);
                emitRowChanged(parent, i, NameColumn, NameColumn, roles);
                renamed = true;
            }
        }
    }
    if (renamed)
        emit curvesChanged();
}

// No row changes here, but the series are built from the test's data, so whoever draws them has to
// hear of it.
void QStandardCurveTreeModel::onGroupsChanged()
{
    emit curvesChanged();
}

// Units are shown for the current analyte alone, so changes to others need no redraw.
void QStandardCurveTreeModel::onUnitsChanged(int analyteId)
{
    if (analyteId == m_analyteId)
        emit curvesChanged();
}

void QStandardCurveTreeModel::onAnalyteRenamed(int analyteId)
{
    if (analyteId == m_analyteId)
        emit curvesChanged();
}

// The rows don't depend on the analyte, but the fit, the units and the series do.
void QStandardCurveTreeModel::setAnalyteId(int analyteId)
{
    m_analyteId = analyteId;
    emit curvesChanged();
}

void QStandardCurveTreeModel::setCurveAndSampleName(QString curveName, QString sampleGroup)
{
    setCurveAndSampleNames(curveName, QStringList { sampleGroup });
}

// Shows the curves with exactly this name and hides the rest. A group is shown only if its curve
// is shown and its own name is listed, so a group paired with two curves appears under the chosen
// one alone.
void QStandardCurveTreeModel::setCurveAndSampleNames(QString curveNames, QStringList sampleGroup)
{
    for (int row = 0; row < m_root->childCount(); ++row) {
        CStandardCurveTreeItem* curve = curveItem(row);
        const bool visible = curve->name() == curveNames;
        curve->setVisible(visible);
        for (int i = 0; i < curve->childCount(); ++i) {
            auto* child = rowItem(curve, i);
            child->setVisible(visible && sampleGroup.contains(child->name()));
        }
    }
    emit curvesChanged();
}

void QStandardCurveTreeModel::showOnlyCurves()
{
    const QList<int> roles { Qt::CheckStateRole };
    for (int row = 0; row < m_root->childCount(); ++row) {
        CStandardCurveTreeItem* curve = curveItem(row);
        curve->setVisible(true);
        for (int i = 0; i < curve->childCount(); ++i)
            rowItem(curve, i)->setVisible(false);
        // Skipped for a curve without groups, where the last row would be -1 and the range
        // invalid.
        if (curve->childCount() > 0) {
            const QModelIndex parent = index(row, 0);
            emit dataChanged(index(0, VisibleColumn, parent),
                index(curve->childCount() - 1, VisibleColumn, parent), roles);
        }
    }
    if (m_root->childCount() > 0)
        emit dataChanged(index(0, VisibleColumn), index(m_root->childCount() - 1, VisibleColumn), roles);
    emit curvesChanged();
}

bool QStandardCurveTreeModel::hasAnalyte() const
{
    return test()->analytes()->byId(m_analyteId) != nullptr;
}

bool QStandardCurveTreeModel::isCurveVisible(int curveIndex) const
{
    const CStandardCurveTreeItem* curve = curveItem(curveIndex);
    return curve && curve->isVisible();
}

// An index without a curve gives an empty name, just as the colour is then invalid and the
// visibility false, so callers can ask without checking first.
QString QStandardCurveTreeModel::curveName(int curveIndex) const
{
    const CStandardCurveTreeItem* curve = curveItem(curveIndex);
    return curve ? curve->name() : QString();
}

QColor QStandardCurveTreeModel::curveColor(int curveIndex) const
{
    const CStandardCurveTreeItem* curve = curveItem(curveIndex);
    return curve ? curve->color() : QColor();
}

// Taken from the experiment and not from the cached item, which holds no fit. FourPL is the
// fallback both for a missing curve and for a missing entry: a map with analyte 3 alone gives
// FourPL for analyte 5.
int QStandardCurveTreeModel::fitOption(int curveIndex) const
{
    const CExperimentData* experiment = experimentData();
    if (!experiment || curveIndex < 0 || curveIndex >= experiment->curveCount())
        return CCurveFit::FourPL;
    return experiment->curves().at(curveIndex).fitMap().value(m_analyteId, CCurveFit::FourPL);
}

// The one filter behind both the names and the colours of groups. As they share it, entry i of one
// list belongs to entry i of the other. The pointers belong to the tree and are valid only until
// its rows change.
QList<const CStandardCurveTreeItem*> QStandardCurveTreeModel::visibleGroups(int curveIndex) const
{
    QList<const CStandardCurveTreeItem*> groups;
    if (const CStandardCurveTreeItem* curve = curveItem(curveIndex)) {
        for (int i = 0; i < curve->childCount(); ++i) {
            const CStandardCurveTreeItem* child = rowItem(curve, i);
            if (child->isVisible())
                groups.append(child);
        }
    }
    return groups;
}

QStringList QStandardCurveTreeModel::sampleGroupNames(int curveIndex) const
{
    QStringList names;
    for (const CStandardCurveTreeItem* group : visibleGroups(curveIndex))
        names.append(group->name());
    return names;
}

QList<QColor> QStandardCurveTreeModel::sampleGroupColors(int curveIndex) const
{
    QList<QColor> colours;
    for (const CStandardCurveTreeItem* group : visibleGroups(curveIndex))
        colours.append(group->color());
    return colours;
}

// Builds a new series at each call, with the visible groups only. The shared pointer is the sole
// owner, which is why no QObject parent is passed.
QSharedPointer<QStandardCurveSeries> QStandardCurveTreeModel::createSeries(int curveIndex)
{
    const QStringList names = sampleGroupNames(curveIndex);
    const QList<QColor> colours = sampleGroupColors(curveIndex);
    QSharedPointer<QStandardCurveSeries> series(
        new QStandardCurveSeries(curveName(curveIndex), fitOption(curveIndex), m_analyteId, names, test()));
    series->setColor(curveColor(curveIndex));
    // Colours are set by group name, which works because names and colours were gathered in the
    // same order from an unchanged tree.
    for (qsizetype i = 0; i < names.size(); ++i)
        series->setSampleGroupColor(names.at(i), colours.at(i));
    return series;
}

QString QStandardCurveTreeModel::units() const
{
    const CAnalyteData* analyte = test()->analytes()->byId(m_analyteId);
    return analyte ? analyte->units() : QString();
}

QString QStandardCurveTreeModel::responseLabel() const
{
    return test()->responseLabel();
}

Qt::ItemFlags QStandardCurveTreeModel::flags(const QModelIndex& index) const
{
    // An invalid index is the empty area below the rows, which accepts a drop when the user may
    // edit the layout.
    if (!index.isValid())
        return mayEditLayout() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractExperimentItemModel::flags(index);
    // Ticks need no permission, because they change this view and not the experiment. Editing a
    // colour does need it.
    if (index.column() == VisibleColumn)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == ColorColumn && mayEditLayout())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool QStandardCurveTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Setting the value a cell already has returns false, so it makes no undo step and no redraw.
    if (!index.isValid() || index.data(role) == value)
        return false;
    auto* item = static_cast<CStandardCurveTreeItem*>(itemForIndex(index));

    if (index.column() == ColorColumn && mayEditLayout()) {
        const QColor colour = value.value<QColor>();
        // Compared again as colours, since the test above depends on the role and may see a
        // different kind of value.
        if (colour == item->color())
            return false;
        CExperiments* experiments = test()->experiments();
        const QModelIndex parent = index.parent();
        // A row with a parent is a sample group, addressed by its curve's row and its name. A
        // top-level row is a curve, addressed by its own row.
        QUndoCommand* command = parent.isValid()
            ? Commands::changeSampleGroupColor(
                experimentId(), experiments, parent.row(), item->name(), colour)
            : Commands::changeCurveColor(experimentId(), experiments, index.row(), colour);
        // The item keeps its old colour here. It takes the new one when the experiment reports the
        // change, so undo and redo can update the row in the same way.
        return test()->executeCommand(command);
    }

    if (index.column() == VisibleColumn && role == Qt::CheckStateRole) {
        const bool visible = value.toInt() == Qt::Checked;
        item->setVisible(visible);
        // Ticking a curve passes its state on to all its groups. Ticking a group leaves the curve
        // and the other groups alone.
        if (!index.parent().isValid()) {
            // The clicked index is in the Visible column, while the children belong to column 0 of
            // the same row.
            const QModelIndex curve = index.sibling(index.row(), 0);
            for (int i = 0; i < item->childCount(); ++i) {
                rowItem(item, i)->setVisible(visible);
                const QModelIndex child = this->index(i, VisibleColumn, curve);
                emit dataChanged(child, child, { Qt::CheckStateRole });
            }
        }
        emit dataChanged(index, index, { Qt::CheckStateRole });
        emit curvesChanged();
        return true;
    }
    return false;
}

QStringList QStandardCurveTreeModel::mimeTypes() const
{
    return { DragDropGroup::mimeType() };
}

// Translates Qt's drop position into a target by depth: no parent means the experiment, a
// top-level parent its curve, a deeper one a sample group. Qt passes -1 for row and column when
// the drop is right on an item, so the column test lets that through and refuses columns from 1
// on. A drop on curve 2 gives target Curve with curveIndex 2.
std::optional<ExperimentDropRule::Drop> QStandardCurveTreeModel::dropAt(
    int row, int column, const QModelIndex& parent) const
{
    if (column > 0)
        return std::nullopt;
    // The empty area stands for the experiment itself.
    ExperimentDropRule::Drop drop;
    drop.experimentId = experimentId();
    drop.row = row;
    if (!parent.isValid()) {
        drop.target = ExperimentDropRule::Target::Experiment;
    } else if (!parent.parent().isValid()) {
        drop.target = ExperimentDropRule::Target::Curve;
        drop.curveIndex = parent.row();
    } else {
        drop.target = ExperimentDropRule::Target::SampleGroup;
    }
    return drop;
}

// Asks the same rule class, with the same translated position, that dropMimeData uses, so that
// what is offered while dragging matches what a drop does.
bool QStandardCurveTreeModel::canDropMimeData(
    const QMimeData* data, Qt::DropAction, int row, int column, const QModelIndex& parent) const
{
    const std::optional<ExperimentDropRule::Drop> drop = dropAt(row, column, parent);
    if (!drop || !DragDropGroup::canUnpack(data))
        return false;
    return ExperimentDropRule::decide(*test(), *drop, DragDropGroup::unpack(data))
        != ExperimentDropRule::Outcome::Refused;
}

// Adds no rows itself: the command changes the experiment, and the slots above insert what it
// reports. The result tells the view whether the command was carried out.
bool QStandardCurveTreeModel::dropMimeData(
    const QMimeData* data, Qt::DropAction, int row, int column, const QModelIndex& parent)
{
    const std::optional<ExperimentDropRule::Drop> drop = dropAt(row, column, parent);
    if (!drop || !DragDropGroup::canUnpack(data))
        return false;
    return test()->executeCommand(ExperimentDropRule::command(*test(), *drop, DragDropGroup::unpack(data)));
}
