/*
 * Stores the wells of a plate in a map keyed by location and edits their groups, concentrations
 * and replicate sets. Writes reach a well through wellRef, which creates a missing one as long as
 * it lies on the largest grid. A second map lists wells under their nonzero replicate number; it
 * has to agree with the numbers in the wells, so changes of a number go through setReplicateGroup.
 * After a switch to 96 wells the outer wells stay stored, and isListed keeps them out of the well
 * listings.
 */
#include "CPlateData.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
// The largest grid any plate has; no well is ever stored outside it.
constexpr int maxRows = 16;
constexpr int maxColumns = 24;
} // namespace

CPlateData::CPlateData(int plateSize)
    : m_plateSize(plateSize)
    , m_plateType(QStringLiteral("Unknown"))
    , m_blankGroup(CGroupData::Blank)
    , m_quad1Name(QStringLiteral("Quadrant 1"))
    , m_quad2Name(QStringLiteral("Quadrant 2"))
    , m_quad3Name(QStringLiteral("Quadrant 3"))
    , m_quad4Name(QStringLiteral("Quadrant 4"))
{
    if (!isValidPlateSize(plateSize)) {
        // A plate without wells that still reports 96 of them makes every well loop read past its end.
        qWarning() << "Unsupported plate size code" << plateSize << "- using a 96-well plate";
        m_plateSize = Plate96;
    }
    // Runs after the size check, so the grid is filled for the size the plate ends up with.
    insertWells(0, rowCount(), 0, columnCount());
}

std::unique_ptr<CTestData> CPlateData::clone() const
{
    return std::make_unique<CPlateData>(*this);
}

// True means the plate now has the requested size, also when it had it before. On a refusal
// nothing changes.
bool CPlateData::setPlateSize(int plateSize)
{
    if (!isValidPlateSize(plateSize)) {
        qWarning() << "Unsupported plate size code" << plateSize << "refused";
        return false;
    }
    if (plateSize == m_plateSize)
        return true;
    // The two blocks are what 16 by 24 has beyond 8 by 12: 96 wells to the right of the first 8
    // rows and 192 in the 8 full rows below.
    if (plateSize == Plate384) {
        // Wells hidden by an earlier switch to 96 wells keep their content and show again.
        insertWells(0, 8, 12, 24);
        insertWells(8, 16, 0, 24);
    } else {
        QList<CWellLocation> outside;
        // 384 less 96 wells leaves 288. Rows 0 to 7 contribute columns 12 to 23, the lower rows
        // all 24 columns.
        outside.reserve(288);
        for (int row = 0; row < 16; ++row) {
            for (int column = row < 8 ? 12 : 0; column < 24; ++column)
                outside.append(CWellLocation(row, column));
        }
        // The entries stay in the map. Group, replicate number, sample id and expected
        // concentrations are cleared, so a hidden well no longer belongs to a named group or a
        // replicate set; responses are left alone.
        resetWells(outside);
    }
    m_plateSize = plateSize;
    return true;
}

QString CPlateData::quadrantName(const CWellLocation::LocationType& quadrant) const
{
    switch (quadrant) {
    case CWellLocation::Quadrant1:
        return m_quad1Name;
    case CWellLocation::Quadrant2:
        return m_quad2Name;
    case CWellLocation::Quadrant3:
        return m_quad3Name;
    case CWellLocation::Quadrant4:
        return m_quad4Name;
    // The whole plate, like any value that is not a quadrant, goes by the name of the plate.
    default:
        return name();
    }
}

bool CPlateData::isOnPlate(const CWellLocation& location) const
{
    return location.isValid() && location.row() < rowCount() && location.column() < columnCount();
}

// The location is written only on success, and may be null when just the answer is wanted. A
// well-formed name beyond the current plate size is refused too.
bool CPlateData::checkedLocation(const QString& name, CWellLocation* location) const
{
    if (!CWellLocation::isValidName(name))
        return false;
    const CWellLocation parsed(name);
    if (!isOnPlate(parsed))
        return false;
    if (location)
        *location = parsed;
    return true;
}

// On a 96-well plate a stored well at row 7, column 12 is hidden; on the larger plate every stored
// well is listed.
bool CPlateData::isListed(const CWellLocation& location) const
{
    return m_plateSize != Plate96 || (location.row() <= 7 && location.column() <= 11);
}

