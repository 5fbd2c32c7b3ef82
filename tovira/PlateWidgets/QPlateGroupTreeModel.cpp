/*
 * Keeps a tree of plates, quadrants and groups in step with the test's plates manager. Edits leave
 * as undo commands, and the manager's signals bring the results back into the rows; adding and
 * removing plates instead cuts those signals and updates the rows directly. Root rows must stay in
 * the manager's plate order, since a plate's row is looked up by its index there. Plate and
 * quadrant rows carry a plate id and group rows don't, which is how the code tells them apart.
 */
#include "QPlateGroupTreeModel.h"

#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTreeItem.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "DragDropGroup.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"

#include <QMimeData>

#include <algorithm>

namespace {
// A quadrant's row under its plate is its position here, so row 0 is Quadrant1 and row 3 is
// Quadrant4.
constexpr CWellLocation::LocationType quadrants[] = { CWellLocation::Quadrant1, CWellLocation::Quadrant2,
    CWellLocation::Quadrant3, CWellLocation::Quadrant4 };

QString quadrantName(const CPlateData& plate, int quadrantRow)
{
    return plate.quadrantName(quadrants[quadrantRow]);
}
} // namespace

QPlateGroupTreeModel::QPlateGroupTreeModel(QSharedPointer<CTest> test, QObject* parent)
    : QTreeModel(parent)
    , m_rootItem(
          std::make_unique<CTreeItem>(QMap<int, QVariant> { { Qt::DisplayRole, QStringLiteral("Name") } }))
    , m_plateIcon(ResourceIcons::icon(QStringLiteral(":/resources/Grid-40.png")))
    , m_test(std::move(test))
{
    // The tree is filled before connecting, as the signals tell only of later changes.
    fillTree();
    connectToPlates();
}

// Defined here, where CTreeItem is a complete type that the unique_ptr can delete.
QPlateGroupTreeModel::~QPlateGroupTreeModel() = default;

// Additions, removals and size changes of plates rebuild the whole tree, while group signals touch
// only rows of the plate concerned. The connections are kept so that insertRows and removeRows can
// drop exactly these and make them again.
void QPlateGroupTreeModel::connectToPlates()
{
    CPlates* plates = m_test->plates();
    m_connections
        << connect(plates, &CTestDataManager::dataChanged, this, &QPlateGroupTreeModel::plateDataChanged)
        << connect(plates, &CTestDataManager::nameChanged, this, &QPlateGroupTreeModel::plateDataChanged)
        << connect(plates, &CTestDataManager::dataAdded, this, &QPlateGroupTreeModel::resetModel)
        << connect(plates, &CTestDataManager::dataRemoved, this, &QPlateGroupTreeModel::resetModel)
        << connect(plates, &CPlates::plateSizeChanged, this, &QPlateGroupTreeModel::resetModel)
        << connect(plates, &CPlates::groupAdded, this, &QPlateGroupTreeModel::groupAdded)
        << connect(plates, &CPlates::groupRenamed, this, &QPlateGroupTreeModel::groupRenamed)
        << connect(plates, &CPlates::groupRemoved, this, &QPlateGroupTreeModel::aboutToRemoveGroup)
        << connect(plates, &CPlates::groupMembersChanged, this, &QPlateGroupTreeModel::groupMembersChanged);
}

void QPlateGroupTreeModel::disconnectFromPlates()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

bool QPlateGroupTreeModel::canEdit() const
{
    // A test without a security policy can't be edited.
    return m_test->securityPolicy() && m_test->securityPolicy()->hasPermission(SecurityPolicy::EditLayout);
}

// Serves plates and quadrants alike: a quadrant row carries the id of its plate, so a group's
// parent row yields the plate id at either level.
CTreeItem* QPlateGroupTreeModel::newPlateItem(int plateId, const QString& name, CTreeItem* parent) const
{
    return new CTreeItem(QMap<int, QVariant> { { Qt::DisplayRole, name }, { Qt::EditRole, name },
                             { Qt::DecorationRole, m_plateIcon }, { PlateIdRole, plateId } },
        parent);
}

