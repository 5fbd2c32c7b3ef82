#include "XPonentCsvReader.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CReplicateData.h"
#include "CTest.h"
#include "MetadataField.h"
#include "XPonentCompleteness.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QString dataTypeKey = QStringLiteral("DataType:");

void rightTrim(QStringList& row)
{
    while (!row.isEmpty() && row.constLast().isEmpty())
        row.removeLast();
}

// The sections the header pass reads with all their rows, as load() hands them out.
bool isTakenByHeaderPass(const QString& name)
{
    return name == QLatin1String("Count") || name == QLatin1String("Standard Expected Concentration")
        || name == QLatin1String("Control Expected Concentration") || name == QLatin1String("Units")
        || name == QLatin1String("Dilution Factor");
}

// Drops, in place, the rows that neither pass reads: once the header pass has met its "Results"
// row, the rows of every section but the median and those the header pass takes. The rows read keep
// their bytes and their order, so both passes meet the same rows as in the whole file, while the
// tables the reader never uses (most of an instrument's export) no longer sit beside the test it
// fills. The text starts at offset (after a byte order mark the caller drops). Every row is shown to
// the completeness check on the way.
void dropUnreadSections(QByteArray& bytes, qsizetype offset, XPonentCompleteness& completeness)
{
    char* const out = bytes.data() + offset;
    QtCSV::RowReader reader(QByteArrayView(bytes).sliced(offset));
    XPonentCsvReader::Trailer trailer;
    bool inHeader = true;
    // Whether the current section's rows are taken by a parser of the header pass, and whether a
    // pass reads them at all.
    bool taken = false;
    bool read = false;
    qsizetype start = 0;
    qsizetype kept = 0;
    while (!reader.atEnd()) {
        QStringList row = reader.next();
        rightTrim(row);
        completeness.addRow(row, reader.lastRowEnded());
        const qsizetype end = reader.position();
        bool keep = inHeader || read;
        if (!row.isEmpty() && !trailer.takes(row)) {
            if (XPonentCsvReader::isSectionStart(row)) {
                taken = isTakenByHeaderPass(row.at(1));
                read = taken || row.at(1) == QLatin1String("Median");
                keep = inHeader || read;
            } else if (inHeader && !taken && row.at(0) == QLatin1String("Results")) {
                // The header's last row.
                inHeader = false;
            }
        }
        if (keep) {
            if (kept != start)
                std::memmove(out + kept, out + start, size_t(end - start));
            kept += end - start;
        }
        start = end;
    }
    if (offset + kept < bytes.size()) {
        bytes.truncate(offset + kept);
        bytes.squeeze();
    }
}

// Skips the heading row of a section, unless the section has none.
void skipHeading(XPonentCsvReader::Rows& rows)
{
    if (rows.hasNext() && !XPonentCsvReader::isSectionStart(rows.peekNext()))
        rows.next();
}

// The wells of each sample id on one plate.
QHash<QString, QList<CWellLocation>> wellsBySampleId(const CPlateData& plate)
{
    QHash<QString, QList<CWellLocation>> wells;
    const QList<CWellLocation> locations = plate.wellLocations();
    for (const CWellLocation& location : locations) {
        const QString sampleId = plate.well(location).sampleId();
        if (!sampleId.isEmpty())
            wells[sampleId].append(location);
    }
    return wells;
}