// The limit is the largest grid and not the current size, so wells hidden on a 96-well plate can
// still be written, as setPlateSize does. The pointer leads into m_wells, so writes through it
// change the plate. Null means the location is off the grid, and callers have to test for it.
CWellData* CPlateData::wellRef(const CWellLocation& location)
{
    if (!location.isValid() || location.row() >= maxRows || location.column() >= maxColumns) {
        qWarning() << "Well location" << location.row() << location.column() << "is outside every plate";
        return nullptr;
    }
    auto it = m_wells.find(location);
    if (it == m_wells.end())
        it = m_wells.insert(location, CWellData());
    return &it.value();
}

// The end values are exclusive. Wells already stored are not overwritten, which is what keeps
// their data through a change of size.
void CPlateData::insertWells(int rowBegin, int rowEnd, int columnBegin, int columnEnd)
{
    const CWellData blank;
    for (int row = rowBegin; row < rowEnd; ++row) {
        for (int column = columnBegin; column < columnEnd; ++column) {
            const CWellLocation location(row, column);
            if (!m_wells.contains(location))
                m_wells.insert(location, blank);
        }
    }
}

// A missing well reads as a default one and is not added to the map, unlike in wellRef.
CWellData CPlateData::well(const CWellLocation& location) const
{
    const auto it = m_wells.constFind(location);
    return it == m_wells.cend() ? CWellData() : it.value();
}

QList<CWellLocation> CPlateData::wellLocations() const
{
    QList<CWellLocation> locations;
    locations.reserve(m_wells.size());
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        if (isListed(it.key()))
            locations.append(it.key());
    }
    return locations;
}

CWellLocation CPlateData::wellLocationAt(int index) const
{
    if (index < 0)
        return CWellLocation();
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        // The index drops only at listed wells, because the second test is not reached for hidden
        // ones. Index 2 therefore passes two listed wells and returns the third. Each call walks
        // from the start, so a loop over all wells by index costs the square of their number.
        if (isListed(it.key()) && index-- == 0)
            return it.key();
    }
    return CWellLocation();
}

CWellData CPlateData::wellAt(int index) const
{
    return well(wellLocationAt(index));
}

QList<CWellLocation> CPlateData::quadrantWellLocations(const CWellLocation::LocationType& quadrant) const
{
    // The range test relies on the four quadrants having consecutive values. A 96-well plate is
    // not divided, so any quadrant gives all its listed wells.
    if (quadrant < CWellLocation::Quadrant1 || quadrant > CWellLocation::Quadrant4 || m_plateSize == Plate96)
        return wellLocations();
    QList<CWellLocation> locations;
    locations.reserve(96);
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        if (it.key().quadrant() == quadrant)
            locations.append(it.key());
    }
    return locations;
}

void CPlateData::setExpectedConcentration(const CWellLocation& location, double value, int analyte)
{
    // Negative concentrations are stored as 0. NaN is not below 0 and passes through unchanged.
    if (CWellData* w = wellRef(location))
        w->setExpectedConcentration(value < 0.0 ? 0.0 : value, analyte);
}

void CPlateData::setResponse(const CWellLocation& location, double value, int analyte)
{
    if (CWellData* w = wellRef(location))
        w->setResponse(value, analyte);
}

void CPlateData::setDilutionFactor(const CWellLocation& location, double value, int analyte)
{
    if (CWellData* w = wellRef(location))
        w->setDilutionFactor(value, analyte);
}

void CPlateData::setOutlier(const CWellLocation& location, bool outlier, int analyte)
{
    if (CWellData* w = wellRef(location))
        w->setOutlier(outlier, analyte);
}

void CPlateData::setOutlierReason(const CWellLocation& location, const QString& reason, int analyte)
{
    if (CWellData* w = wellRef(location))
        w->setOutlierReason(reason, analyte);
}

void CPlateData::setRawSignalValues(
    const CWellLocation& location, const QMap<QString, double>& values, int analyte)
{
    if (CWellData* w = wellRef(location))
        w->setRawSignalValues(values, analyte);
}

void CPlateData::setRawSignalValue(
    const CWellLocation& location, const QString& name, double value, int analyte)
{
    if (CWellData* w = wellRef(location))
        w->setRawSignalValue(name, value, analyte);
}

void CPlateData::setRunStatus(const CWellLocation& location, int status)
{
    if (CWellData* w = wellRef(location))
        w->setRunStatus(status);
}

