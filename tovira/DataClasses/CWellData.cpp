/*
 * Holds a well's values per analyte in lists sorted by analyte, so reads are binary searches and a
 * missing record reads as a default. Setters go through one helper that finds or creates the
 * record, or walks the records that have a response, and they mark each stored value with a field
 * bit. Raw signals and outlier reasons live in sorted lists of their own. Comparison looks at all
 * of these, while the stream operators carry only the concentrations, dilutions, sample id,
 * replicate group and group.
 */
#include "CWellData.h"

#include "StreamVersionGuard.h"

#include <QDataStream>

#include <algorithm>
#include <map>

using namespace WellValues;

namespace {

// The first record of the analyte, or the place where it would go.
template <typename List> auto firstOf(const List& list, int analyte)
{
    // For analytes 2, 5, 9 the key 5 gives position 1, 6 gives position 2 (the 9) and 10 gives the
    // end, so callers must check both the end and the key.
    return std::lower_bound(list.cbegin(), list.cend(), analyte,
        [](const auto& record, int key) { return record.analyte < key; });
}

bool before(const RawSignal& signal, int analyte, const QString& name)
{
    // Strict order by analyte, then name: (3, "b") comes before (3, "c") and (4, "a"), and an
    // entry never comes before itself.
    return signal.analyte < analyte || (signal.analyte == analyte && signal.name < name);
}

} // namespace

CWellData::CWellData(bool isActive, double auxValue1, double auxValue2, double auxValue3)
    : m_isActive(isActive)
    , m_auxValue1(auxValue1)
    , m_auxValue2(auxValue2)
    , m_auxValue3(auxValue3)
{
}

// The pointer leads into the list and is good only until the list changes; null means no record.
const CWellData::AnalyteValues* CWellData::find(int analyte) const
{
    const auto it = firstOf(m_analytes, analyte);
    return it != m_analytes.cend() && it->analyte == analyte ? &*it : nullptr;
}

// Finds the analyte's record or inserts one with default values. A new record has no field bit
// yet, so the caller must set one to keep the rule that each record has at least one. The
// reference is good until the next insertion.
CWellData::AnalyteValues& CWellData::entry(int analyte)
{
    // Readers fill wells analyte by analyte in ascending order: those land at the end. Setters
    // that walk the analytes in order find the next record beside the one before.
    const qsizetype size = m_analytes.size();
    qsizetype index = size;
    // With 2, 5, 9 stored, 12 skips the search and is appended at position 3.
    if (size > 0 && m_analytes.constLast().analyte >= analyte) {
        // The hint may be out of date after records were removed, so it counts only if it is in
        // range and the key matches. Its start value of -1 makes the second test try the first
        // record.
        const qsizetype hint = m_lastEntry;
        if (hint >= 0 && hint < size && m_analytes.at(hint).analyte == analyte)
            index = hint;
        else if (hint + 1 >= 0 && hint + 1 < size && m_analytes.at(hint + 1).analyte == analyte)
            index = hint + 1;
        else
            index = firstOf(m_analytes, analyte) - m_analytes.cbegin();
    }
    // The end test must come first, as there is no record at that position to look at.
    if (index == size || m_analytes.at(index).analyte != analyte)
        m_analytes.insert(index, AnalyteValues { analyte });
    m_lastEntry = index;
    return m_analytes[index];
}

double CWellData::expectedConcentration(int analyte) const
{
    const AnalyteValues* values = find(analyte);
    return values ? values->expectedConcentration : 0.0;
}

double CWellData::response(int analyte) const
{
    const AnalyteValues* values = find(analyte);
    return values ? values->response : 0.0;
}

double CWellData::dilutionFactor(int analyte) const
{
    const AnalyteValues* values = find(analyte);
    // The same value a record holds while its dilution is unset, so both cases read alike.
    return values ? values->dilutionFactor : 1.0;
}

bool CWellData::isOutlier(int analyte) const
{
    const AnalyteValues* values = find(analyte);
    return values && values->outlier;
}

