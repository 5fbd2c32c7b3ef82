/*
 * Fills a table of measured wells and keeps its flags current for subclasses that supply
 * populateModel() and determineFlaggedWells(). start() runs both once and then follows the test:
 * changed plates or names rebuild the rows and mark them again, changed auto-flag rules only mark
 * them again. rebuild() and remark() hold the model's own signals back and announce the outcome
 * once, as a reset or as one dataChanged. markCell() and setFlagState() note what they touched in
 * a shared rectangle, so they belong inside the function given to remark().
 */
#include "RawDataTableModelBase.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "CWellData.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "ExcludedWell.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "WellDataItem.h"

#include <QSignalBlocker>
#include <QUndoCommand>

#include <algorithm>
#include <memory>

RawDataTableModelBase::RawDataTableModelBase(QSharedPointer<CTest> test, QObject* parent)
    : QStandardItemModel(parent)
    , m_test(std::move(test))
    , m_flaggedIcon(ResourceIcons::icon(QStringLiteral(":/resources/warn-triangle.png")))
    , m_excludedIcon(ResourceIcons::icon(QStringLiteral(":/resources/icons8-checked-48.png")))
    , m_ruleIcon(ResourceIcons::icon(QStringLiteral(":/resources/icons8-flag-2-48.png")))
{
}

RawDataTableModelBase::~RawDataTableModelBase() = default;

bool RawDataTableModelBase::takesPart(const CWellData& well)
{
    return well.group().type() != CGroupData::Blank && well.runStatus() != 0;
}

// Both calls are pure virtual here, so this has to run once the subclass is being constructed, not
// from this class's constructor. A second call would connect every signal twice.
void RawDataTableModelBase::start()
{
    populateModel();
    determineFlaggedWells();
    CPlates* plates = m_test->plates();
    connect(plates, &CTestDataManager::dataChanged, this, &RawDataTableModelBase::refresh);
    connect(plates, &CTestDataManager::nameChanged, this, &RawDataTableModelBase::refresh);
    connect(m_test->analytes(), &CTestDataManager::nameChanged, this, &RawDataTableModelBase::refresh);
    if (CUserConfigurationFile* user = m_test->userConfiguration().data())
        connect(user, &CUserConfigurationFile::autoFlagRulesChanged, this,
            &RawDataTableModelBase::determineFlaggedWells);
}

void RawDataTableModelBase::refresh()
{
    // A rebuild deletes the items and the flags stored on them, so marking has to follow it.
    populateModel();
    determineFlaggedWells();
}

void RawDataTableModelBase::rebuild(const std::function<void()>& fill)
{
    beginResetModel();
    {
        // Unblocked, views would get row removals and insertions in the middle of the reset. The
        // scope ends before endResetModel(), whose signal the blocker would swallow as well.
        const QSignalBlocker blocker(this);
        setRowCount(0);
        fill();
    }
    endResetModel();
}

void RawDataTableModelBase::forEachMeasuredWell(const std::function<void(const MeasuredWell&)>& visit) const
{
    CPlates* plates = m_test->plates();
    for (int p = 0; p < plates->count(); ++p) {
        const CPlateData* plate = plates->at(p);
        // One MeasuredWell is reused for all wells of a plate, so visit has to copy what it wants
        // to keep.
        MeasuredWell well { plates->idAt(p), plate->name(), CWellLocation(), CWellData() };
        for (int w = 0; w < plate->wellCount(); ++w) {
            well.location = plate->wellLocationAt(w);
            well.data = plate->well(well.location);
            if (takesPart(well.data))
                visit(well);
        }
    }
}

QList<QStandardItem*> RawDataTableModelBase::newRow(int columns, const MeasuredWell& well)
{
    QList<QStandardItem*> row;
    row.reserve(columns);
    const QVariant location = QVariant::fromValue(well.location);
    for (int c = 0; c < columns; ++c) {
        auto* item = new WellDataItem();
        item->setPlateId(well.plateId);
        item->setData(location, WellLocationRole);
        row.append(item);
    }
    // These positions need at least four columns. Column 0 stays without text; setFlagState()
    // announces its changes there.
    row.at(1)->setData(well.plateName, Qt::DisplayRole);
    row.at(2)->setData(well.location.toString(), Qt::DisplayRole);
    row.at(3)->setData(well.data.replicateGroup(), Qt::DisplayRole);
    static_cast<WellDataItem*>(row.at(3))->setColumnName(QStringLiteral("Well ID"));
    return row;
}