CTreeItem* QPlateGroupTreeModel::newGroupItem(const CGroupData& group, CTreeItem* parent) const
{
    return new CTreeItem(
        QMap<int, QVariant> { { Qt::DisplayRole, group.name() }, { Qt::EditRole, group.name() },
            { Qt::DecorationRole, group.icon() }, { GroupDataRole, QVariant::fromValue(group) } },
        parent);
}

QModelIndex QPlateGroupTreeModel::indexOfItem(CTreeItem* item) const
{
    // The root has no index of its own; the invalid index stands for it, so plates can be
    // announced as top-level rows.
    if (!item || item == m_rootItem.get())
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

CTreeItem* QPlateGroupTreeModel::parentForGroup(
    CTreeItem* plateItem, const CPlateData& plate, const CGroupData& group) const
{
    // Only 384-well plates have quadrant rows to choose from.
    if (plate.plateSize() != CPlateData::Plate384)
        return plateItem;
    // One walk over the group's wells instead of one per quadrant.
    const QList<CWellLocation> members = plate.wellsInGroup(group);
    // A group without wells belongs to no quadrant and stays under the plate.
    if (members.isEmpty())
        return plateItem;
    const int quadrant = members.first().quadrant();
    const bool inOne = std::all_of(members.cbegin(), members.cend(),
        [quadrant](const CWellLocation& well) { return well.quadrant() == quadrant; });
    // Quadrants count from 1 and rows from 0: a group wholly in quadrant 3 goes under child 2,
    // while one with wells in quadrants 1 and 2 stays under the plate. The count check falls back
    // to the plate when the quadrant rows aren't there.
    return inOne && quadrant <= plateItem->childCount() ? plateItem->child(quadrant - 1) : plateItem;
}

void QPlateGroupTreeModel::appendGroupRow(CTreeItem* parentItem, const CGroupData& group)
{
    // The new row comes last, so its number is the child count before the insertion, and it must
    // be announced before the item is added.
    const int row = parentItem->childCount();
    beginInsertRows(indexOfItem(parentItem), row, row);
    parentItem->appendChild(newGroupItem(group, parentItem));
    endInsertRows();
}

void QPlateGroupTreeModel::removeItemRow(CTreeItem* item)
{
    // Parent and row are read first, because both are needed after the item has left the tree.
    CTreeItem* parentItem = item->parentItem();
    const int row = item->row();
    beginRemoveRows(indexOfItem(parentItem), row, row);
    parentItem->removeChild(row);
    endRemoveRows();
}

void QPlateGroupTreeModel::appendPlateRow(int plateIndex)
{
    const CPlates* plates = m_test->plates();
    const CPlateData* plate = plates->at(plateIndex);
    const int plateId = plates->idAt(plateIndex);
    const int row = m_rootItem->childCount();
    // The plate is announced without children, and each row below it follows with its own
    // announcement, since one insertion covers the children of a single parent only.
    beginInsertRows(QModelIndex(), row, row);
    CTreeItem* item = newPlateItem(plateId, plate->name(), m_rootItem.get());
    m_rootItem->appendChild(item);
    endInsertRows();

    if (plate->plateSize() == CPlateData::Plate384) {
        // The quadrant rows must exist before the groups are placed, or parentForGroup would put
        // each group under the plate.
        for (int q = 0; q < 4; ++q) {
            beginInsertRows(indexOfItem(item), q, q);
            item->appendChild(newPlateItem(plateId, quadrantName(*plate, q), item));
            endInsertRows();
        }
    }
    const QList<CGroupData> groups = plate->groups();
    for (const CGroupData& group : groups)
        appendGroupRow(parentForGroup(item, *plate, group), group);
}

void QPlateGroupTreeModel::fillTree()
{
    const int plates = m_test->plates()->count();
    for (int i = 0; i < plates; ++i)
        appendPlateRow(i);
}

// Rebuilds through row removals and insertions instead of a model reset.
void QPlateGroupTreeModel::resetModel()
{
    const int rows = m_rootItem->childCount();
    // An empty tree is skipped because the range 0 to -1 is not a valid removal.
    if (rows > 0) {
        beginRemoveRows(QModelIndex(), 0, rows - 1);
        m_rootItem->removeAllChildren();
        endRemoveRows();
    }
    fillTree();
}

CTreeItem* QPlateGroupTreeModel::plateItem(int plateId) const
{
    const int index = m_test->plates()->indexOfId(plateId);
    if (index < 0)
        return nullptr;
    CTreeItem* item = m_rootItem->child(index);
    // The id is checked as well as the position, so a tree that is out of step with the manager
    // gives null instead of another plate's row.
    return item && item->data(0, PlateIdRole).toInt() == plateId ? item : nullptr;
}

// Searches depth first and returns the first match. A null start gives null, so callers can pass
// the result of plateItem unchecked.
CTreeItem* QPlateGroupTreeModel::findGroupItem(const QString& name, CTreeItem* start)
{
    if (!start)
        return nullptr;
    for (int row = 0; row < start->childCount(); ++row) {
        CTreeItem* child = start->child(row);
        // Rows with a plate id are passed over as matches, so a quadrant named like a group isn't
        // mistaken for it, but their children are still searched.
        if (!child->data(0, PlateIdRole).isValid() && child->data(0, Qt::DisplayRole).toString() == name)
            return child;
        if (CTreeItem* found = findGroupItem(name, child))
            return found;
    }
    return nullptr;
}

void QPlateGroupTreeModel::plateDataChanged(int plateId)
{
    CTreeItem* item = plateItem(plateId);
    const CPlateData* plate = m_test->plates()->byId(plateId);
    if (!item || !plate)
        return;
    item->setData(0, plate->name(), Qt::DisplayRole);
    item->setData(0, plate->name(), Qt::EditRole);
    const QModelIndex plateIndex = indexOfItem(item);
    emit dataChanged(plateIndex, plateIndex);
    // The quadrant rows come first under the plate, so rows 0 to 3 are theirs even when groups
    // follow.
    if (plate->plateSize() == CPlateData::Plate384 && item->childCount() >= 4) {
        for (int q = 0; q < 4; ++q) {
            item->child(q)->setData(0, quadrantName(*plate, q), Qt::DisplayRole);
            item->child(q)->setData(0, quadrantName(*plate, q), Qt::EditRole);
        }
        emit dataChanged(index(0, 0, plateIndex), index(3, 0, plateIndex));
    }
}

void QPlateGroupTreeModel::groupAdded(int plateId, CGroupData groupData)
{
    CTreeItem* item = plateItem(plateId);
    const CPlateData* plate = m_test->plates()->byId(plateId);
    if (!item || !plate)
        return;
    // The parent is chosen from the wells the group has on the plate at this moment;
    // groupMembersChanged moves the row if they change.
    appendGroupRow(parentForGroup(item, *plate, groupData), groupData);
}

void QPlateGroupTreeModel::aboutToRemoveGroup(int plateId, QString groupNameToRemove)
{
    // The row is found by name alone, under the plate or in one of its quadrants.
    if (CTreeItem* found = findGroupItem(groupNameToRemove, plateItem(plateId)))
        removeItemRow(found);
}

void QPlateGroupTreeModel::groupRenamed(int plateId, QString oldName, QString newName)
{
    // The row still shows the old name at this point, so that is the one to search for.
    CTreeItem* found = findGroupItem(oldName, plateItem(plateId));
    if (!found)
        return;
    found->setData(0, newName, Qt::DisplayRole);
    found->setData(0, newName, Qt::EditRole);
    const QModelIndex changed = indexOfItem(found);
    emit dataChanged(changed, changed, { Qt::DisplayRole, Qt::EditRole });
}

void QPlateGroupTreeModel::groupMembersChanged(int plateId)
{
    CTreeItem* item = plateItem(plateId);
    const CPlateData* plate = m_test->plates()->byId(plateId);
    if (!item || !plate)
        return;
    // Every group row goes and comes back under the row its wells now call for, in the plate's order;
    // rows of groups no longer on the plate go too.
    for (int row = item->childCount() - 1; row >= 0; --row) {
        // Going from the last row to the first keeps the numbers of the rows still to visit
        // unchanged. Quadrant rows stay and only lose their groups.
        CTreeItem* child = item->child(row);
        if (child->data(0, PlateIdRole).isValid()) {
            for (int sub = child->childCount() - 1; sub >= 0; --sub)
                removeItemRow(child->child(sub));
        } else {
            removeItemRow(child);
        }
    }
    const QList<CGroupData> groups = plate->groups();
    for (const CGroupData& group : groups)
        appendGroupRow(parentForGroup(item, *plate, group), group);
}

bool QPlateGroupTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QString text = value.toString();
    // Empty, overlong and unchanged texts are refused before a command is made, so they leave no
    // undo step. A text of exactly maxNameLength characters is already too long.
    if (text.isEmpty() || text.size() >= CTestDataManager::maxNameLength || index.data(role) == value)
        return false;
    if (!index.isValid() || index.column() != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    CPlates* plates = m_test->plates();
    QUndoCommand* command = nullptr;
    const QVariant plateId = index.data(PlateIdRole);
    // A plate id without a parent means a plate, a plate id with a parent means a quadrant, and no
    // plate id means a group.
    if (plateId.isValid() && !index.parent().isValid()) {
        command = Commands::renameItem(plateId.toInt(), index.data(Qt::DisplayRole).toString(), text, plates);
    } else if (plateId.isValid()) {
        // Row 0 is quadrant 1, hence the added 1.
        command = Commands::renameQuadrant(plateId.toInt(), plates, index.row() + 1, text);
    } else {
        // The parent may be the plate or a quadrant; both hold the plate's id.
        const int groupPlate = index.parent().data(PlateIdRole).toInt();
        command = Commands::renameGroup(groupPlate, index.data(Qt::DisplayRole).toString(), text, plates);
    }
    // The row's text isn't changed here but when the manager signals the rename, so undo and redo
    // update it the same way.
    return m_test->executeCommand(command);
}

QStringList QPlateGroupTreeModel::mimeTypes() const
{
    return { DragDropGroup::mimeType() };
}

QMimeData* QPlateGroupTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // Returning null keeps the view from starting a drag.
    if (indexes.isEmpty())
        return nullptr;
    // Only the first index is packed, by its name.
    return DragDropGroup::pack(indexes.first().data(Qt::DisplayRole).toString());
}

