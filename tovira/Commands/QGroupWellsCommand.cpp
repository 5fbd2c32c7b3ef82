/*
 * Groups wells on a plate between saveState and the listener's stop, then undoes it by restoring
 * the snapshot and emitting the signals for what changed back. Removed curves and sample groups
 * return last, once the plate groups are back.
 */
#include "QGroupWellsCommand.h"

#include "CPlates.h"
#include "CTest.h"
#include "QExperimentGroupRemovalListener.h"

QGroupWellsCommand::QGroupWellsCommand(int plateId, const QString& groupName,
    const CGroupData::GroupType& type, const QList<CWellLocation>& wells, CReplicateData replicates,
    QSharedPointer<CTest> test, QUndoCommand* parent)
    : QPlateCommand(plateId, test ? test->plates() : nullptr, parent)
    , m_groupName(groupName)
    , m_groupType(type)
    , m_wells(wells)
    , m_replicates(std::move(replicates))
    , m_listener(std::make_unique<QExperimentGroupRemovalListener>(test ? test->experiments() : nullptr))
{
    setText(QStringLiteral("Create Group"));
}

QGroupWellsCommand::~QGroupWellsCommand() = default;

void QGroupWellsCommand::redo()
{
    QPlateCommand::redo();
    saveState();
    m_listener->startListening();
    m_resultName = plates()->groupWells(m_plateId, m_wells, m_groupType, m_replicates, m_groupName);
    m_listener->stopListening();
}

void QGroupWellsCommand::undo()
{
    QPlateCommand::undo();
    restoreState();
    announceRestoredGroups();
    CPlates* manager = plates();
    emit manager->dataChanged(m_plateId);
    // A name that still exists after the restore belonged to a group that was there before the
    // redo, so only a newly made group is reported as removed.
    if (!m_resultName.isEmpty() && !manager->groupNames().contains(m_resultName))
        emit manager->groupRemoved(m_plateId, m_resultName);
    emit manager->groupMembersChanged(m_plateId);
    m_listener->restoreRemovedItems();
}
