/*
 * Rebuilds a test from the chunked binary file that BinaryFileWriter produces. extractResults
 * checks the magic, the header checksum and the item counts, creates a test with that many default
 * items, and then walks the chunks by their lengths. A known chunk with a matching checksum is
 * decoded into a list of variants and given to TestLoader::apply, which fills in the items by
 * position. The loader carries state from chunk to chunk: the current plate and analyte, and the
 * names imported standards received. The finished test reaches m_test only after the End chunk was
 * seen, while refusals along the way leave a text in m_message.
 */
#include "BinaryResultsFactory.h"

#include "BinaryFileFormat.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "SecurityPolicy.h"
#include "StreamedValueReader.h"

#include <QColor>
#include <QDataStream>
#include <QDebug>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QtEndian>

using namespace BinaryFileFormat;

namespace {

// Every item of a test owns at least its name in the file: a string value of at least nine bytes.
constexpr qint64 minBytesPerItem = 9;

// The values of one chunk: plain value types only, no lists, maps or user types.
const StreamedValueReader& chunkValues()
{
    using V = StreamedValueReader;
    // Invalid is in the list alongside the real types, so that a value can be stored as empty. A
    // value type the writer starts to store needs its place here as well.
    static const V reader({ V::Invalid, V::Bool, V::Int, V::UInt, V::LongLong, V::ULongLong, V::Double,
        V::Char, V::String, V::StringList, V::ByteArray, V::Date, V::Time, V::DateTime, V::Color });
    return reader;
}

// Typed access to a chunk's values. A missing value reads as the fallback; a value of another type
// marks the chunk as broken.
class Values
{
public:
    // Keeps a reference, so the list must outlive this object. An error sticks: a handler can read
    // everything it needs and ask ok() once before it changes the test.
    explicit Values(const QVariantList& list)
        : m_list(list)
    {
    }

    qsizetype size() const { return m_list.size(); }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

    QString text(qsizetype i) { return take<QString>(i, QMetaType::QString); }
    // Handlers pass -1 as the fallback for positions and counts, so that a missing value fails
    // their range check; the default 0 would pass as the first item.
    int integer(qsizetype i, int fallback = 0) { return take<int>(i, QMetaType::Int, fallback); }
    double number(qsizetype i) { return take<double>(i, QMetaType::Double); }
    bool flag(qsizetype i) { return take<bool>(i, QMetaType::Bool); }
    QDateTime time(qsizetype i) { return take<QDateTime>(i, QMetaType::QDateTime); }
    QStringList texts(qsizetype i) { return take<QStringList>(i, QMetaType::QStringList); }
    // The writer stores the count as a 64-bit number; a plain int is accepted as well.
    qint64 count(qsizetype i)
    {
        if (i >= m_list.size())
            return 0;
        const int type = m_list.at(i).metaType().id();
        if (type != QMetaType::LongLong && type != QMetaType::Int) {
            m_ok = false;
            return 0;
        }
        return m_list.at(i).toLongLong();
    }
    // A colour may also be stored by its name; a missing one is invalid.
    QColor color(qsizetype i)
    {
        if (i >= m_list.size())
            return QColor();
        const int type = m_list.at(i).metaType().id();
        if (type != QMetaType::QColor && type != QMetaType::QString) {
            m_ok = false;
            return QColor();
        }
        return m_list.at(i).value<QColor>();
    }
    // No bounds check and no type check: the caller has to know that the position exists, as
    // auditTrail does from its count test.
    const QVariant& at(qsizetype i) const { return m_list.at(i); }

private:
    // Compares the type exactly and converts nothing, so a double where an int belongs breaks the
    // chunk instead of being rounded.
    template <typename T> T take(qsizetype i, int type, T fallback = T())
    {
        if (i < 0 || i >= m_list.size())
            return fallback;
        const QVariant& value = m_list.at(i);
        if (value.metaType().id() != type) {
            m_ok = false;
            return fallback;
        }
        return value.value<T>();
    }