// Adds plates at the end whatever row is asked for, and only at the top level.
bool QPlateGroupTreeModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(row)
    if (parent.isValid() || count < 1)
        return false;
    CPlates* plates = m_test->plates();
    // The command's own add signal would rebuild the tree in the middle of this insertion.
    disconnectFromPlates();
    bool added = true;
    // Stops at the first command that fails. Plates added before it stay, so false can mean that
    // some were added.
    for (int i = 0; i < count && added; ++i) {
        added = m_test->executeCommand(Commands::addItem(plates, QStringLiteral("Plate")));
        if (added)
            appendPlateRow(plates->count() - 1);
    }
    connectToPlates();
    return added;
}

bool QPlateGroupTreeModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rootItem->childCount())
        return false;
    CPlates* plates = m_test->plates();
    // If dataRemoved reached resetModel during the command, the tree would already lack the plate
    // and the removal below would take the next plate's row too.
    disconnectFromPlates();
    bool removed = true;
    for (int i = 0; i < count && removed; ++i) {
        // The row number stays the same because each removal moves the next plate up: removing 2
        // rows from row 1 removes row 1 twice. The id is read before the command, while the row
        // still matches its plate.
        const int plateId = m_rootItem->child(row)->data(0, PlateIdRole).toInt();
        removed = m_test->executeCommand(Commands::removePlate(plateId, plates));
        if (removed) {
            beginRemoveRows(QModelIndex(), row, row);
            m_rootItem->removeChild(row);
            endRemoveRows();
        }
    }
    connectToPlates();
    return removed;
}

Qt::ItemFlags QPlateGroupTreeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QTreeModel::flags(index);
    if (!index.isValid() || !canEdit())
        return result;
    result |= Qt::ItemIsEditable;
    // Only groups can be dragged, and only by users who may edit the layout.
    if (!index.data(PlateIdRole).isValid())
        result |= Qt::ItemIsDragEnabled;
    return result;
}