QString CWellData::outlierReason(int analyte) const
{
    // Reasons are looked up on their own and can exist for an analyte that has no record.
    const auto it = firstOf(m_reasons, analyte);
    return it != m_reasons.cend() && it->analyte == analyte ? it->text : QString();
}

QMap<QString, double> CWellData::rawSignalValues(int analyte) const
{
    // Built as a standard map, in order, and handed over whole: a QMap checks for sharing on
    // every insertion.
    std::map<QString, double> values;
    // The signals of one analyte lie side by side in name order, so each insertion at the end hits
    // its place without a search.
    for (auto it = firstOf(m_rawSignals, analyte); it != m_rawSignals.cend() && it->analyte == analyte; ++it)
        values.emplace_hint(values.cend(), it->name, it->value);
    return values.empty() ? QMap<QString, double>() : QMap<QString, double>(std::move(values));
}

QMap<int, double> CWellData::fieldMap(Field field, double AnalyteValues::*value) const
{
    QMap<int, double> map;
    for (const AnalyteValues& values : m_analytes) {
        // The bit decides, not the value: fields 0x05 puts the analyte into the concentration and
        // dilution maps, even if the value equals the default.
        if (values.fields & field)
            map.insert(map.cend(), values.analyte, values.*value);
    }
    return map;
}

QMap<int, double> CWellData::expectedConcentrations() const
{
    return fieldMap(ExpectedConcentration, &AnalyteValues::expectedConcentration);
}

QMap<int, double> CWellData::dilutionFactors() const
{
    return fieldMap(DilutionFactor, &AnalyteValues::dilutionFactor);
}

// An analyte of 0 or more gets a record if it has none. A negative one creates nothing and, in a
// well without responses, changes nothing.
template <typename Apply> void CWellData::forAnalytes(int analyte, Apply apply)
{
    if (analyte >= 0) {
        apply(entry(analyte));
        return;
    }
    // The setters change the fields of a record and the other lists, never which records
    // there are, so the records stay where they are while they are walked.
    for (AnalyteValues& values : m_analytes) {
        if (values.fields & Response)
            apply(values);
    }
}

int CWellData::outlierCount() const
{
    // Both are needed: fields 0x18 with the flag true counts, 0x08 alone does not.
    return int(std::count_if(m_analytes.cbegin(), m_analytes.cend(),
        [](const AnalyteValues& values) { return (values.fields & RawSignals) && values.outlier; }));
}

void CWellData::setExpectedConcentration(double value, int analyte)
{
    forAnalytes(analyte, [&](AnalyteValues& values) {
        // The bit must be set along with the value, or the maps and the comparison pass it over.
        values.fields |= ExpectedConcentration;
        values.expectedConcentration = value;
    });
}

void CWellData::setResponse(double value, int analyte)
{
    forAnalytes(analyte, [&](AnalyteValues& values) {
        values.fields |= Response;
        values.response = value;
    });
}

void CWellData::setDilutionFactor(double value, int analyte)
{
    // 0.25 is stored as 1.0, and the stream reader applies the same floor.
    const double stored = value < 1.0 ? 1.0 : value;
    forAnalytes(analyte, [&](AnalyteValues& values) {
        values.fields |= DilutionFactor;
        values.dilutionFactor = stored;
    });
}

void CWellData::setOutlier(bool outlier, int analyte)
{
    forAnalytes(analyte, [&](AnalyteValues& values) {
        // Set for false as well, so a well where the flag was cleared differs from one where it
        // was never set.
        values.fields |= Outlier;
        values.outlier = outlier;
    });
}

void CWellData::setOutlierReason(const QString& reason, int analyte)
{
    const auto setReason = [&](int id) {
        // Kept as a position rather than an iterator, because the write below may detach the list
        // from a copy of the well and leave iterators behind.
        const qsizetype index = firstOf(m_reasons, id) - m_reasons.cbegin();
        if (index < m_reasons.size() && m_reasons.at(index).analyte == id)
            m_reasons[index].text = reason;
        else
            m_reasons.insert(index, Reason { id, reason });
    };
    if (analyte >= 0) {
        // This adds no analyte record and leaves the outlier flag as it is.
        setReason(analyte);
        return;
    }
    for (const AnalyteValues& values : std::as_const(m_analytes)) {
        if (values.fields & Response)
            setReason(values.analyte);
    }
}

