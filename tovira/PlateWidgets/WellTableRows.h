#pragma once

#include "CWellLocation.h"

#include <QList>

#include <functional>

class CPlateData;
class CWellData;
class QStandardItem;
class QStandardItemModel;

// The rows of a well table: a block of rows for every grouped well of a plate or quadrant, in well
// order, with the well's location, data and replicate mark on the block's first cell.
namespace WellTableRows {

// The rows of one well's block, each a full row of cells.
using Block = QList<QList<QStandardItem*>>;
using BlockBuilder
    = std::function<Block(const CPlateData& plate, const CWellLocation& location, const CWellData& well)>;

// Whether the well is a later member of its replicate set (not the first in well order).
bool isLaterReplicate(const CPlateData& plate, const CWellLocation& location);

// Appends the block of every grouped well of the plate's wells of the location type.
void appendAll(QStandardItemModel* model, const CPlateData& plate, CWellLocation::LocationType type,
    const BlockBuilder& build);

// Brings the rows in line with the plate without a reset, so views keep their current cell,
// selection and scroll: the blocks of wells that left their group are removed, those of wells that
// joined one are inserted at their place, and the blocks of wells whose data or replicate mark
// changed are rebuilt where they stand and announced as changed data. A missing plate empties the
// table. False, with nothing changed, when the rows are not blocks of blockRows rows in well order.
bool update(QStandardItemModel* model, const CPlateData* plate, CWellLocation::LocationType type,
    int blockRows, const BlockBuilder& build);

} // namespace WellTableRows
