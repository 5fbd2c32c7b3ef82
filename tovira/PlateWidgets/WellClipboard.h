#pragma once

#include "CWellData.h"
#include "CWellLocation.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QModelIndexList>
#include <QPoint>
#include <QString>

class CAnalytes;
class QMimeData;
class QPlateMapModel;

// The "CopyWells" clipboard format of the plate map: for every copied well its
// grid offset from the anchor cell and its layout data, in a QDataStream of
// version 17 holding one QVariantMap with the lists "points" and "wells". The
// analytes of the copying test travel along under "analytes" (id, bead id and
// name each), so that a paste into another test maps the values by analyte, not
// by the ids each test numbers on its own.
//
// Any program may put data under this format on the clipboard: the reader
// accepts only the value types the format uses, trusts no count, and drops
// wells whose fields are out of range.
namespace WellClipboard {

constexpr int streamVersion = 17;
// The largest grid; a paste never holds more wells.
constexpr int maxWells = 384;

QString mimeType();

struct AnalyteTag
{
    int id = -1;
    int beadId = 0;
    QString name;
};

struct Content
{
    QList<QPoint> points;
    QList<CWellData> wells;
    QList<AnalyteTag> analytes;
    bool hasAnalytes = false;
};

// The bytes of the format for wells at the given offsets; analytes may be null.
QByteArray encode(const QList<QPoint>& points, const QList<CWellData>& wells, const CAnalytes* analytes);
// False for bytes that are not a readable "CopyWells" stream; invalid wells are
// dropped, pairs are kept as far as both lists go, and at most maxWells of
// them.
bool decode(const QByteArray& bytes, Content* content);

// The clipboard entry of the cells selected in the plate map, offsets from the
// anchor cell.
QMimeData* copy(const QPlateMapModel& model, const QModelIndexList& cells, const QModelIndex& anchor);
// The wells to paste from the anchor cell on, by plate location, with their
// values moved to the target test's analytes; targets outside the grid are
// dropped.
QMap<CWellLocation, CWellData> pasteTargets(
    const Content& content, const QPlateMapModel& model, const QModelIndex& anchor);

} // namespace WellClipboard
