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
    const CTest* test = manager() ? qobject_cast<CTest*>(manager()->parent()) : nullptr;
    return test ? test->experiments() : nullptr;
}

void QPlateCommand::saveState()
{
    QManagerCommand::saveState();
    CPlates* manager = plates();
    if (!manager)
        return;
    m_registry.take(manager->plateGroupRegistry());
    m_savedGroups = manager->groups();
    m_curveCache = manager->curveCache();
}

void QPlateCommand::restoreState()
{
    const bool hadSnapshot = !m_registry.isEmpty();
    QManagerCommand::restoreState();
    CPlates* manager = plates();
    if (!manager || !hadSnapshot)
        return;
    m_groupsBeforeRestore = manager->groups();
    // The registry comes back exactly: ids, names, descriptions and order.
    m_registry.putBack(manager->plateGroupRegistry());
    manager->setCurveCache(m_curveCache);
}

void QPlateCommand::announceRestoredGroups()
{
    for (const CGroupData& group : std::as_const(m_savedGroups)) {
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
