/*
 * Pastes in two passes: regroup first puts the target wells into new groups or resets them, then
 * redo writes each copied well over them and shifts its replicate number. The snapshot is taken
 * before both passes, and the listener runs only around regroup. Undo restores that snapshot,
 * announces the groups that came and went, and puts back removed curves last.
 */
#include "QPasteWellDataCommand.h"

#include "QExperimentGroupRemovalListener.h"

#include <QMultiMap>
#include <QStringList>

QPasteWellDataCommand::QPasteWellDataCommand(
    int plateId, const QMap<CWellLocation, CWellData>& wells, CTestDataManager* plates, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_wells(wells)
    , m_listener(std::make_unique<QExperimentGroupRemovalListener>(experimentsOfTest()))
{
    setText(QStringLiteral("Paste Well Data"));
}

QPasteWellDataCommand::~QPasteWellDataCommand() = default;

void QPasteWellDataCommand::regroup()
{
    // Sorting by group puts wells of one group side by side, so each pass of the outer loop takes
    // one whole group.
    QMultiMap<CGroupData, CWellLocation> byGroup;
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it)
        byGroup.insert(it.value().group(), it.key());

    CPlates* manager = plates();
    auto it = byGroup.cbegin();
    while (it != byGroup.cend()) {
        const CGroupData group = it.key();
        QList<CWellLocation> locations;
        // This inner loop moves the shared iterator on, which is why the continue below needs no
        // step of its own.
        for (; it != byGroup.cend() && it.key() == group; ++it)
            locations.append(it.value());
        if (group.type() == CGroupData::Blank) {
            manager->resetWells(m_plateId, locations);
            continue;
        }
        // A pasted group never merges into an existing one.
        const QString name = manager->uniqueGroupName(group.type(), group.name() + QStringLiteral(" - Copy"));
        manager->groupWells(m_plateId, locations, CGroupData::GroupType(group.type()),
            CReplicateData(1, 0, 0.0, 1, 1.0, false), name);
    }
}

void QPasteWellDataCommand::redo()
{
    QPlateCommand::redo();
    saveState();
    CPlates* manager = plates();
    if (!manager->byId(m_plateId))
        return;
    m_listener->startListening();
    regroup();
    m_listener->stopListening();

    CPlateData* plate = manager->editableById(m_plateId);
    // Pasted replicate sets never join the sets already on the plate.
    const int offset = plate->maxReplicateGroup();
    // The maximum is read once before this loop, since the pasted numbers could raise it and split
    // a set over several offsets.
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        CWellData well = it.value();
        // Zero stays zero; with a plate maximum of 4, a pasted set 2 becomes 6.
        if (well.replicateGroup() != 0)
            well.setReplicateGroup(well.replicateGroup() + offset);
        plate->pasteWellData(it.key(), well);
    }
    plate->renumberReplicates();
    manager->refreshCurvesOfPlate(m_plateId);
    emit manager->dataChanged(m_plateId);
}

void QPasteWellDataCommand::undo()
{
    QPlateCommand::undo();
    restoreState();
    announceRestoredGroups();
    announceDroppedGroups();
    emit plates()->dataChanged(m_plateId);
    m_listener->restoreRemovedItems();
}

QString QPasteWellDataCommand::auditDescription() const
{
    QStringList names;
    names.reserve(m_wells.size());
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it)
        names.append(it.key().toString());
    return QStringLiteral("Pasted onto ") + QString::number(m_wells.size()) + QStringLiteral(" wells: ")
        + names.join(QStringLiteral(", "));
}