void CPlateData::setSampleId(const CWellLocation& location, const QString& sampleId)
{
    // Surrounding spaces are dropped, so " S1 " and "S1" name the same sample.
    if (CWellData* w = wellRef(location))
        w->setSampleId(sampleId.trimmed());
}

// Takes over expected concentrations, replicate number, sample id and dilution factors; the group
// and the responses of the target stay. Analytes the source has no entry for keep their values.
void CPlateData::pasteWellData(const CWellLocation& location, const CWellData& source)
{
    CWellData* target = wellRef(location);
    if (!target)
        return;
    // Negative keys would address every analyte of the well; a real record never holds one.
    const QMap<int, double> expected = source.expectedConcentrations();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (it.key() >= 0)
            target->setExpectedConcentration(it.value() < 0.0 ? 0.0 : it.value(), it.key());
    }
    // Goes through the plate and not through target, so that the replicate index follows. The well
    // already exists, so nothing is inserted and target stays usable.
    setReplicateGroup(location, source.replicateGroup());
    target->setSampleId(source.sampleId().trimmed());
    const QMap<int, double> dilutions = source.dilutionFactors();
    for (auto it = dilutions.cbegin(); it != dilutions.cend(); ++it) {
        if (it.key() >= 0)
            target->setDilutionFactor(it.value(), it.key());
    }
}

void CPlateData::resetWells(const QList<CWellLocation>& locations)
{
    clearGroup(locations);
    for (const CWellLocation& location : locations) {
        CWellData* w = wellRef(location);
        if (!w)
            continue;
        // Searches the whole index for the location, so an entry is removed even if it stands
        // under another number than the one stored in the well.
        removeFromReplicateIndex(location);
        setReplicateGroup(location, 0);
        // A negative analyte addresses all analytes of the well.
        w->setExpectedConcentration(0.0, -1);
        w->setSampleId(QStringLiteral(""));
    }
}

// Puts the highest concentration first. Wells that are not stored count as 0, and equal values
// keep their order because only a strictly smaller left neighbour is swapped. From 1, 3, 2 the
// first pass makes 3, 2, 1 and the second finds nothing to swap.
void CPlateData::sortByExpectedConcentration(QList<CWellLocation>& locations, int analyte) const
{
    if (locations.size() < 2)
        return;
    QList<double> values;
    values.reserve(locations.size());
    for (const CWellLocation& location : std::as_const(locations)) {
        const auto it = m_wells.constFind(location);
        // The values are read once and then swapped along with the locations, so the two lists
        // must stay aligned.
        values.append(it == m_wells.cend() ? 0.0 : it.value().expectedConcentration(analyte));
    }
    // Neighbour swaps until a pass swaps nothing: stable, and well defined even with NaN values.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (qsizetype i = 0; i + 1 < locations.size(); ++i) {
            if (values[i] < values[i + 1]) {
                values.swapItemsAt(i, i + 1);
                locations.swapItemsAt(i, i + 1);
                swapped = true;
            }
        }
    }
}

void CPlateData::setGroup(const QList<CWellLocation>& locations, const CGroupData& group)
{
    for (const CWellLocation& location : locations) {
        if (CWellData* w = wellRef(location))
            w->setGroup(group);
    }
}

void CPlateData::clearGroup(const QList<CWellLocation>& locations)
{
    setGroup(locations, m_blankGroup);
}

QList<CGroupData> CPlateData::groups() const
{
    QList<CGroupData> result;
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        const CGroupData& group = it.value().group();
        // Groups are compared by type, name and description, so two with the same name but
        // different descriptions are both returned.
        if (group.type() != CGroupData::Blank && !result.contains(group))
            result.append(group);
    }
    return result;
}

// The blank group stands for "not found", and hasGroup relies on that. Blank wells are passed over
// even if their name matches.
CGroupData CPlateData::group(const QString& name) const
{
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        const CGroupData group = it.value().group();
        if (group.type() != CGroupData::Blank && group.name() == name)
            return group;
    }
    return m_blankGroup;
}

bool CPlateData::hasGroup(const QString& name) const
{
    return group(name).type() != CGroupData::Blank;
}

QList<CWellLocation> CPlateData::wellsInGroup(const CGroupData& group) const
{
    QList<CWellLocation> locations;
    for (auto it = m_wells.cbegin(); it != m_wells.cend(); ++it) {
        if (it.value().group() == group)
            locations.append(it.key());
    }
    return locations;
}