    const QVariantList& m_list;
    bool m_ok = true;
};

// Whether a chunk anywhere after the header holds well results. The scan stops at a frame that runs
// past the end of the file, which the reading proper then reports.
bool holdsWellResults(const QByteArray& bytes, qint64 pos)
{
    const qint64 size = bytes.size();
    while (size - pos >= chunkFrontSize) {
        const qint32 length = qFromBigEndian<qint32>(bytes.constData() + pos);
        // The limit is formed by subtraction from what is left, so a huge length cannot overflow
        // the sum. With 20 bytes left and 8 + 2 bytes of frame, a payload may have at most 10.
        if (length < 0 || length > size - pos - chunkFrontSize - chunkChecksumSize)
            return false;
        if (isWellResultChunk(qFromBigEndian<qint32>(bytes.constData() + pos + 4)))
            return true;
        pos += chunkFrontSize + length + chunkChecksumSize;
    }
    return false;
}

// The range covers ids 0 to 34 except 13, for which there is no ChunkId. End is handled before
// this is asked. A new chunk needs an entry here as well as a case in TestLoader::apply; without
// this one it is skipped as unknown.
bool isKnownChunk(qint32 id)
{
    return (id >= AnalyteNames && id <= AnalyteOriginalNames && id != 13) || id == TestDescription
        || id == ExternalStandard || id == ExternalStandardCurve;
}

// Fills a freshly created test chunk by chunk. Every handler checks all it reads before it changes
// anything, and answers false for a chunk that does not fit the test.
class TestLoader
{
public:
    explicit TestLoader(CTest* test)
        : m_test(test)
        , m_analytes(test->analytes())
        , m_plates(test->plates())
        , m_experiments(test->experiments())
    {
    }

    bool apply(qint32 id, const QVariantList& list);

private:
    template <typename T, typename Get, typename Set>
    bool perItem(const QVariantList& list, const CTestDataManager* manager, Get get, Set set);
    template <typename T, typename Get, typename Set>
    bool perWell(const QVariantList& list, qsizetype first, bool toReplicates, Get get, Set set);
    bool restoreNames(const QVariantList& list, CTestDataManager* manager);
    bool sampleGroup(const QVariantList& list);
    bool quadrantNames(const QVariantList& list);
    bool rawSignals(const QVariantList& list);
    bool curve(const QVariantList& list, bool external);
    bool metadata(const QVariantList& list);
    bool auditTrail(const QVariantList& list);
    bool externalStandard(const QVariantList& list);
    template <typename T, typename Get, typename Set> bool single(const QVariantList& list, Get get, Set set);

    // Plate, analyte or experiment position checked against what exists.
    static bool inRange(int index, int count) { return index >= 0 && index < count; }