bool RawDataTableModelBase::markCell(WellDataItem* item, bool flagged, const QString& text)
{
    const bool was = item->isFlagged();
    const QString oldText = item->toolTip();
    if (flagged)
        item->setFlag(text, m_ruleIcon);
    else
        item->clearFlag();
    // The tooltip is compared too, so a cell that stays flagged under a different rule text still
    // counts as changed.
    const bool changed = was != flagged || oldText != item->toolTip();
    if (changed) {
        const int row = item->row();
        const int column = item->column();
        // -1 means no bound yet, which the minimum has to test for and the maximum does not.
        // Changes at row 4, column 6 and then row 2, column 9 give rows 2 to 4 and columns 6 to 9.
        m_top = m_top < 0 ? row : std::min(m_top, row);
        m_bottom = std::max(m_bottom, row);
        m_left = m_left < 0 ? column : std::min(m_left, column);
        m_right = std::max(m_right, column);
    }
    return changed;
}

void RawDataTableModelBase::setFlagState(WellDataItem* item, int state)
{
    const QVariant old = item->data(FlagStateRole);
    // A cell without a state yet holds an invalid variant, which toInt() turns into 0; without the
    // validity test it would never get state 0.
    if (old.isValid() && old.toInt() == state)
        return;
    item->setIcon(state == 0 ? m_flaggedIcon : state == 1 ? m_excludedIcon : QIcon());
    item->setData(state, FlagStateRole);
    const int row = item->row();
    m_top = m_top < 0 ? row : std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);
    m_left = m_left < 0 ? 0 : std::min(m_left, 0);
    m_right = std::max(m_right, 0);
}

void RawDataTableModelBase::remark(const std::function<void()>& mark)
{
    m_top = m_left = m_bottom = m_right = -1;
    {
        const QSignalBlocker blocker(this);
        mark();
    }
    // With no change m_top is still -1 and nothing is announced. The rectangle may also cover
    // unchanged cells.
    if (m_top >= 0)
        emit dataChanged(index(m_top, m_left), index(m_bottom, m_right),
            { Qt::ToolTipRole, Qt::DecorationRole, FlaggedRole, FlagStateRole });
}

bool RawDataTableModelBase::mayExclude() const
{
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    // Without a policy nothing may be excluded.
    return policy && policy->hasPermission(SecurityPolicy::ExcludeData);
}

bool RawDataTableModelBase::excludeFlaggedCells(
    int firstColumn, int endColumn, const std::function<bool(const QStandardItem*)>& take)
{
    // Keyed by plate id, so one command can cover all plates. A well flagged for two analytes
    // gives two entries.
    QMap<int, QList<ExcludedWell>> wells;
    for (int column = firstColumn; column < endColumn; ++column) {
        for (int row = 0; row < rowCount(); ++row) {
            const QStandardItem* cell = item(row, column);
            // A well excluded before keeps its own reason: redoing would overwrite it with the
            // rule text and undoing would clear it.
            if (!cell || !cell->data(FlaggedRole).toBool() || cell->data(ExcludedRole).toBool()
                || !take(cell))
                continue;
            wells[cell->data(PlateIdRole).toInt()].append(ExcludedWell(cell->data(AnalyteIdRole).toInt(),
                cell->data(WellLocationRole).value<CWellLocation>(), cell->toolTip()));
        }
    }
    QUndoCommand* command = Commands::selectOutliersOnPlates(wells, m_test->plates(), true);
    if (!command)
        return false;
    command->setText(QStringLiteral("Exclude Flagged Wells"));
    return m_test->executeCommand(command);
}

bool RawDataTableModelBase::holds(const QModelIndex& index, const QVariant& value, int role) const
{
    const QVariant current = data(index, role);
    // An invalid check state never counts as held, because toInt() would make it 0, the same as
    // Qt::Unchecked.
    if (role == Qt::CheckStateRole)
        return current.isValid() && value.isValid() && current.toInt() == value.toInt();
    return current == value;
}
