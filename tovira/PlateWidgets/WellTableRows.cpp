#include "WellTableRows.h"

#include "CPlateData.h"
#include "CWellData.h"
#include "CustomDataRole.h"
#include "WellDataItem.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

namespace WellTableRows {

namespace {

    QList<CWellLocation> groupedWells(const CPlateData& plate, CWellLocation::LocationType type)
    {
        QList<CWellLocation> grouped;
        const QList<CWellLocation> locations = plate.quadrantWellLocations(type);
        for (const CWellLocation& location : locations) {
            if (plate.well(location).group().type() != CGroupData::Blank)
                grouped.append(location);
        }
        return grouped;
    }

    // Puts a new cell where an old one may stand. An old cell takes the new one's values in place:
    // replacing a cell makes the model search all its cells for the one it drops.
    void place(QStandardItemModel* model, int row, int column, QStandardItem* cell)
    {
        auto* old = dynamic_cast<WellDataItem*>(model->item(row, column));
        auto* fresh = dynamic_cast<WellDataItem*>(cell);
        if (old && fresh) {
            *old = *fresh;
            delete fresh;
        } else {
            model->setItem(row, column, cell);
        }
    }

    // Puts the blocks of the wells into the rows from firstRow on, which exist and hold nothing or the
    // wells' old cells. Quietly: the caller announces the rows once.
    void fill(QStandardItemModel* model, int firstRow, const CPlateData& plate,
        const QList<CWellLocation>& wells, const BlockBuilder& build)
    {
        const QSignalBlocker blocker(model);
        int row = firstRow;
        for (const CWellLocation& location : wells) {
            const Block block = build(plate, location, plate.well(location));
            for (const QList<QStandardItem*>& cells : block) {
                for (int column = 0; column < cells.size(); ++column)
                    place(model, row, column, cells.at(column));
                ++row;
            }
        }
    }

    void announce(QStandardItemModel* model, int firstRow, int lastRow)
    {
        if (firstRow >= 0 && lastRow >= firstRow)
            emit model->dataChanged(
                model->index(firstRow, 0), model->index(lastRow, model->columnCount() - 1), {});
    }

} // namespace

namespace {

    // Removes the blocks of the shown wells that are not wanted (both lists in well order), one run
    // at a time from the last: the model finds a cell it drops from where the cell last stood, so
    // no removal may move the rows of a later one.
    void removeLeavers(QStandardItemModel* model, QList<CWellLocation>* shown,
        const QList<CWellLocation>& wanted, int blockRows)
    {
        QList<std::pair<qsizetype, qsizetype>> runs; // first shown block, count
        qsizetype w = 0;
        for (qsizetype s = 0; s < shown->size(); ++s) {
            while (w < wanted.size() && wanted.at(w) < shown->at(s))
                ++w;
            if (w < wanted.size() && wanted.at(w) == shown->at(s))
                continue;
            if (!runs.isEmpty() && runs.last().first + runs.last().second == s)
                ++runs.last().second;
            else
                runs.append({ s, 1 });
        }
        for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
            model->removeRows(int(run->first) * blockRows, int(run->second) * blockRows);
            shown->remove(run->first, run->second);
        }
    }

} // namespace

bool isLaterReplicate(const CPlateData& plate, const CWellLocation& location)
{
    const QList<CWellLocation> others = plate.replicateWells(location);
    return !others.isEmpty() && location > others.first();
}

void appendAll(QStandardItemModel* model, const CPlateData& plate, CWellLocation::LocationType type,
    const BlockBuilder& build)
{
    const QList<CWellLocation> wells = groupedWells(plate, type);
    for (const CWellLocation& location : wells) {
        const Block block = build(plate, location, plate.well(location));
        for (const QList<QStandardItem*>& cells : block)
            model->appendRow(cells);
    }
}

bool update(QStandardItemModel* model, const CPlateData* plate, CWellLocation::LocationType type,
    int blockRows, const BlockBuilder& build)
{
    if (blockRows <= 0)
        return model->rowCount() == 0;
    if (model->rowCount() % blockRows != 0)
        return false;
    QList<CWellLocation> shown;
    shown.reserve(model->rowCount() / blockRows);
    for (int row = 0; row < model->rowCount(); row += blockRows) {
        shown.append(model->index(row, 0).data(WellLocationRole).value<CWellLocation>());
        if (shown.size() > 1 && !(shown.at(shown.size() - 2) < shown.last()))
            return false;
    }
    const QList<CWellLocation> wanted = plate ? groupedWells(*plate, type) : QList<CWellLocation>();
    removeLeavers(model, &shown, wanted, blockRows);

    // Both lists are in well order: walk them side by side. Runs of inserted or changed blocks are
    // announced once each.
    int row = 0;
    int changedFrom = -1;
    qsizetype w = 0;
    qsizetype s = 0;
    auto closeChangedRun = [&] {
        announce(model, changedFrom, row - 1);
        changedFrom = -1;
    };
    while (w < wanted.size()) {
        // What is still shown is wanted: a wanted well is either new here or stands in its row.
        if (s == shown.size() || wanted.at(w) < shown.at(s)) {
            closeChangedRun();
            QList<CWellLocation> joined;
            while (w < wanted.size() && (s == shown.size() || wanted.at(w) < shown.at(s)))
                joined.append(wanted.at(w++));
            const int count = int(joined.size()) * blockRows;
            model->insertRows(row, count);
            fill(model, row, *plate, joined, build);
            announce(model, row, row + count - 1);
            row += count;
        } else {
            const CWellLocation& location = wanted.at(w);
            const QModelIndex first = model->index(row, 0);
            const bool changed = first.data(WellDataRole).value<CWellData>() != plate->well(location)
                || first.data(ReplicateRole).toBool() != isLaterReplicate(*plate, location);
            if (changed) {
                fill(model, row, *plate, { location }, build);
                if (changedFrom < 0)
                    changedFrom = row;
            } else {
                closeChangedRun();
            }
            row += blockRows;
            ++w;
            ++s;
        }
    }
    closeChangedRun();
    return true;
}

} // namespace WellTableRows