void CWellData::removeRawSignals(int analyte)
{
    // For analytes 1, 3, 3, 3, 4 and key 3, first is 1 and last ends at 4, so three entries go in
    // one step.
    const qsizetype first = firstOf(m_rawSignals, analyte) - m_rawSignals.cbegin();
    qsizetype last = first;
    while (last < m_rawSignals.size() && m_rawSignals.at(last).analyte == analyte)
        ++last;
    if (last > first)
        m_rawSignals.remove(first, last - first);
}

void CWellData::setRawSignal(int analyte, const QString& name, double value)
{
    qsizetype index = m_rawSignals.size();
    // When the last entry sorts before the new one, the new one is appended without a search,
    // which suits filling in order.
    if (!m_rawSignals.isEmpty() && !before(m_rawSignals.constLast(), analyte, name)) {
        // The 0 only fills the key argument of lower_bound; the real key is the captured analyte
        // and name.
        index = std::lower_bound(m_rawSignals.cbegin(), m_rawSignals.cend(), 0,
                    [&](const RawSignal& signal, int) { return before(signal, analyte, name); })
            - m_rawSignals.cbegin();
        if (index < m_rawSignals.size() && m_rawSignals.at(index).analyte == analyte
            && m_rawSignals.at(index).name == name) {
            // An existing name is overwritten in place, so an analyte holds each name once.
            m_rawSignals[index].value = value;
            return;
        }
    }
    // The analyte before this one mostly has the same names: share its text.
    QString shared = name;
    const auto own = firstOf(m_rawSignals, analyte);
    // The entry just before this analyte's first one is the last name of the previous analyte, a
    // cheap first try before the search.
    if (own != m_rawSignals.cbegin() && (own - 1)->name == name) {
        shared = (own - 1)->name;
    } else if (own != m_rawSignals.cbegin()) {
        const auto previous = firstOf(m_rawSignals, (own - 1)->analyte);
        // Between these two iterators lie only the previous analyte's signals, sorted by name, so
        // comparing names is enough.
        const auto same = std::lower_bound(previous, own, name,
            [](const RawSignal& signal, const QString& key) { return signal.name < key; });
        if (same != own && same->name == name)
            shared = same->name;
    }
    // The position found above still holds, since the list has not changed in between.
    m_rawSignals.insert(index, RawSignal { analyte, shared, value });
}

void CWellData::setRawSignalValues(const QMap<QString, double>& values, int analyte)
{
    forAnalytes(analyte, [&](AnalyteValues& entry) {
        // Set even for an empty map, so the analyte then counts as having raw signals.
        entry.fields |= RawSignals;
        // The old signals go first, so names absent from the new map do not survive.
        removeRawSignals(entry.analyte);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            setRawSignal(entry.analyte, it.key(), it.value());
    });
}

void CWellData::setRawSignalValue(const QString& name, double value, int analyte)
{
    forAnalytes(analyte, [&](AnalyteValues& entry) {
        entry.fields |= RawSignals;
        // Other names of the analyte keep their values, unlike when the whole map is set.
        setRawSignal(entry.analyte, name, value);
    });
}

