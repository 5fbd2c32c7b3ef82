/*
 * Renames a quadrant by mapping its number, 1 to 4, to the matching getter and setter of the
 * plate. The constructor reads the old name, redo writes the new one and undo the old one. All of
 * this hangs on changesSomething(), which redo and undo both ask before they touch the plate.
 */
#include "QRenameQuadrantCommand.h"

QRenameQuadrantCommand::QRenameQuadrantCommand(
    int plateId, CTestDataManager* plates, int quadrant, const QString& newName, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_quadrant(quadrant)
    , m_newName(newName)
{
    setText(QStringLiteral("Rename Quadrant"));
    const CPlateData* plate = this->plates() ? this->plates()->byId(plateId) : nullptr;
    if (!plate)
        return;
    switch (quadrant) {
    case 1:
        m_oldName = plate->quad1Name();
        break;
    case 2:
        m_oldName = plate->quad2Name();
        break;
    case 3:
        m_oldName = plate->quad3Name();
        break;
    case 4:
        m_oldName = plate->quad4Name();
        break;
    default:
        break;
    }
}

bool QRenameQuadrantCommand::changesSomething() const
{
    return m_quadrant >= 1 && m_quadrant <= 4 && !m_newName.isEmpty();
}

bool QRenameQuadrantCommand::isValid()
{
    const CPlateData* plate = plates() ? plates()->byId(m_plateId) : nullptr;
    if (!plate || !changesSomething())
        return false;
    const QStringList names { plate->quad1Name(), plate->quad2Name(), plate->quad3Name(),
        plate->quad4Name() };
    // The quadrant's own name is in the list too, so renaming quadrant 2 from "B" to "B" is
    // refused like a clash with another quadrant.
    return !names.contains(m_newName);
}

void QRenameQuadrantCommand::setName(const QString& name)
{
    switch (m_quadrant) {
    case 1:
        plates()->setQuad1Name(m_plateId, name);
        break;
    case 2:
        plates()->setQuad2Name(m_plateId, name);
        break;
    case 3:
        plates()->setQuad3Name(m_plateId, name);
        break;
    case 4:
        plates()->setQuad4Name(m_plateId, name);
        break;
    default:
        break;
    }
}

void QRenameQuadrantCommand::redo()
{
    if (!changesSomething()) {
        // Calls QUndoCommand directly and so passes over QPlateCommand::redo, which keeps a
        // command without effect out of the audit entries.
        QUndoCommand::redo();
        setObsolete(true); // nothing to do: the stack drops the command
        return;
    }
    QPlateCommand::redo();
    setName(m_newName);
}

void QRenameQuadrantCommand::undo()
{
    // Takes the same branch as redo did, since the quadrant and the new name do not change after
    // construction.
    if (!changesSomething()) {
        QUndoCommand::undo();
        return;
    }
    QPlateCommand::undo();
    setName(m_oldName);
}
