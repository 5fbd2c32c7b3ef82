/*
 * Changes a sample id after flattening it to one line, so that the stored and the audited text
 * agree. Replicates change along with the well, so the constructor reads the old ids of them all
 * and undo writes those back.
 */
#include "QSetSampleIdCommand.h"

#include "WellValueRestore.h"

#include <QRegularExpression>

namespace {
// The + takes a run of breaks as one match: "A\r\nB" becomes "A B" with one blank, not two.
const QRegularExpression lineBreaks(QStringLiteral("[\n\r]+"));
}

QSetSampleIdCommand::QSetSampleIdCommand(int plateId, const QString& sampleId, const CWellLocation& well,
    CTestDataManager* plates, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_well(well)
    , m_newSampleId(singleLine(sampleId))
{
    setText(QStringLiteral("Change Sample ID"));
    CPlates* manager = this->plates();
    if (const CPlateData* plate = manager ? manager->byId(plateId) : nullptr) {
        m_oldSampleId = plate->well(well).sampleId();
        // A sample id belongs to the well and not to an analyte, hence the empty analyte list here
        // and in undo.
        m_oldWellValues = WellValueRestore::read(
            *plate, manager->withReplicateWells(plateId, { well }), {}, WellValueRestore::SampleId);
    }
}

QString QSetSampleIdCommand::singleLine(const QString& sampleId)
{
    return QString(sampleId).replace(lineBreaks, QStringLiteral(" "));
}

void QSetSampleIdCommand::redo()
{
    QPlateCommand::redo();
    plates()->setSampleId(m_plateId, m_well, m_newSampleId);
}

void QSetSampleIdCommand::undo()
{
    QPlateCommand::undo();
    WellValueRestore::write(plates(), m_plateId, m_oldWellValues, {});
}