bool CWellData::operator==(const CWellData& other) const
{
    // Records that share their values are equal without a look at them, as shared maps were.
    const auto sameAnalytes = [&] {
        if (m_analytes.constData() == other.m_analytes.constData())
            return m_analytes.size() == other.m_analytes.size();
        // With both ends given, lists of different length are unequal. A number is compared only
        // where its bit is set; the bits themselves must match.
        return std::equal(m_analytes.cbegin(), m_analytes.cend(), other.m_analytes.cbegin(),
            other.m_analytes.cend(), [](const AnalyteValues& a, const AnalyteValues& b) {
                // Doubles compare exactly, so a value that is not a number never equals.
                return a.analyte == b.analyte && a.fields == b.fields && a.outlier == b.outlier
                    && (!(a.fields & ExpectedConcentration)
                        || a.expectedConcentration == b.expectedConcentration)
                    && (!(a.fields & Response) || a.response == b.response)
                    && (!(a.fields & DilutionFactor) || a.dilutionFactor == b.dilutionFactor);
            });
    };
    const auto sameRawSignals = [&] {
        if (m_rawSignals.constData() == other.m_rawSignals.constData())
            return m_rawSignals.size() == other.m_rawSignals.size();
        return std::equal(m_rawSignals.cbegin(), m_rawSignals.cend(), other.m_rawSignals.cbegin(),
            other.m_rawSignals.cend(), [](const RawSignal& a, const RawSignal& b) {
                return a.analyte == b.analyte && a.name == b.name && a.value == b.value;
            });
    };
    const auto sameReasons = [&] {
        return std::equal(m_reasons.cbegin(), m_reasons.cend(), other.m_reasons.cbegin(),
            other.m_reasons.cend(),
            [](const Reason& a, const Reason& b) { return a.analyte == b.analyte && a.text == b.text; });
    };
    // The plain members are compared first, so the lists are walked only when those agree. The
    // auxiliary values are shifted by 1.0 because qFuzzyCompare is relative and fails near zero:
    // 0.0 and 1e-13 differ directly but match as 1.0 and 1.0000000000001. The remembered record
    // position takes no part.
    return m_sampleId == other.m_sampleId && m_replicateGroup == other.m_replicateGroup
        && m_group == other.m_group && m_isActive == other.m_isActive && m_runStatus == other.m_runStatus
        && sameAnalytes() && sameRawSignals() && sameReasons()
        && qFuzzyCompare(1.0 + m_auxValue1, 1.0 + other.m_auxValue1)
        && qFuzzyCompare(1.0 + m_auxValue2, 1.0 + other.m_auxValue2)
        && qFuzzyCompare(1.0 + m_auxValue3, 1.0 + other.m_auxValue3);
}

QDataStream& operator<<(QDataStream& stream, const CWellData& well)
{
    StreamVersionGuard guard(stream);
    // The reader takes the values in this same order, and the cast fixes the width of the number.
    // Responses, outliers, reasons and raw signals are not written.
    stream << well.expectedConcentrations() << well.dilutionFactors() << well.sampleId()
           << qint32(well.replicateGroup()) << well.group();
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CWellData& well)
{
    StreamVersionGuard guard(stream);
    QMap<int, double> expected;
    QMap<int, double> dilutions;
    QString sampleId;
    qint32 replicateGroup = 0;
    CGroupData group(CGroupData::Blank);
    // Everything goes into locals first, so the well is untouched until the status is known.
    stream >> expected >> dilutions >> sampleId >> replicateGroup >> group;
    if (stream.status() != QDataStream::Ok)
        return stream; // a truncated or corrupt record changes nothing
    // The record takes both maps whole: entries the stream does not give are dropped.
    for (CWellData::AnalyteValues& values : well.m_analytes) {
        // Only these two bits are cleared: fields 0x07 becomes 0x02 and the response stays.
        values.fields &= quint8(~(ExpectedConcentration | DilutionFactor));
        values.expectedConcentration = 0.0;
        values.dilutionFactor = 1.0;
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Fetched directly because the setters take a negative analyte to mean many; here each key
        // means its own record.
        CWellData::AnalyteValues& values = well.entry(it.key());
        values.fields |= ExpectedConcentration;
        values.expectedConcentration = it.value();
    }
    for (auto it = dilutions.cbegin(); it != dilutions.cend(); ++it) {
        CWellData::AnalyteValues& values = well.entry(it.key());
        values.fields |= DilutionFactor;
        values.dilutionFactor = it.value() < 1.0 ? 1.0 : it.value(); // as the setter stores
    }
    // Runs after both loops, so only records that got nothing back and hold no other field are
    // dropped.
    well.m_analytes.removeIf([](const CWellData::AnalyteValues& values) { return values.fields == 0; });
    well.m_sampleId = sampleId;
    well.m_replicateGroup = replicateGroup;
    well.m_group = group;
    return stream;
}