    CTest* m_test;
    CAnalytes* m_analytes;
    CPlates* m_plates;
    CExperiments* m_experiments;
    // Stored name of each imported standard to the name it got on import.
    QHash<QString, QString> m_externalNames;
    // Positions, not ids. apply() sets them from the first values of a per-well chunk before the
    // handler runs. A chunk without an analyte leaves m_analyte at its earlier value, which its
    // handler does not use.
    int m_plate = -1;
    int m_analyte = -1;
};

// Reads all values first and sets them afterwards, so a value of the wrong type leaves every item
// untouched. The shorter of list and items decides: with 3 plates and 2 stored creators the third
// plate keeps its default, and surplus values are ignored.
template <typename T, typename Get, typename Set>
bool TestLoader::perItem(const QVariantList& list, const CTestDataManager* manager, Get get, Set set)
{
    Values values(list);
    const int n = int(qMin<qsizetype>(list.size(), manager->count()));
    QList<T> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items.append(get(values, i));
    if (!values.ok())
        return false;
    for (int i = 0; i < n; ++i)
        set(manager->idAt(i), items.at(i));
    return true;
}

// An empty list is not an error: it sets the default value of T, such as an empty string.
template <typename T, typename Get, typename Set>
bool TestLoader::single(const QVariantList& list, Get get, Set set)
{
    Values values(list);
    const T value = get(values, 0);
    if (!values.ok())
        return false;
    set(value);
    return true;
}

// Values from position `first` go to the wells of the plate in list order, straight into the
// plate's records: nothing watches a test while it is read. Values past the last well are passed
// over. toReplicates gives each value also to the other wells of its well's replicate set, as the
// plate manager's setters do well after well, so a set ends with the value of its last listed
// well; each set is filled once. The plate (and the analyte, when the chunk has one) are in
// m_plate and m_analyte.
template <typename T, typename Get, typename Set>
bool TestLoader::perWell(const QVariantList& list, qsizetype first, bool toReplicates, Get get, Set set)
{
    Values values(list);
    QList<T> items;
    items.reserve(qMax<qsizetype>(0, list.size() - first));
    for (qsizetype k = first; k < list.size(); ++k)
        items.append(get(values, k));
    if (!values.ok())
        return false;
    CPlateData& plate = *m_plates->editableAt(m_plate);
    QList<CWellLocation> locations = plate.wellLocations();
    // Pairs wells and values up to the shorter of the two: 90 values on a 96-well plate serve the
    // first 90 wells, 100 values leave the last 4 unused.
    locations.resize(qMin(items.size(), locations.size()));
    if (!toReplicates) {
        for (qsizetype k = 0; k < locations.size(); ++k)
            set(plate, locations.at(k), items.at(k));
        return true;
    }
    const QHash<CWellLocation, qsizetype> reached = plate.spreadOverReplicates(locations);
    // The hash has no defined order, but each well occurs once as a key, so the result does not
    // depend on it.
    for (auto it = reached.cbegin(); it != reached.cend(); ++it)
        set(plate, it.key(), items.at(it.value()));
    return true;
}

// Works out the final names before it renames anything. Suppose the items are Plate 1, Plate 2 and
// Plate 3, the default name is Plate 4 and the file has Plate 2 twice. The first item gets Plate
// 2; the second is a duplicate, finds its own name taken and becomes Plate 1; the third keeps
// Plate 3.
bool TestLoader::restoreNames(const QVariantList& list, CTestDataManager* manager)
{
    Values values(list);
    const int n = manager->count();
    QStringList stored;
    for (int i = 0; i < n && i < list.size(); ++i)
        stored.append(values.text(i));
    if (!values.ok())
        return false;

    // Stored names first, then every other item keeps its current name when no stored name took it,
    // else gets a numbered default; the names are set at once, so no rename can collide.
    QStringList finalNames;
    QSet<QString> taken;
    for (int i = 0; i < n; ++i) {
        const QString name = stored.value(i);
        const bool usable
            = i < stored.size() && CTestDataManager::isAcceptableNameLength(name) && !taken.contains(name);
        // A null string marks an item that is still without a name; the second loop looks for
        // these.
        finalNames.append(usable ? name : QString());
        if (usable)
            taken.insert(name);
    }
    QString prefix = manager->defaultName();
    while (!prefix.isEmpty() && prefix.back().isDigit())
        prefix.chop(1);
    int number = 1;
    for (int i = 0; i < n; ++i) {
        if (!finalNames.at(i).isNull())
            continue;
        QString name = manager->at(i)->name();
        // The number runs on from item to item and is not reset, so a candidate that was tried
        // once is not tried again.
        while (taken.contains(name))
            name = prefix + QString::number(number++);
        finalNames[i] = name;
        taken.insert(name);
    }
    for (int i = 0; i < n; ++i) {
        if (manager->at(i)->name() != finalNames.at(i))
            manager->rename(manager->idAt(i), finalNames.at(i), true);
    }
    return true;
}

bool TestLoader::sampleGroup(const QVariantList& list)
{
    Values values(list);
    const int plate = values.integer(0, -1);
    const QString name = values.text(1);
    const int type = values.integer(2, -1);
    // The limit on n keeps both runs of n values inside the list: 10 values allow (10 - 4) / 2 = 3
    // wells, with positions at 4 to 6 and replicate sets at 7 to 9.
    const int n = values.integer(3, -1);
    if (!values.ok() || !inRange(plate, m_plates->count()) || type < CGroupData::Standard
        || type > CGroupData::Unknown || n < 0 || n > (list.size() - 4) / 2)
        return false;
    const QList<CWellLocation> locations = m_plates->at(plate)->wellLocations();
    QList<CWellLocation> wells;
    QList<int> replicates;
    for (int j = 0; j < n; ++j) {
        const int index = values.integer(4 + j);
        const int replicate = values.integer(4 + n + j);
        // A position outside the plate drops the well together with its replicate set, which keeps
        // the two lists parallel.
        if (index >= 0 && index < locations.size()) {
            wells.append(locations.at(index));
            replicates.append(replicate);
        }
    }
    if (!values.ok())
        return false;
    // A group without usable wells is accepted but not created, so it does not make the file
    // unreadable.
    if (wells.isEmpty())
        return true;
    m_plates->groupStoredWells(m_plates->idAt(plate), wells, replicates, CGroupData::GroupType(type), name);
    return true;
}

bool TestLoader::quadrantNames(const QVariantList& list)
{
    Values values(list);
    const int plate = values.integer(0, -1);
    const QStringList names { values.text(1), values.text(2), values.text(3), values.text(4) };
    if (!values.ok() || !inRange(plate, m_plates->count()))
        return false;
    const int id = m_plates->idAt(plate);
    m_plates->setQuad1Name(id, names.at(0));
    m_plates->setQuad2Name(id, names.at(1));
    m_plates->setQuad3Name(id, names.at(2));
    m_plates->setQuad4Name(id, names.at(3));
    return true;
}

// The signal name sits between the analyte position and the values, so the wells start at 3. The
// name is checked here because perWell looks at nothing before its first position.
bool TestLoader::rawSignals(const QVariantList& list)
{
    Values values(list);
    const QString name = values.text(2);
    if (!values.ok())
        return false;
    const int analyteId = m_analytes->idAt(m_analyte);
    return perWell<double>(
        list, 3, false, [](Values& v, qsizetype k) { return v.number(k); },
        [&](CPlateData& plate, const CWellLocation& well, double value) {
            // A well with the missing marker is left without this signal, while any other NaN is
            // stored as the measured value it was.
            if (!isMissingValue(value))
                plate.setRawSignalValue(well, name, value, analyteId);
        });
}

// Reads the layout that curveValues in the writer produces, for plate curves and curves on
// imported standards alike. All values are checked before the curve is inserted, and the groups
// are added to it afterwards by its index.
bool TestLoader::curve(const QVariantList& list, bool external)
{
    Values values(list);
    const int experiment = values.integer(0, -1);
    const int index = values.integer(1, -1);
    QString standard = values.text(2);
    const QColor color = values.color(3);
    const int analyteCount = m_analytes->count();
    CCurveFitMap fit;
    for (int j = 0; j < analyteCount; ++j) {
        const int option = values.integer(4 + j);
        if (!CCurveFit::isFitOption(option))
            values.fail();
        fit.insert(m_analytes->idAt(j), option);
    }
    const qint64 m = values.count(4 + analyteCount);
    if (!values.ok() || !inRange(experiment, m_experiments->count()) || m < 0)
        return false;
    const qsizetype firstName = 5 + analyteCount;
    // Limits the loop to the names the list can hold, however large the stored count is. With 1
    // analyte and m = 2 the names are at 6 and 7 and the colours at 8 and 9; a colour past the end
    // reads as an invalid one.
    const qsizetype names = qMin<qint64>(m, qMax<qsizetype>(0, list.size() - firstName));
    QStringList groups;
    QList<QColor> colors;
    for (qsizetype i = 0; i < names; ++i) {
        groups.append(values.text(firstName + i));
        colors.append(values.color(firstName + m + i));
    }
    const int experimentId = m_experiments->idAt(experiment);
    // An index equal to the curve count appends; a larger one would leave a gap and is refused.
    if (!values.ok() || index < 0 || index > m_experiments->at(experiment)->curveCount())
        return false;
    // The import may have given the standard another name than the stored one. A name without an
    // entry is used as it stands, so the chunk of the standard has to come before its curves.
    if (external)
        standard = m_externalNames.value(standard, standard);
    // A curve the experiment does not take is passed over with its groups, and reading goes on.
    if (!m_experiments->insertCurve(experimentId, index, standard, fit, color, false))
        return true;
    for (qsizetype i = 0; i < groups.size(); ++i)
        m_experiments->addSampleGroup(experimentId, index, groups.at(i), colors.at(i));
    return true;
}

bool TestLoader::metadata(const QVariantList& list)
{
    if (list.isEmpty())
        return true;
    // The number of fields follows from the length of the list, not from the leading count: 7
    // values make (7 - 1) / 3 = 2 fields.
    if ((list.size() - 1) % 3 != 0)
        return false;
    Values values(list);
    QList<MetadataField> fields;
    fields.reserve((list.size() - 1) / 3);
    for (qsizetype i = 1; i < list.size(); i += 3) {
        const QString name = values.text(i);
        const int kind = values.integer(i + 1);
        const QStringList texts = values.texts(i + 2);
        if (kind < 0 || kind > 2)
            return false;
        fields.append(MetadataField(name, texts, kind));
    }
    if (!values.ok())
        return false;
    m_test->setMetadata(fields);
    return true;
}

bool TestLoader::auditTrail(const QVariantList& list)
{
    Values values(list);
    const int count = values.integer(0);
    // Makes the reserve and the unchecked at() calls below possible: 17 values allow at most (17 -
    // 1) / 8 = 2 entries, whatever count the chunk states.
    if (!values.ok() || count < 0 || count > (list.size() - 1) / 8)
        return false;
    QList<AuditTrailEntry> entries;
    entries.reserve(count);
    for (int e = 0; e < count; ++e) {
        const qsizetype at = 1 + qsizetype(e) * 8;
        AuditTrailEntry entry;
        entry.setComputer(values.text(at));
        entry.setTime(values.time(at + 1));
        entry.setDescription(values.text(at + 2));
        entry.setEntity(values.text(at + 3));
        // The values before and after a change may have any type a chunk can hold, so they are
        // taken as they are.
        entry.setBefore(values.at(at + 4));
        entry.setAfter(values.at(at + 5));
        entry.setUser(values.text(at + 6));
        entry.setSigned(values.flag(at + 7));
        entries.append(entry);
    }
    if (!values.ok())
        return false;
    for (const AuditTrailEntry& entry : entries)
        m_test->addAuditTrailEntry(entry);
    return true;
}

// An imported standard: the group is rebuilt on a scratch plate manager and imported as the program
// imports one from another test, so it is registered and cached the same way.
bool TestLoader::externalStandard(const QVariantList& list)
{
    Values values(list);
    const QString storedName = values.text(0);
    const int size = values.integer(1, -1);
    const int n = values.integer(2, -1);
    // The length must match exactly, which lets the code below compute positions without further
    // checks. The products are formed in qsizetype because n comes from the file and could
    // overflow an int.
    const qsizetype analyteCount = m_analytes->count();
    if (!values.ok() || !CPlateData::isValidPlateSize(size) || n < 0
        || list.size() != 3 + 2 * qsizetype(n) + 4 * qsizetype(n) * analyteCount)
        return false;
    // Reads every value just for its type. From here on the reads cannot fail, so the import below
    // is not started with half a chunk.
    for (qsizetype i = 3; i < 3 + 2 * qsizetype(n); ++i)
        values.integer(i);
    for (qsizetype a = 0; a < analyteCount; ++a) {
        // First value of analyte a, behind the fixed part and the analytes before it. For n = 2
        // and a = 1 it is 3 + 4 + 8 = 15: concentrations at 15 and 16, responses at 17 and 18,
        // dilution factors at 19 and 20, flags at 21 and 22.
        const qsizetype base = 3 + 2 * qsizetype(n) + 4 * a * n;
        for (qsizetype j = 0; j < 3 * qsizetype(n); ++j)
            values.number(base + j);
        for (qsizetype j = 0; j < n; ++j)
            values.flag(base + 3 * n + j);
    }
    if (!values.ok())
        return false;

    CPlates scratch;
    scratch.setAnalytes(m_analytes);
    const int plateId = scratch.addDefault();
    scratch.setPlateSize(plateId, size);
    CPlateData* plate = scratch.editableById(plateId);
    const QList<CWellLocation> locations = plate->wellLocations();
    // The place of each kept well in the stored runs. Once a position outside the plate is
    // skipped, the index into `wells` no longer equals the index into the runs.
    QList<qsizetype> positions;
    QList<CWellLocation> wells;
    for (int j = 0; j < n; ++j) {
        const int index = values.integer(3 + j);
        if (index >= 0 && index < locations.size()) {
            positions.append(j);
            wells.append(locations.at(index));
        }
    }
    if (wells.isEmpty())
        return true;
    const QString prefix = QStringLiteral("Ext: ");
    const QString baseName = storedName.startsWith(prefix) ? storedName.mid(prefix.size()) : storedName;
    // The grouping gives all wells the same replicate data; the loop below then sets the stored
    // replicate sets and values, so it has to come second. The returned name, not baseName, is
    // what the import looks up, and an empty one means that no group was made.
    const QString groupName = scratch.groupWells(
        plateId, wells, CGroupData::Standard, CReplicateData(1, 0, 0.0, 1, 1.0, false), baseName);
    if (groupName.isEmpty())
        return true;
    for (qsizetype w = 0; w < wells.size(); ++w) {
        const qsizetype j = positions.at(w);
        plate->setReplicateGroup(wells.at(w), values.integer(3 + n + j));
        for (qsizetype a = 0; a < analyteCount; ++a) {
            const qsizetype base = 3 + 2 * qsizetype(n) + 4 * a * n;
            const int id = m_analytes->idAt(int(a));
            plate->setExpectedConcentration(wells.at(w), values.number(base + j), id);
            plate->setResponse(wells.at(w), values.number(base + n + j), id);
            plate->setDilutionFactor(wells.at(w), values.number(base + 2 * n + j), id);
            plate->setOutlier(wells.at(w), values.flag(base + 3 * n + j), id);
        }
    }

    // The import matches analytes by bead id, which need not be unique: give each analyte its
    // position as bead id for the duration, without signals, and put the ids back.
    QMap<int, int> analyteMap;
    QList<int> beadIds;
    for (int a = 0; a < analyteCount; ++a) {
        CAnalyteData* analyte = m_analytes->editableById(m_analytes->idAt(a));
        beadIds.append(analyte->beadId());
        analyte->setBeadId(a);
        analyteMap.insert(a, m_analytes->idAt(a));
    }
    // Bead ids are positions at this moment. There must be no return between the two loops around
    // this call, even when the import yields nothing, or the test would keep positions as its bead
    // ids.
    const QString imported = m_plates->importExternalStandard(groupName, &scratch, analyteMap);
    for (int a = 0; a < analyteCount; ++a)
        m_analytes->editableById(m_analytes->idAt(a))->setBeadId(beadIds.at(a));
    // curve() looks the standard up here by the name that the file's curves use.
    if (!imported.isEmpty())
        m_externalNames.insert(storedName, imported);
    return true;
}

// Works in two steps: the first switch reads and checks the plate and analyte a per-well chunk is
// addressed to, the second hands the list to the handler for its id. False means that the chunk
// does not fit the test, and the caller then stops reading.
bool TestLoader::apply(qint32 id, const QVariantList& list)
{
    auto text = [](Values& v, qsizetype i) { return v.text(i); };
    auto integer = [](Values& v, qsizetype i) { return v.integer(i); };
    auto number = [](Values& v, qsizetype i) { return v.number(i); };
    auto flag = [](Values& v, qsizetype i) { return v.flag(i); };
    auto time = [](Values& v, qsizetype i) { return v.time(i); };

    // Chunks that address one plate, or one plate and one analyte, from their first values.
    switch (id) {
    case Responses:
    case OutlierFlags:
    case OutlierReasons:
    case ExpectedConcentrations:
    case DilutionFactors:
    case RawSignalValues:
    case SampleIds:
    case RunStatus: {
        Values values(list);
        m_plate = values.integer(0, -1);
        if (!values.ok() || !inRange(m_plate, m_plates->count()))
            return false;
        // Sample ids and run status carry no analyte: their second value already belongs to the
        // first well, so their cases below start at 1 instead of 2.
        if (id != SampleIds && id != RunStatus) {
            m_analyte = values.integer(1, -1);
            if (!values.ok() || !inRange(m_analyte, m_analytes->count()))
                return false;
        }
        break;
    }
    default:
        break;
    }
    const int analyteId
        = m_analyte >= 0 && m_analyte < m_analytes->count() ? m_analytes->idAt(m_analyte) : -1;

    switch (id) {
    case AnalyteNames:
        return perItem<QString>(
            list, m_analytes, text, [&](int item, const QString& v) { m_analytes->rename(item, v, true); });
    case AnalyteUnits:
        return perItem<QString>(
            list, m_analytes, text, [&](int item, const QString& v) { m_analytes->setUnits(item, v); });
    case AnalyteBeadIds:
        return perItem<int>(
            list, m_analytes, integer, [&](int item, int v) { m_analytes->setBeadId(item, v); });
    case AnalytePrecisions:
        return perItem<int>(
            list, m_analytes, integer, [&](int item, int v) { m_analytes->setPrecision(item, v); });
    case AnalyteOriginalNames:
        return perItem<QString>(list, m_analytes, text,
            [&](int item, const QString& v) { m_analytes->setOriginalName(item, v); });
    case PlateNames:
        return restoreNames(list, m_plates);
    case PlateCreators:
        return perItem<QString>(
            list, m_plates, text, [&](int item, const QString& v) { m_plates->setCreatedBy(item, v); });
    case PlateCreationTimes:
        return perItem<QDateTime>(
            list, m_plates, time, [&](int item, const QDateTime& v) { m_plates->setCreatedOn(item, v); });
    case PlateDescriptions:
        return perItem<QString>(
            list, m_plates, text, [&](int item, const QString& v) { m_plates->setDescription(item, v); });
    case PlateWellCounts:
        // Any count other than 384 gives a 96-well plate.
        return perItem<int>(list, m_plates, integer, [&](int item, int v) {
            m_plates->setPlateSize(item, v == 384 ? CPlateData::Plate384 : CPlateData::Plate96);
        });
    case SampleGroup:
        return sampleGroup(list);
    case QuadrantNames:
        return quadrantNames(list);
    case Responses:
        return perWell<double>(
            list, 2, false, number, [&](CPlateData& plate, const CWellLocation& well, double v) {
                plate.setResponse(well, v, analyteId);
            });
    // Concentrations, dilution factors and sample ids are spread over replicate sets (true).
    // Responses, outlier flags and reasons, raw signals and run status stay with the single well
    // (false).
    case ExpectedConcentrations:
        return perWell<double>(
            list, 2, true, number, [&](CPlateData& plate, const CWellLocation& well, double v) {
                plate.setExpectedConcentration(well, v, analyteId);
            });
    case DilutionFactors:
        return perWell<double>(
            list, 2, true, number, [&](CPlateData& plate, const CWellLocation& well, double v) {
                plate.setDilutionFactor(well, v, analyteId);
            });
    case OutlierFlags:
        return perWell<bool>(list, 2, false, flag, [&](CPlateData& plate, const CWellLocation& well, bool v) {
            plate.setOutlier(well, v, analyteId);
        });
    case OutlierReasons:
        return perWell<QString>(
            list, 2, false, text, [&](CPlateData& plate, const CWellLocation& well, const QString& v) {
                plate.setOutlierReason(well, v, analyteId);
            });
    case RawSignalValues:
        return rawSignals(list);
    case SampleIds:
        return perWell<QString>(
            list, 1, true, text, [&](CPlateData& plate, const CWellLocation& well, const QString& v) {
                plate.setSampleId(well, v);
            });
    case RunStatus:
        return perWell<int>(list, 1, false, integer,
            [&](CPlateData& plate, const CWellLocation& well, int v) { plate.setRunStatus(well, v); });
    case ExperimentNames:
        return restoreNames(list, m_experiments);
    case ExperimentCreators:
        return perItem<QString>(list, m_experiments, text,
            [&](int item, const QString& v) { m_experiments->setCreatedBy(item, v); });
    case ExperimentCreationTimes:
        return perItem<QDateTime>(list, m_experiments, time,
            [&](int item, const QDateTime& v) { m_experiments->setCreatedOn(item, v); });
    case ExperimentDescriptions:
        return perItem<QString>(list, m_experiments, text,
            [&](int item, const QString& v) { m_experiments->setDescription(item, v); });
    case ExperimentTypes:
        return perItem<int>(list, m_experiments, integer,
            [&](int item, int v) { m_experiments->setExperimentType(item, v); });
    case PlateStandardCurve:
        return curve(list, false);
    case ExternalStandardCurve:
        return curve(list, true);
    case ExternalStandard:
        return externalStandard(list);
    case Metadata:
        return metadata(list);
    case AuditTrail:
        return auditTrail(list);
    case SourceFileName:
        return single<QString>(list, text, [&](const QString& v) { m_test->setSourceFileName(v); });
    case ExecutedOn:
        return single<QDateTime>(list, time, [&](const QDateTime& v) { m_test->setExecutedOn(v); });
    case ExecutedBy:
        return single<QString>(list, text, [&](const QString& v) { m_test->setExecutedBy(v); });
    case InstrumentSerialNumber:
        return single<QString>(list, text, [&](const QString& v) { m_test->setInstrumentSerialNumber(v); });
    case InstrumentVersion:
        return single<QString>(list, text, [&](const QString& v) { m_test->setInstrumentVersion(v); });
    case AnalysisVersion:
        return single<QString>(list, text, [&](const QString& v) { m_test->setAnalysisVersion(v); });
    case TestDescription:
        return single<QString>(list, text, [&](const QString& v) { m_test->setDescription(v); });
    default:
        return true;
    }
}

} // namespace

