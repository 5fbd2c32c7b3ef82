/*
 * Clears wells and keeps track of what the experiments lose by it. The plate state is saved before
 * the reset, and a listener on the experiments manager runs only while resetWells does. Undo
 * restores the plate, announces its groups and then lets the listener put its items back.
 */
#include "QResetWellsCommand.h"

#include "CTest.h"
#include "QExperimentGroupRemovalListener.h"

#include <QStringList>

QResetWellsCommand::QResetWellsCommand(
    int plateId, const QList<CWellLocation>& wells, QSharedPointer<CTest> test, QUndoCommand* parent)
    : QPlateCommand(plateId, test ? test->plates() : nullptr, parent)
    , m_listener(std::make_unique<QExperimentGroupRemovalListener>(test ? test->experiments() : nullptr))
    , m_wells(wells)
{
    setText(QStringLiteral("Clear Wells"));
}

// Defined here, where the listener's class is complete; unique_ptr cannot delete a type that is
// only forward declared.
QResetWellsCommand::~QResetWellsCommand() = default;

void QResetWellsCommand::redo()
{
    QPlateCommand::redo();
    saveState();
    m_listener->startListening();
    plates()->resetWells(m_plateId, m_wells);
    m_listener->stopListening();
}

void QResetWellsCommand::undo()
{
    QPlateCommand::undo();
    restoreState();
    announceRestoredGroups();
    emit plates()->groupMembersChanged(m_plateId);
    emit plates()->dataChanged(m_plateId);
    // Comes last because the curves and sample groups are built on groups that restoreState has to
    // bring back first.
    m_listener->restoreRemovedItems();
}

QString QResetWellsCommand::auditDescription() const
{
    QStringList names;
    names.reserve(m_wells.size());
    for (const CWellLocation& well : m_wells)
        names.append(well.toString());
    return text() + QLatin1Char(' ') + names.join(QStringLiteral(", "));
}
