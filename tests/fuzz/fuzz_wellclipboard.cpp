// Reads arbitrary bytes as the "CopyWells" clipboard and pastes what they hold into a plate as the
// plate editor does, from its first and from its last cell. Decoded wells are no more than a plate
// holds, each paste lands inside the plate, and undoing it gives back the plate as it was.
#include "CAnalytes.h"
#include "CNoSecurityPolicy.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "FuzzApplication.h"
#include "QPlateMapModel.h"
#include "WellClipboard.h"

#include <QUndoStack>

TOVIRA_FUZZ_APPLICATION

namespace {

// Two analytes with bead ids, so that pasted values map by bead and by name, on a 96-well plate
// with a group of standards.
QSharedPointer<CTest> targetTest(int* plateId)
{
    auto test
        = QSharedPointer<CTest>::create(QSharedPointer<CNoSecurityPolicy>::create(), nullptr, nullptr, false);
    CAnalytes* analytes = test->analytes();
    analytes->setBeadId(analytes->add(QStringLiteral("IL-6")), 12);
    analytes->setBeadId(analytes->add(QStringLiteral("TNF-a")), 27);
    CPlates* plates = test->plates();
    *plateId = plates->add(QStringLiteral("Plate 1"));
    plates->setPlateSize(*plateId, CPlateData::Plate96);
    plates->groupWells(*plateId, { CWellLocation(0, 0), CWellLocation(0, 1), CWellLocation(1, 0) },
        CGroupData::Standard, CReplicateData(), QStringLiteral("Standard 1"));
    return test;
}

QList<CWellData> wellsOf(const CPlateData& plate)
{
    QList<CWellData> wells;
    for (int row = 0; row < plate.rowCount(); ++row) {
        for (int column = 0; column < plate.columnCount(); ++column)
            wells.append(plate.well(CWellLocation(row, column)));
    }
    return wells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    WellClipboard::Content content;
    if (!WellClipboard::decode(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &content))
        return 0;
    if (content.points.size() != content.wells.size() || content.points.size() > WellClipboard::maxWells)
        __builtin_trap();

    static int plateId = 0;
    static const QSharedPointer<CTest> test = targetTest(&plateId);
    const QList<CWellData> before = wellsOf(*test->plates()->byId(plateId));
    QPlateMapModel model(test, plateId);
    for (const QModelIndex& anchor :
        { model.index(0, 0), model.index(model.rowCount() - 1, model.columnCount() - 1) }) {
        const QMap<CWellLocation, CWellData> targets = WellClipboard::pasteTargets(content, model, anchor);
        for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
            if (it.key().row() < 0 || it.key().row() >= model.rowCount() || it.key().column() < 0
                || it.key().column() >= model.columnCount())
                __builtin_trap();
        }
        if (test->executeCommand(Commands::pasteWells(plateId, targets, test->plates())))
            test->undoStack()->undo();
        if (wellsOf(*test->plates()->byId(plateId)) != before)
            __builtin_trap();
    }
    return 0;
}