BinaryResultsFactory::BinaryResultsFactory()
    : ResultsFactory(nullptr)
{
}

void BinaryResultsFactory::cancel() { }

// Used when the header cannot be read or a checksum does not match; parseErrorText is for contents
// that are framed wrongly or do not fit the test.
QString BinaryResultsFactory::readErrorText()
{
    return QGuiApplication::applicationDisplayName()
        + QStringLiteral(
            " encountered an error reading this file. The file may have been modified outside of the "
            "application, or the data has been corrupted. Please try again with a different file.");
}

QString BinaryResultsFactory::parseErrorText()
{
    return QStringLiteral("Error parsing file");
}

// Leaves its result in m_test and its error text in m_message. The test is built in a local
// pointer, so giving up part way through drops it with everything already applied.
void BinaryResultsFactory::extractResults(const QUrl& url)
{
    m_test.reset();
    if (url.isEmpty())
        return;
    // Without a security policy the bytes stay empty and the size test below ends the read.
    const QByteArray bytes = m_securityPolicy ? m_securityPolicy->readFile(url) : QByteArray();
    const qint64 size = bytes.size();
    // A file that does not start with the magic is not in this format; it is left without an error
    // text.
    if (size < qint64(sizeof(qint32)) || qFromBigEndian<qint32>(bytes.constData()) != magic)
        return;

    QDataStream in(bytes);
    in.setVersion(streamVersion);
    qint32 fileMagic = 0;
    qint8 major = 0;
    qint8 minor = 0;
    qint16 headerChecksum = 0;
    qint32 chunkOffset = 0;
    bool secure = false;
    bool isTemplate = false;
    QString dataType;
    qint32 analyteCount = 0;
    qint32 plateCount = 0;
    qint32 experimentCount = 0;
    in >> fileMagic >> major >> minor >> headerChecksum >> chunkOffset >> secure >> isTemplate >> dataType
        >> analyteCount >> plateCount >> experimentCount;
    if (in.status() != QDataStream::Ok) {
        m_message = readErrorText();
        return;
    }
    const qint64 headerEnd = in.device()->pos();

    QByteArray block;
    {
        // The checksum is verified by encoding the fields again, in the writer's order and stream
        // version. A field added to the header has to be added in the writer, in the read above
        // and here.
        QDataStream header(&block, QIODevice::WriteOnly);
        header.setVersion(streamVersion);
        header << secure << isTemplate << dataType << analyteCount << plateCount << experimentCount;
    }
    // The checksum is stored as a signed number: 0xF000 is read as -4096, and the cast turns it
    // back into 61440 for the comparison.
    if (quint16(headerChecksum) != checksum(block)) {
        m_message = readErrorText();
        return;
    }

    // Keeps a small file from asking for a large number of items: 900 bytes allow at most 900 / 9
    // = 100 of a kind. The product is 64 bits wide, so no count can overflow it.
    auto plausible = [size](qint32 count, int limit) {
        return count >= 0 && count <= limit && count * minBytesPerItem <= size;
    };
    if (chunkOffset < headerEnd || chunkOffset > size || !plausible(analyteCount, maxAnalytes)
        || !plausible(plateCount, maxPlates) || !plausible(experimentCount, maxExperiments)) {
        qWarning().noquote() << QStringLiteral(
            "Test file refused: chunk offset or item counts out of bounds");
        m_message = parseErrorText();
        return;
    }

    // What the file holds decides its kind: results read into a template would be dropped by its
    // next save, which writes a template.
    const bool asTemplate = isTemplate && !holdsWellResults(bytes, chunkOffset);
    if (asTemplate != isTemplate)
        qInfo() << "Test file marked as a template holds well results; opened as test results";
    auto test = QSharedPointer<CTest>::create(
        m_securityPolicy, m_instrumentConfiguration, m_userConfiguration, asTemplate);
    test->setSecure(secure);
    test->setDataType(dataType);
    // The items must exist before the first chunk is applied, because the chunks address them by
    // position and do not create any.
    for (qint32 i = 0; i < analyteCount; ++i)
        test->analytes()->addDefault();
    for (qint32 i = 0; i < plateCount; ++i)
        test->plates()->addDefault();
    for (qint32 i = 0; i < experimentCount; ++i)
        test->experiments()->addDefault();

    TestLoader loader(test.data());
    bool endRead = false;
    qint64 pos = chunkOffset;
    while (pos < size) {
        const qint64 left = size - pos;
        // With fewer than 8 bytes left there is no length to read; -1 sends this case into the
        // same refusal as a bad length. A proper payload has at least the 4 bytes of its value
        // count.
        const qint32 length
            = left >= chunkFrontSize ? qFromBigEndian<qint32>(bytes.constData() + pos) : qint32(-1);
        if (length < qint32(sizeof(qint32)) || length > left - chunkFrontSize - chunkChecksumSize) {
            qWarning().noquote() << QStringLiteral("Test file: chunk at offset ") + QString::number(pos)
                    + QStringLiteral(" runs past the end of the file");
            m_message = parseErrorText();
            break;
        }
        const qint32 id = qFromBigEndian<qint32>(bytes.constData() + pos + 4);
        // Refers to the file's bytes without copying them; `bytes` outlives the loop, so the view
        // stays valid.
        const QByteArray payload = QByteArray::fromRawData(bytes.constData() + pos + chunkFrontSize, length);
        const quint16 stored = qFromBigEndian<quint16>(bytes.constData() + pos + chunkFrontSize + length);
        // Moves on before the checks, so that the continue statements below go to the next chunk
        // and do not loop on this one.
        pos += chunkFrontSize + length + chunkChecksumSize;
        // Checked ahead of the id, so a damaged chunk ends the read even when its id is unknown.
        if (stored != checksum(payload)) {
            m_message = readErrorText();
            break;
        }
        // Reading does not stop here: chunks behind End are still checked and applied.
        if (id == End) {
            endRead = true;
            continue;
        }
        if (!isKnownChunk(id)) {
            qInfo().noquote() << QStringLiteral("Skipping unknown chunk ") + QString::number(id);
            continue;
        }
        QVariantList values;
        // Decoding and applying count as one step: whichever fails, the chunk is reported as not
        // fitting and no further one is read.
        if (!chunkValues().readList(payload, streamVersion, &values) || !loader.apply(id, values)) {
            qWarning().noquote() << QStringLiteral("Test file: chunk ") + QString::number(id)
                    + QStringLiteral(" does not fit the test");
            m_message = parseErrorText();
            break;
        }
    }
    if (!endRead)
        return;

    // Files may lack original names. The current name takes their place, which has to wait until
    // the loop has restored the analyte names.
    CAnalytes* analytes = test->analytes();
    for (int i = 0; i < analytes->count(); ++i) {
        const CAnalyteData* analyte = analytes->byId(analytes->idAt(i));
        if (analyte->originalName().isEmpty())
            analytes->setOriginalName(analytes->idAt(i), analyte->name());
    }
    test->setFileName(url.fileName(QUrl::FullyDecoded));
    test->setUrl(url);
    // Assigned last, so m_test does not show a test that is still being filled.
    m_test = test;
}