// True only if all wells of the group lie in the quadrant; a single one outside makes it false. A
// group without wells is in no quadrant, not even on the whole plate.
bool CPlateData::isGroupInQuadrant(const CWellLocation::LocationType& quadrant, const CGroupData& group) const
{
    const QList<CWellLocation> members = wellsInGroup(group);
    if (members.isEmpty())
        return false;
    if (quadrant == CWellLocation::WholePlate)
        return true;
    const QList<CWellLocation> inQuadrant = quadrantWellLocations(quadrant);
    // Starts with all members and takes away those in the quadrant; whatever remains lies outside.
    QSet<CWellLocation> outside(members.cbegin(), members.cend());
    outside.subtract(QSet<CWellLocation>(inQuadrant.cbegin(), inQuadrant.cend()));
    return outside.isEmpty();
}

// The old entry has to go before the well gets its new number, since the stored number is the key
// it is found under. Changing 3 to 5 removes the entry under 3, stores 5 and adds an entry under
// 5. Setting the same number again leaves one entry.
void CPlateData::setReplicateGroup(const CWellLocation& location, int number)
{
    CWellData* w = wellRef(location);
    if (!w)
        return;
    // Wells in no set are not indexed: most wells of a plate share that number, and finding one among
    // them for every well changed would cost the square of their count.
    if (w->replicateGroup() != 0)
        m_replicateIndex.remove(w->replicateGroup(), location);
    w->setReplicateGroup(number);
    if (number != 0)
        m_replicateIndex.insert(number, location);
}

void CPlateData::removeFromReplicateIndex(const CWellLocation& location)
{
    for (auto it = m_replicateIndex.begin(); it != m_replicateIndex.end();) {
        // erase returns the following entry, so the iterator is advanced only when nothing was
        // erased.
        if (it.value() == location)
            it = m_replicateIndex.erase(it);
        else
            ++it;
    }
}

QList<CWellLocation> CPlateData::replicateWells(const CWellLocation& location) const
{
    const auto it = m_wells.constFind(location);
    if (it == m_wells.cend() || it.value().replicateGroup() == 0)
        return {};
    // The index gives wells of one number in order of insertion, newest first, so they are sorted
    // after the well itself is taken out.
    QList<CWellLocation> others = m_replicateIndex.values(it.value().replicateGroup());
    others.removeOne(location);
    std::sort(others.begin(), others.end());
    return others;
}

// Gives each listed well, and each replicate of one, the highest list position that applies to it.
// If wells A and B at positions 0 and 1 share a set with C, then A is raised from 0 to 1, B keeps
// 1 and C is added with 1.
QHash<CWellLocation, qsizetype> CPlateData::spreadOverReplicates(const QList<CWellLocation>& wells) const
{
    // A well keeps the last value given to it or to any set it is listed under.
    QHash<CWellLocation, qsizetype> last;
    // Collecting the last position for each set first means a set is walked once, however many of
    // its wells are listed.
    QHash<int, qsizetype> lastOfSet;
    for (qsizetype i = 0; i < wells.size(); ++i) {
        const CWellLocation& location = wells.at(i);
        last.insert(location, i);
        const auto it = m_wells.constFind(location);
        if (it != m_wells.cend() && it.value().replicateGroup() != 0)
            lastOfSet.insert(it.value().replicateGroup(), i);
    }
    for (auto set = lastOfSet.cbegin(); set != lastOfSet.cend(); ++set) {
        // Entries with equal keys are neighbours in the index, so the walk ends at the first other
        // key.
        for (auto member = m_replicateIndex.constFind(set.key());
             member != m_replicateIndex.cend() && member.key() == set.key(); ++member) {
            const auto kept = last.find(member.value());
            if (kept == last.end())
                last.insert(member.value(), set.value());
            else if (kept.value() < set.value())
                kept.value() = set.value();
        }
    }
    return last;
}

int CPlateData::maxReplicateGroup() const
{
    // The index holds every well in a set under its number, in order.
    return m_replicateIndex.isEmpty() ? 0 : std::max(0, m_replicateIndex.lastKey());
}

