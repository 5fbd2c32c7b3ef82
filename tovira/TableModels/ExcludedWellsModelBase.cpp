/*
 * Builds a flat table of wells from the plates and turns edits of its cells into commands of the
 * test. Subclasses fill the rows in populateModel by calling rebuild, forEachGroupedWell and
 * newRow together. An edit does not touch the rows itself: they are made again when the plates
 * announce changed data. Each row carries its plate id and well location, from which the editing
 * methods find the well.
 */
#include "ExcludedWellsModelBase.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTreeItem.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "ExcludedWell.h"
#include "SecurityPolicy.h"

#include <QUndoCommand>

ExcludedWellsModelBase::ExcludedWellsModelBase(QSharedPointer<CTest> test, QObject* parent)
    : QTreeModel(parent)
    , m_test(std::move(test))
    , m_root(std::make_unique<CTreeItem>())
{
    // populateModel is pure virtual here, so the constructor only connects it; a subclass must
    // make the first call itself, once its own titles are in place.
    CPlates* plates = m_test->plates();
    connect(plates, &CTestDataManager::dataChanged, this, &ExcludedWellsModelBase::populateModel);
    connect(plates, &CPlates::groupRenamed, this, &ExcludedWellsModelBase::populateModel);
    connect(m_test->analytes(), &CTestDataManager::nameChanged, this, &ExcludedWellsModelBase::populateModel);
}

ExcludedWellsModelBase::~ExcludedWellsModelBase() = default;

QStringList ExcludedWellsModelBase::leadingTitles()
{
    return { QStringLiteral("Plate"), QStringLiteral("Location"), QStringLiteral("Well ID"),
        QStringLiteral("Group"), QStringLiteral("Sample ID") };
}

void ExcludedWellsModelBase::rebuild(const std::function<void()>& fill)
{
    beginResetModel();
    // Only the rows go. The root stays, and with it the column titles a subclass stored there. The
    // fill function must not start a reset of its own.
    m_root->removeAllChildren();
    fill();
    endResetModel();
}

void ExcludedWellsModelBase::forEachGroupedWell(
    const std::function<void(int, const QString&, const CWellLocation&, const CWellData&)>& visit) const
{
    CPlates* plates = m_test->plates();
    for (int p = 0; p < plates->count(); ++p) {
        const CPlateData* plate = plates->at(p);
        const int plateId = plates->idAt(p);
        const QString plateName = plate->name();
        for (const CWellLocation& location : plate->wellLocations()) {
            const CWellData well = plate->well(location);
            // The group type alone decides: a well of type Blank is passed over even if it has
            // exclusions.
            if (well.group().type() != CGroupData::Blank)
                visit(plateId, plateName, location, well);
        }
    }
}

CTreeItem* ExcludedWellsModelBase::newRow(
    int plateId, const QString& plateName, const CWellLocation& location, const CWellData& well)
{
    auto* row = new CTreeItem(m_root.get());
    m_root->appendChild(row);
    row->setData(0, plateName, Qt::DisplayRole);
    // The plate id and location are stored in column 0 only, so plateIdOf and wellOf go to that
    // column from whichever cell they are given.
    row->setData(0, plateId, PlateIdRole);
    row->setData(0, QVariant::fromValue(location), WellLocationRole);
    row->setData(1, location.toString(), Qt::DisplayRole);
    row->setData(2, well.replicateGroup(), Qt::DisplayRole);
    row->setData(3, well.group().name(), Qt::DisplayRole);
    row->setData(4, well.sampleId(), Qt::DisplayRole);
    return row;
}

bool ExcludedWellsModelBase::mayExclude() const
{
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    // Without a security policy nothing may be excluded.
    return policy && policy->hasPermission(SecurityPolicy::ExcludeData);
}

namespace {

int plateIdOf(const QModelIndex& cell)
{
    return cell.siblingAtColumn(0).data(PlateIdRole).toInt();
}

CWellLocation wellOf(const QModelIndex& cell)
{
    return cell.siblingAtColumn(0).data(WellLocationRole).value<CWellLocation>();
}

} // namespace

bool ExcludedWellsModelBase::exclude(const QModelIndex& cell, int analyteId, bool excluded)
{
    return m_test->executeCommand(Commands::selectOutliers(
        plateIdOf(cell), { { wellOf(cell), excluded } }, m_test->plates(), analyteId));
}

bool ExcludedWellsModelBase::setReason(const QModelIndex& cell, int analyteId, const QString& reason)
{
    return m_test->executeCommand(
        Commands::setOutlierReason(plateIdOf(cell), wellOf(cell), reason, m_test->plates(), analyteId));
}

bool ExcludedWellsModelBase::restore(const QModelIndexList& cells,
    const std::function<int(const QModelIndex&)>& analyteOf,
    const std::function<QString(const QModelIndex&)>& reasonOf)
{
    // Wells are collected by plate id, so three cells on plates 4 and 7 give two entries. Ids,
    // locations and reasons are all read before the command runs, since a rebuild of the rows
    // makes the cells' indexes invalid.
    QMap<int, QList<ExcludedWell>> wells;
    for (const QModelIndex& cell : cells)
        wells[plateIdOf(cell)].append(ExcludedWell(analyteOf(cell), wellOf(cell), reasonOf(cell)));
    QUndoCommand* command = Commands::selectOutliersOnPlates(wells, m_test->plates(), false);
    // No command means there is nothing to execute, which is reported as false.
    if (!command)
        return false;
    command->setText(QStringLiteral("Modify Outliers"));
    return m_test->executeCommand(command);
}