// The acquisition time of a "Date" row in the forms exports write: "10/17/2019 12:34 PM",
// "17/10/2019 12:34", "3/25/24 8:18 AM" (a year of the 2000s) and "2023-04-06 18:06"; invalid
// for any other text.
QDateTime acquisitionTime(const QString& text)
{
    for (const char* format :
        { "M/d/yyyy h:mm AP", "dd/MM/yyyy hh:mm", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" }) {
        const QDateTime time = QDateTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    // Qt reads a two-digit year as one of the 1900s.
    const QDateTime time = QDateTime::fromString(text, QStringLiteral("M/d/yy h:mm AP"));
    return time.isValid() ? time.addYears(100) : QDateTime();
}

// A response the file gives: a number; an empty cell or any other text gives none (NaN).
double responseOf(const QString& cell)
{
    bool ok = false;
    const double value = cell.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// Cells 1, 3, 5, ..., a row break, then cells 2, 4, 6, ...
QStringList pairedTable(const QStringList& row)
{
    QStringList values;
    for (int i = 1; i < row.size(); i += 2)
        values.append(row.at(i));
    values.append(QStringLiteral("\n"));
    for (int i = 2; i < row.size(); i += 2)
        values.append(row.at(i));
    return values;
}

// "\r\r\n" becomes "\r\n", left to right as a replace would, in place: the export is not copied.
void collapseDoubleCarriageReturns(QByteArray& bytes)
{
    qsizetype from = bytes.indexOf("\r\r\n");
    if (from < 0)
        return;
    char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype to = from;
    while (from < size) {
        if (from + 2 < size && data[from] == '\r' && data[from + 1] == '\r' && data[from + 2] == '\n') {
            data[to++] = '\r';
            data[to++] = '\n';
            from += 3;
        } else {
            data[to++] = data[from++];
        }
    }
    bytes.truncate(to);
}

} // namespace

QString XPonentCsvReader::tooLargeText()
{
    return QStringLiteral(
        "The file is larger than %1 MB, more than an xPONENT export holds; it was not read.")
        .arg(maxFileSize / (1024 * 1024));
}

QString XPonentCsvReader::lackingCellsText()
{
    return QStringLiteral(
        "The file's tables of wells lack most of their values, as no xPONENT export does; it was not read.");
}

XPonentCsvReader::Rows::Rows(QByteArrayView bytes, XPonentCompleteness* completeness)
    : m_reader(bytes)
    , m_completeness(completeness)
{
    fetch();
}

void XPonentCsvReader::Rows::fetch()
{
    m_hasNext = false;
    bool blankSeen = false;
    while (!m_reader.atEnd()) {
        QStringList row = m_reader.next();
        rightTrim(row);
        if (m_completeness)
            m_completeness->addRow(row, m_reader.lastRowEnded());
        if (!m_reader.lastRowEnded())
            continue;
        if (row.isEmpty()) {
            blankSeen = true;
            continue;
        }
        if (m_trailer.takes(row))
            continue;
        m_next = std::move(row);
        m_nextAfterBlank = blankSeen;
        m_hasNext = true;
        return;
    }
    m_next.clear();
}

QStringList XPonentCsvReader::Rows::next()
{
    QStringList row = std::move(m_next);
    m_lastAfterBlank = m_nextAfterBlank;
    fetch();
    return row;
}

void XPonentCsvReader::Rows::rewind()
{
    m_completeness = nullptr;
    m_reader.rewind();
    m_trailer = Trailer();
    m_lastAfterBlank = false;
    fetch();
}

XPonentCsvReader::XPonentCsvReader(QByteArray data)
    : m_data(std::move(data))
{
    if (m_data.size() <= maxFileSize)
        collapseDoubleCarriageReturns(m_data);
}

int XPonentCsvReader::groupTypeOfSample(const QString& sampleName)
{
    if (sampleName.startsWith(QLatin1String("Background"))
        || sampleName.startsWith(QLatin1String("Standard")))
        return CGroupData::Standard;
    if (sampleName.startsWith(QLatin1String("QC")) || sampleName.startsWith(QLatin1String("Control"))
        || sampleName.startsWith(QLatin1String("Quality Control")))
        return CGroupData::Control;
    return CGroupData::Unknown;
}

void XPonentCsvReader::parseLocation(const QString& text, int* plateNumber, CWellLocation* well)
{
    *plateNumber = -1;
    *well = CWellLocation(-1, -1);
    QStringView wellName;
    if (CWellLocation::isValidName(text)) {
        *plateNumber = 1;
        wellName = text;
    } else {
        // The text of the first parentheses that hold any: "(" and one or more characters up to ")".
        qsizetype open = text.indexOf(QLatin1Char('('));
        qsizetype close = -1;
        while (open >= 0) {
            close = text.indexOf(QLatin1Char(')'), open + 1);
            if (close < 0)
                return;
            if (close > open + 1)
                break;
            open = text.indexOf(QLatin1Char('('), open + 1);
        }
        if (open < 0)
            return;
        const QStringView inside = QStringView(text).sliced(open + 1, close - open - 1);
        const qsizetype comma = inside.indexOf(QLatin1Char(','));
        if (comma < 0 || inside.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return;
        bool ok = false;
        const int number = inside.first(comma).trimmed().toInt(&ok, 10);
        *plateNumber = ok ? number : -1;
        wellName = inside.sliced(comma + 1).trimmed();
    }
    // Only a real well name of the largest plate is a well ("Z99" or "A30" are on no plate); a
    // plate grows to 384 wells for a well outside 96.
    static const CPlateData largestPlate(CPlateData::Plate384);
    largestPlate.checkedLocation(wellName.toString(), well);
}

bool XPonentCsvReader::isSectionStart(const QStringList& row)
{
    return row.size() >= 2 && row.at(0) == dataTypeKey;
}

bool XPonentCsvReader::Trailer::takes(const QStringList& row)
{
    if (isSectionStart(row)) {
        m_open = false;
        return false;
    }
    const QString& first = row.constFirst();
    if (first == QLatin1String("-- CRC --") || first.startsWith(QLatin1String("CRC32")))
        m_open = true;
    return m_open;
}

bool XPonentCsvReader::locateRow(const QStringList& row, int* plateNumber, CWellLocation* well)
{
    parseLocation(row.at(0), plateNumber, well);
    if (*plateNumber >= 1 && well->isValid())
        return true;
    qWarning() << "Invalid well location" << row.at(0);
    return false;
}

bool XPonentCsvReader::takeValues(qsizetype count)
{
    m_valuesLeft -= count;
    if (m_valuesLeft >= 0)
        return true;
    m_errorText = lackingCellsText();
    qWarning() << qPrintable(m_errorText);
    return false;
}

int XPonentCsvReader::plateIdOf(int plateNumber) const
{
    const auto it = m_plateRecords.constFind(plateNumber);
    return it == m_plateRecords.constEnd() ? -1 : it->plateId;
}

bool XPonentCsvReader::load(CTest& test)
{
    m_errorText.clear();
    m_warningText.clear();
    if (m_data.size() > maxFileSize) {
        m_errorText = tooLargeText();
        qWarning() << qPrintable(m_errorText);
        return false;
    }
    m_valuesLeft = m_data.size();
    // A decoder over the whole file would drop one byte order mark before the rows drop another.
    const qsizetype mark = m_data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Bytes the caller keeps as well stay as they are: a copy would only add to them. Whichever
    // reading meets every row of the file shows it to the completeness check.
    XPonentCompleteness completeness;
    const bool dropUnread = m_data.isDetached();
    if (dropUnread)
        dropUnreadSections(m_data, mark, completeness);
    Rows rows(QByteArrayView(m_data).sliced(mark), dropUnread ? nullptr : &completeness);

    while (rows.hasNext()) {
        const QStringList row = rows.next();
        if (isSectionStart(row) && row.at(1) == QLatin1String("Median") && !processMedian(rows, test)) {
            qWarning() << "Failed parsing Median data";
            return false;
        }
    }

    rows.rewind();
    SampleValues sampleValues;
    QList<HeaderRow> header;
    bool inHeader = true;
    while (rows.hasNext()) {
        const QStringList row = rows.next();
        const bool afterBlank = rows.lastAfterBlank();
        if (inHeader && row.at(0) == QLatin1String("Results")) {
            inHeader = false;
            continue;
        }
        if (isSectionStart(row)) {
            const QString& name = row.at(1);
            if (name == QLatin1String("Count")) {
                if (!processRawData(rows, test, name)) {
                    qWarning() << "Failed parsing Count data";
                    return false;
                }
                continue;
            }
            if (name == QLatin1String("Standard Expected Concentration")
                || name == QLatin1String("Control Expected Concentration")) {
                processExpectedConcentrations(rows, sampleValues, test.analytes()->count());
                continue;
            }
            if (name == QLatin1String("Units")) {
                if (!processUnits(rows, test)) {
                    qWarning() << "Failed parsing Units data";
                    return false;
                }
                continue;
            }
            if (name == QLatin1String("Dilution Factor")) {
                if (!processDilutionFactors(rows, sampleValues)) {
                    qWarning() << "Failed parsing Dilution Factor data";
                    return false;
                }
                continue;
            }
        }
        if (inHeader)
            header.append({ row, afterBlank });
    }
    applySampleValues(sampleValues, test);

    if (header.isEmpty() || header.constFirst().cells.at(0) != QLatin1String("Program"))
        return false;
    processHeader(std::move(header), test);
    if (test.analytes()->count() == 0 || test.plates()->count() == 0)
        return false;
    m_warningText = completeness.cutShortText();
    if (!m_warningText.isEmpty())
        qWarning() << qPrintable(m_warningText);
    return true;
}

bool XPonentCsvReader::processMedian(Rows& rows, CTest& test)
{
    if (!rows.hasNext() || isSectionStart(rows.peekNext()))
        return false;
    const QStringList heading = rows.next();
    if (heading.size() < 3)
        return false;

    CAnalytes* analytes = test.analytes();
    CPlates* plates = test.plates();
    const int totalEvents = int(heading.lastIndexOf(QStringLiteral("Total Events")));
    const int end = totalEvents >= 3 ? totalEvents : int(heading.size()) - 1;
    // The limit holds for the whole file, whatever number of median sections it has.
    if (analytes->count() + std::max(0, end - 2) > maxAnalytes) {
        qWarning() << "More than" << maxAnalytes << "analytes";
        return false;
    }
    for (int column = 2; column < end; ++column) {
        const int id = analytes->add(heading.at(column));
        analytes->setOriginalName(id, heading.at(column));
    }
    const QList<int> analyteIds = analytes->ids();
    const QString responseLabel = test.responseLabel();

    while (rows.hasNext() && !isSectionStart(rows.peekNext())) {
        const QStringList row = rows.next();
        if (row.size() < 2)
            return false;
        int plateNumber = -1;
        CWellLocation well;
        if (!locateRow(row, &plateNumber, &well) || !takeValues(analyteIds.size()))
            return false;
        auto record = m_plateRecords.find(plateNumber);
        if (record == m_plateRecords.end()) {
            if (m_plateRecords.size() >= maxPlates) {
                qWarning() << "More than" << maxPlates << "plates";
                return false;
            }
            record = m_plateRecords.insert(plateNumber, PlateRecord());
        }
        if (record->plateId < 0) {
            record->plateId = plates->addDefault();
            plates->setPlateSize(record->plateId, CPlateData::Plate96);
            record->plate = plates->editableById(record->plateId);
        }
        CPlateData* plate = record->plate;
        if (plate->plateSize() == CPlateData::Plate96 && (well.row() >= 8 || well.column() >= 12))
            plates->setPlateSize(record->plateId, CPlateData::Plate384);

        const QString& sampleName = row.at(1);
        if (!record->wellsBySample.contains(sampleName)) {
            record->sampleNames.append(sampleName);
            m_sampleNames.insert(sampleName);
        }
        record->wellsBySample[sampleName].append(well);
        record->wellsByType[groupTypeOfSample(sampleName)].append(well);

        // Straight into the plate's record: nothing watches a test while it is read.
        plate->setRunStatus(well, 1);
        for (int n = 0; n < analyteIds.size(); ++n) {
            // A cell the instrument left empty is no measurement, not a response of 0.
            const double value = responseOf(row.value(2 + n));
            plate->setResponse(well, value, analyteIds.at(n));
            plate->setRawSignalValue(well, responseLabel, value, analyteIds.at(n));
        }
    }
    return finishPlates(test);
}

bool XPonentCsvReader::finishPlates(CTest& test)
{
    CPlates* plates = test.plates();
    CExperiments* experiments = test.experiments();
    const CReplicateData layout(1, 0, 0.0, 1, 1.0, false);
    for (PlateRecord& record : m_plateRecords) {
        if (record.sampleNames.isEmpty())
            continue;
        if (experiments->count() >= maxExperiments) {
            qWarning() << "More than" << maxExperiments << "experiments";
            return false;
        }
        const int experimentId = experiments->addDefault();
        QMap<int, QString> groupNames;
        for (auto it = record.wellsByType.cbegin(); it != record.wellsByType.cend(); ++it)
            groupNames.insert(it.key(),
                plates->groupWells(
                    record.plateId, it.value(), CGroupData::GroupType(it.key()), layout, QString()));

        // A sample's wells are its replicate set, so each takes the sample's name on its own.
        for (int i = 0; i < record.sampleNames.size(); ++i) {
            const QString& sampleName = record.sampleNames.at(i);
            const QList<CWellLocation> wells = record.wellsBySample.value(sampleName);
            for (const CWellLocation& well : wells) {
                record.plate->setReplicateGroup(well, i + 1);
                record.plate->setSampleId(well, sampleName);
            }
        }

        if (groupNames.contains(CGroupData::Standard))
            experiments->appendCurve(experimentId, groupNames.value(CGroupData::Standard),
                test.analytes()->defaultFitMap(), QColor(), true);
        for (const int type : { int(CGroupData::Control), int(CGroupData::Unknown) }) {
            if (groupNames.contains(type))
                experiments->addSampleGroupToAllCurves(
                    experimentId, groupNames.value(type), CGroupData::colorForType(type));
        }
        // A later median section starts the plate's wells afresh.
        record.sampleNames.clear();
        record.wellsBySample.clear();
        record.wellsByType.clear();
    }
    return true;
}

bool XPonentCsvReader::processRawData(Rows& rows, CTest& test, const QString& name)
{
    skipHeading(rows);
    const QList<int> analyteIds = test.analytes()->ids();
    while (rows.hasNext() && !isSectionStart(rows.peekNext())) {
        const QStringList row = rows.next();
        int plateNumber = -1;
        CWellLocation well;
        if (!locateRow(row, &plateNumber, &well))
            return false;
        const auto record = m_plateRecords.constFind(plateNumber);
        if (record == m_plateRecords.cend() || !record->plate)
            continue;
        if (!takeValues(analyteIds.size()))
            return false;
        // A well off a 96-well plate is kept as a hidden well, as the median section keeps it; a
        // cell the row lacks reads as 0.
        for (int n = 0; n < analyteIds.size(); ++n)
            record->plate->setRawSignalValue(well, name, row.value(2 + n).toDouble(), analyteIds.at(n));
    }
    return true;
}

void XPonentCsvReader::processExpectedConcentrations(
    Rows& rows, SampleValues& values, qsizetype analytes) const
{
    skipHeading(rows);
    while (rows.hasNext() && !isSectionStart(rows.peekNext())) {
        const QStringList row = rows.next();
        if (!m_sampleNames.contains(row.at(0)))
            continue;
        const qint64 order = ++values.rowsGiven;
        QList<Given>& ofSample = values.expected[row.at(0)];
        const qsizetype given = std::min(row.size() - 1, analytes);
        if (ofSample.size() < given)
            ofSample.resize(given);
        for (qsizetype j = 1; j <= given; ++j)
            ofSample[j - 1] = { order, row.at(j).toDouble() };
    }
}

bool XPonentCsvReader::processUnits(Rows& rows, CTest& test) const
{
    if (!rows.hasNext() || isSectionStart(rows.peekNext()) || rows.next().size() < 2)
        return false;
    CAnalytes* analytes = test.analytes();
    const QList<int> analyteIds = analytes->ids();
    while (rows.hasNext() && !isSectionStart(rows.peekNext())) {
        const QStringList row = rows.next();
        const QString& key = row.at(0);
        const bool beadIds = key.startsWith(QLatin1String("BeadID"));
        const bool units = key.startsWith(QLatin1String("Units"));
        if (!beadIds && !units)
            continue;
        const int columns = qMin(int(row.size()) - 1, int(analyteIds.size()));
        for (int j = 1; j <= columns; ++j) {
            if (beadIds)
                analytes->setBeadId(analyteIds.at(j - 1), row.at(j).toInt(nullptr, 10));
            else
                analytes->setUnits(analyteIds.at(j - 1), row.at(j));
        }
    }
    return true;
}

bool XPonentCsvReader::processDilutionFactors(Rows& rows, SampleValues& values) const
{
    skipHeading(rows);
    while (rows.hasNext() && !isSectionStart(rows.peekNext())) {
        const QStringList row = rows.next();
        if (row.size() < 2)
            return false;
        int plateNumber = -1;
        CWellLocation well;
        parseLocation(row.at(0), &plateNumber, &well);
        const int plateId = plateIdOf(plateNumber);
        const QString factor = row.value(2);
        if (plateId < 0 || factor.isEmpty() || !m_sampleNames.contains(row.at(1)))
            continue;
        values.dilutions.insert({ plateId, row.at(1) }, { ++values.rowsGiven, factor.toDouble() });
    }
    return true;
}

void XPonentCsvReader::applySampleValues(const SampleValues& values, CTest& test) const
{
    // A row gives its value to every well of the sample and, as the plate manager's setters do,
    // to the rest of each well's replicate set; rows apply in file order, so each well ends with
    // the value of the last row that reached it.
    struct Reach
    {
        qint64 order;
        CWellLocation well;
        double value;
    };
    const auto fill = [](CPlateData& plate, QList<Reach>& reaches, const auto& store) {
        std::stable_sort(
            reaches.begin(), reaches.end(), [](const Reach& a, const Reach& b) { return a.order < b.order; });
        QList<CWellLocation> wells;
        wells.reserve(reaches.size());
        for (const Reach& reach : std::as_const(reaches))
            wells.append(reach.well);
        const QHash<CWellLocation, qsizetype> reached = plate.spreadOverReplicates(wells);
        for (auto it = reached.cbegin(); it != reached.cend(); ++it)
            store(it.key(), reaches.at(it.value()).value);
    };

    CPlates* plates = test.plates();
    const QList<int> analyteIds = test.analytes()->ids();
    for (const int plateId : plates->ids()) {
        CPlateData& plate = *plates->editableById(plateId);
        const QHash<QString, QList<CWellLocation>> samples = wellsBySampleId(plate);
        QList<QList<Reach>> expected(analyteIds.size());
        QList<Reach> dilutions;
        for (auto sample = samples.cbegin(); sample != samples.cend(); ++sample) {
            const auto given = values.expected.constFind(sample.key());
            if (given != values.expected.cend()) {
                for (qsizetype n = 0; n < given->size(); ++n) {
                    const Given& value = given->at(n);
                    if (value.order == 0)
                        continue;
                    for (const CWellLocation& well : sample.value())
                        expected[n].append({ value.order, well, value.value });
                }
            }
            const auto factor = values.dilutions.constFind({ plateId, sample.key() });
            if (factor != values.dilutions.cend()) {
                for (const CWellLocation& well : sample.value())
                    dilutions.append({ factor->order, well, factor->value });
            }
        }
        for (int n = 0; n < analyteIds.size(); ++n) {
            const int analyteId = analyteIds.at(n);
            fill(plate, expected[n], [&](const CWellLocation& well, double value) {
                plate.setExpectedConcentration(well, value, analyteId);
            });
        }
        fill(plate, dilutions, [&](const CWellLocation& well, double value) {
            for (const int analyteId : analyteIds)
                plate.setDilutionFactor(well, value, analyteId);
        });
    }
}

void XPonentCsvReader::processHeader(QList<HeaderRow> header, CTest& test) const
{
    const QString lineBreak = QStringLiteral("\n");
    QList<MetadataField> fields;
    const int count = int(header.size());
    fields.reserve(count);
    // Each row's cells leave the header as they are read, so that the header's rows and the fields
    // made of them are not held twice.
    const auto take = [&header](int index) { return std::exchange(header[index].cells, QStringList()); };
    // Header tables run to the blank line the export ends them with.
    const auto inTable = [&](int index) { return index < count && !header.at(index).afterBlank; };

    std::optional<QString> date;
    for (int i = 0; i < count; ++i) {
        const QStringList row = take(i);
        const QString& key = row.at(0);
        const bool twoCells = row.size() >= 2;

        if (key == QLatin1String("Program")) {
            fields.append(MetadataField(key, row.mid(1).join(QLatin1Char(' '))));
        } else if (key == QLatin1String("Build") && twoCells) {
            fields.append(MetadataField(key, row.at(1)));
            test.setInstrumentVersion(row.at(1));
        } else if (key == QLatin1String("Operator") && twoCells) {
            fields.append(MetadataField(key, row.at(1)));
            test.setExecutedBy(row.at(1));
        } else if (key == QLatin1String("SN") && twoCells) {
            fields.append(MetadataField(key, row.at(1)));
            test.setInstrumentSerialNumber(row.at(1));
        } else if (key == QLatin1String("Date") && twoCells) {
            date = row.mid(1).join(QLatin1Char(' '));
            fields.append(MetadataField(key, *date));
        } else if (key == QLatin1String("ProtocolPlate") || key == QLatin1String("ProtocolMicrosphere")
            || ((key == QLatin1String("ProtocolAnalysys") || key == QLatin1String("ProtocolAnalysis"))
                && row.value(1) != QLatin1String("Off"))) {
            fields.append(MetadataField(key, pairedTable(row), 1));
        } else if (key == QLatin1String("ProtocolDescription") || key == QLatin1String("BatchDescription")) {
            fields.append(MetadataField(key, row.size() == 2 ? QStringList { row.at(1) } : QStringList(), 2));
        } else if (key == QLatin1String("Most Recent Calibration and Verification Results:")
            || key == QLatin1String("Most Recent Calibration and Control Results:")) {
            QStringList values { QStringLiteral("Event"), QStringLiteral("Result"), lineBreak };
            while (inTable(i + 1)) {
                values.append(take(++i));
                values.append(lineBreak);
            }
            fields.append(MetadataField(key, values, 1));
        } else if (key == QLatin1String("CALInfo:")) {
            QStringList values { QStringLiteral("1") };
            for (int taken = 0; taken < maxTableRows && inTable(i + 1); ++taken) {
                values.append(lineBreak);
                values.append(take(++i));
            }
            fields.append(MetadataField(key, values, 1));
        } else if (key == QLatin1String("AssayLotInfo:")) {
            QStringList values;
            if (inTable(i + 1))
                values.append(take(++i));
            values.append(lineBreak);
            if (values.size() > 1 && inTable(i + 1))
                values.append(take(++i));
            fields.append(MetadataField(key, values, 1));
            QStringList lots;
            for (int taken = 0; taken < maxTableRows && inTable(i + 1); ++taken) {
                lots.append(lineBreak);
                lots.append(take(++i));
            }
            fields.append(MetadataField(QString(), lots, 1));
        } else if (key == QLatin1String("Samples")) {
            fields.append(MetadataField(key, row.value(1)));
            fields.append(MetadataField(row.value(2), row.value(3) + QLatin1Char(' ') + row.value(4)));
        } else {
            fields.append(MetadataField(key, twoCells ? QStringList { row.at(1) } : QStringList(), 0));
        }
    }
    // The last date is the test's; the others, read as dates, would cost a parse each for nothing.
    if (date)
        test.setExecutedOn(acquisitionTime(*date));
    test.setMetadata(fields);
}
