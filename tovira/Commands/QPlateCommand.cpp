/*
 * Restores the plates first, then the registry, then the curve cache, and leaves two group lists
 * behind that the announce methods compare. Those methods therefore belong after restoreState.
 * Commands without a snapshot use keepCurveCache and reuseKeptFits instead, which share
 * m_curveCache with saveState.
 */
#include "QPlateCommand.h"

#include "CExperiments.h"
#include "CTest.h"

QPlateCommand::QPlateCommand(int plateId, CTestDataManager* plates, QUndoCommand* parent)
    : QManagerCommand(plates, parent)
    , m_plateIndex(plates ? plates->indexOfId(plateId) : -1)
    , m_plateId(plateId)
{
    if (m_plateIndex >= 0)
        m_plateName = plates->at(m_plateIndex)->name();
}

CPlates* QPlateCommand::plates() const
{
    return qobject_cast<CPlates*>(manager());
}

CExperiments* QPlateCommand::experimentsOfTest() const
{
    // The test is found as the QObject parent of the manager; commands pass a null result on to
    // their listener, which then records nothing.
    const CTest* test = manager() ? qobject_cast<CTest*>(manager()->parent()) : nullptr;
    return test ? test->experiments() : nullptr;
}

void QPlateCommand::saveState()
{
    QManagerCommand::saveState();
    CPlates* manager = plates();
    if (!manager)
        return;
    const CGroups* registry = manager->plateGroupRegistry();
    m_registryNextId = nextIdOf(registry);
    m_registryIds = registry->ids();
    m_savedGroups = registry->groups();
    m_registrySaved = true;
    m_curveCache = manager->curveCache();
}

void QPlateCommand::restoreState()
{
    QManagerCommand::restoreState();
    CPlates* manager = plates();
    if (!manager || !m_registrySaved)
        return;
    // Has to be read before replaceRecords below, which overwrites the registry.
    m_groupsBeforeRestore = manager->groups();
    // The registry comes back exactly: ids, counter, names, descriptions and order.
    CTestDataManager::Records records;
    records.reserve(size_t(m_savedGroups.size()));
    // Copies go in, so m_savedGroups stays filled for the announce methods.
    for (const CGroupData& group : std::as_const(m_savedGroups))
        records.push_back(std::make_unique<CGroupData>(group));
    replaceRecords(manager->plateGroupRegistry(), m_registryNextId, m_registryIds, std::move(records));
    manager->setCurveCache(m_curveCache);
}

void QPlateCommand::keepCurveCache()
{
    if (CPlates* manager = plates())
        m_curveCache = manager->curveCache();
}

void QPlateCommand::reuseKeptFits()
{
    if (CPlates* manager = plates())
        manager->reuseFits(m_curveCache);
}

void QPlateCommand::announceRestoredGroups()
{
    for (const CGroupData& group : std::as_const(m_savedGroups)) {
        // A group is reported when the saved list has it and the pre-restore list does not; one in
        // both lists stays silent.
        if (!m_groupsBeforeRestore.contains(group))
            emit plates()->groupAdded(m_plateId, group);
    }
}

void QPlateCommand::announceDroppedGroups()
{
    for (const CGroupData& group : std::as_const(m_groupsBeforeRestore)) {
        if (!m_savedGroups.contains(group))
            emit plates()->groupRemoved(m_plateId, group.name());
    }
}