// Closes gaps in the numbering while keeping the order of the sets: numbers 2, 5 and 9 become 1, 2
// and 3.
void CPlateData::renumberReplicates()
{
    // The old membership is read from this copy, because setReplicateGroup fills the live index
    // with new numbers during the loop.
    const QMultiMap<int, CWellLocation> oldIndex = m_replicateIndex;
    m_replicateIndex.clear();

    struct Entry
    {
        CWellLocation location;
        int number;
    };
    QList<Entry> entries;
    const QList<CWellLocation> locations = wellLocations();
    entries.reserve(locations.size());
    for (const CWellLocation& location : locations)
        entries.append({ location, m_wells.value(location).replicateGroup() });
    // Sorting by old number makes the lowest set come first and receive number 1.
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });

    QSet<CWellLocation> renumbered;
    int next = 1;
    for (const Entry& entry : std::as_const(entries)) {
        // Skips wells in no set and wells already moved with their set. Without the second test,
        // each further well of a set would start the renumbering of that set again.
        if (entry.number <= 0 || renumbered.contains(entry.location))
            continue;
        QList<CWellLocation> members = oldIndex.values(entry.number);
        if (!members.contains(entry.location))
            members.append(entry.location); // a number set outside the index still forms a set
        std::sort(members.begin(), members.end());
        for (const CWellLocation& member : std::as_const(members)) {
            setReplicateGroup(member, next);
            renumbered.insert(member);
        }
        ++next;
    }
}

// Lays a dilution series over the wells: each run of replicateCount() wells shares a replicate
// number and a concentration. False is returned only for a refused factor; a count of 0 or less
// changes nothing and returns true.
bool CPlateData::applyReplicateData(CReplicateData layout, int groupType, QList<CWellLocation> wells)
{
    const double factor = layout.dilutionFactor();
    // The negated comparison also catches NaN, and isfinite refuses infinity.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        // A factor of 0 would give infinite expected concentrations down the series.
        qWarning() << "Dilution factor" << factor << "refused: it must be a number above 0";
        return false;
    }
    std::sort(wells.begin(), wells.end());
    const int count = layout.replicateCount();
    if (count <= 0)
        return true;
    // Direction 0 fills down the columns, ordering by column and then row. Any other value keeps
    // the order of CWellLocation's own comparison.
    if (layout.direction() == 0) {
        std::stable_sort(wells.begin(), wells.end(), [](const CWellLocation& a, const CWellLocation& b) {
            return a.column() < b.column() || (a.column() == b.column() && a.row() < b.row());
        });
    }

    // Rounds up so that leftover wells form a last, shorter set: 10 wells with 3 replicates give
    // (10 + 2) / 3 = 4 sets, the last with one well.
    const qsizetype setCount = (wells.size() + count - 1) / count;
    const bool ascending = layout.order() == 0;
    const QList<int> analytes = layout.analytes();
    // Only unknowns record the factor as their dilution; it is the same for every set and is not
    // raised along the series.
    const double sampleDilution = groupType == CGroupData::Unknown ? factor : 1.0;
    // Every set gets the next number above all numbers in use on the plate.
    int number = maxReplicateGroup();
    for (qsizetype set = 0; set < setCount; ++set) {
        // With 4 as the highest number on the plate, the new sets become 5, 6 and so on. Wells
        // taken from older sets can leave gaps, which renumberReplicates closes.
        ++number;
        // The step is the number of dilutions from the top. With 4 sets, a top of 100 and a factor
        // of 10, ascending order gives steps 3, 2, 1, 0 and so 0.1, 1, 10, 100; descending order
        // gives the reverse.
        const qsizetype step = ascending ? setCount - 1 - set : set;
        // The blank takes the place of the weakest concentration, so the example becomes 0, 1, 10,
        // 100. With a single set it replaces the top concentration itself.
        const bool lowestStep = ascending ? set == 0 : set == setCount - 1;
        const qsizetype end = std::min<qsizetype>(wells.size(), (set + 1) * count);
        for (qsizetype i = set * count; i < end; ++i) {
            const CWellLocation& location = wells.at(i);
            CWellData* w = wellRef(location);
            if (!w)
                continue;
            setReplicateGroup(location, number);
            w->setSampleId(QStringLiteral(""));
            // Only analytes named in the layout are written; others keep their concentration and
            // dilution.
            for (int analyte : analytes) {
                double concentration = layout.topConcentration(analyte) / std::pow(factor, double(step));
                if (layout.insertBlank() && lowestStep)
                    concentration = 0.0;
                w->setExpectedConcentration(concentration < 0.0 ? 0.0 : concentration, analyte);
                w->setDilutionFactor(sampleDilution, analyte);
            }
        }
    }
    return true;
}
