#include "BioPlexExcelReader.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CReplicateData.h"
#include "CTest.h"
#include "MetadataField.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>

#include <memory>

namespace {

const QString typeHeading = QStringLiteral("Type");
const QString fiSheet = QStringLiteral("FI");

// More analytes than a bead panel holds (a Bio-Plex reader tells at most 500 bead regions apart); a
// wider table is refused.
constexpr int maxAnalytes = 1000;
// The wells of the largest plate: a table of more rows is refused unread.
constexpr int maxWellRows = 384;
// Far more header lines than an export writes (about a dozen: file, plate, protocol, acquisition
// date, reader serial number, ...); each becomes a field of the test information.
constexpr int maxHeaderLines = 4096;
// The rows of a sheet "FI" besides its well table: the header lines, the first "Type" row and
// the rows below it, the analyte row and the heading row.
constexpr int rowsBesidesWells = 64;

struct WellRow
{
    CWellLocation well { 0, 0 };
    QString typeText;
    QList<double> values;
};

// Where the well table of a sheet "FI" lies: header lines above the first "Type" row, analyte
// names above the second, which heads the table.
struct WellTable
{
    QList<int> headerRows;
    int analyteRow = -1;
    int headingRow = -1;
};

bool findWellTable(const XlWorksheet& sheet, WellTable* table)
{
    QList<int> typeRows;
    QList<int> headerRows;
    for (int row = sheet.firstRow(); row < sheet.lastRow(); ++row) {
        const QString first = sheet.readStr(row, 0);
        if (first == typeHeading) {
            typeRows.append(row);
            if (typeRows.size() == 2) {
                if (row + 1 >= sheet.lastRow() || sheet.readStr(row + 1, 0) == typeHeading)
                    return false;
                table->headerRows = headerRows;
                table->analyteRow = row - 1;
                table->headingRow = row;
                return true;
            }
        } else if (typeRows.isEmpty() && !first.isEmpty()) {
            headerRows.append(row);
        }
    }
    return false;
}

// The bead ID of an analyte heading: the decimal number inside its first pair of parentheses that
// holds something, 0 when there is none or it is not a number. Found in one pass, so that a long
// heading of many parentheses costs as much as its length.
int beadIdOf(const QString& heading)
{
    qsizetype open = heading.indexOf(QLatin1Char('('));
    while (open >= 0) {
        const qsizetype close = heading.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            return 0;
        if (close > open + 1) {
            bool ok = false;
            const int id = QStringView(heading).mid(open + 1, close - open - 1).toInt(&ok, 10);
            return ok ? id : 0;
        }
        open = heading.indexOf(QLatin1Char('('), close);
    }
    return 0;
}

// A well name of the largest plate; the plate grows to 384 wells for a well outside 96.
bool parseWell(const QString& name, CWellLocation* well)
{
    static const CPlateData largestPlate(CPlateData::Plate384);
    return largestPlate.checkedLocation(name, well);
}

} // namespace

BioPlexExcelReader::BioPlexExcelReader(QByteArray data, bool isXlsx)
    : m_data(std::move(data))
    , m_isXlsx(isXlsx)
{
}

QString BioPlexExcelReader::refusedText()
{
    return QStringLiteral(
        "Couldn't read workbook file. In BioPlex manager, please make sure that Show Replicates "
        "is selected and that you choose the Multi Analyte Layout export option.");
}

QString BioPlexExcelReader::tooLargeText(const QString& what)
{
    return refusedText() + QLatin1Char('\n')
        + QStringLiteral("The workbook is larger than an export can be. %1").arg(what);
}

// What the reader takes of a workbook, handed to the spreadsheet layer so that a larger one is
// refused while it is read, before it costs more: of the sheets named "FI" alone (an export's
// other sheets are not read), the well table of the largest plate with the rows above it. A row
// holds Type, Well and Description and six values an analyte (FI, FI - Bkgd, Std Dev, %CV,
// Obs Conc, Exp Conc), 3,003 columns for the 500 analytes a Bio-Plex reader tells apart; nothing
// in an export bounds its columns short of the sheet's last, so a row may run to it. What a file
// costs follows its size all the same: the layer reads no more cells of a sheet than its
// compressed bytes may carry.
XlReadLimits BioPlexExcelReader::importLimits(bool isXlsx)
{
    const qint64 cells
        = qint64(maxWellRows + rowsBesidesWells) * (isXlsx ? XlLimits::xlsxColumns : XlLimits::xlsColumns);
    // Far more sheets than an export has kinds of values (FI, background, concentrations).
    constexpr int sheets = 256;
    // The texts of all sheets share one table: the header lines, analyte names and headings and
    // each well's type, name and description of an export are under 4,000 distinct texts of under
    // 200,000 characters on each sheet, and mostly the same texts on every sheet.
    constexpr int distinctTexts = 65536;
    constexpr qint64 textCharacters = qint64(512) << 10;
    XlReadLimits limits = XlReadLimits::forContent(sheets, cells, distinctTexts, textCharacters);
    limits.sheetCells = [cells](int, const QString& name) { return name == fiSheet ? cells : 0; };
    // The bound is the table's grid, which holds its formatted blanks too.
    limits.countBlankCells = true;
    return limits;
}

int BioPlexExcelReader::groupTypeOfSampleType(const QString& type)
{
    if (type.startsWith(QLatin1Char('S')) || type.startsWith(QLatin1Char('B')))
        return CGroupData::Standard;
    if (type.startsWith(QLatin1Char('C')))
        return CGroupData::Control;
    return CGroupData::Unknown;
}

bool BioPlexExcelReader::load(CTest& test)
{
    m_errorText.clear();
    // Owned here, so it is released on every path out; the wells fill the test only once it is gone.
    auto book = std::make_unique<XlWorkbook>(m_isXlsx ? XlWorkbook::Kind::Xlsx : XlWorkbook::Kind::Xls);
    if (!book->loadRaw(m_data, importLimits(m_isXlsx)) || book->sheetCount() == 0) {
        m_errorText = book->passedLimits() ? tooLargeText(book->errorMessage()) : refusedText();
        return false;
    }

    const XlWorksheet* sheet = nullptr;
    WellTable table;
    for (int index = 0; index < book->sheetCount() && !sheet; ++index) {
        const XlWorksheet* candidate = book->getSheet(index);
        if (candidate && candidate->name() == fiSheet && findWellTable(*candidate, &table))
            sheet = candidate;
    }
    if (!sheet) {
        m_errorText = refusedText();
        return false;
    }

    // Everything is read and checked before the test is touched, so a refused sheet leaves it as it was.
    // The texts the test keeps (analyte names, header fields) are counted as the layer counts the
    // texts it keeps, so that a text named in many cells is not copied as often.
    const qint64 maxTextCharacters = importLimits().maxTextCharacters;
    qint64 textCharacters = 0;
    const auto keepText = [&](qsizetype characters) {
        textCharacters += characters;
        if (textCharacters <= maxTextCharacters)
            return true;
        m_errorText
            = tooLargeText(QStringLiteral("The analyte names and header lines of its sheet \"FI\" hold "
                                          "more than %1 characters.")
                               .arg(maxTextCharacters));
        return false;
    };
    struct Analyte
    {
        QString name;
        int beadId;
    };
    QList<Analyte> analyteColumns;
    for (int column = 0; column < sheet->lastCol(); ++column) {
        const QString name = sheet->readStr(table.analyteRow, column);
        if (name.isEmpty())
            continue;
        if (analyteColumns.size() >= maxAnalytes) {
            m_errorText = tooLargeText(
                QStringLiteral("Its sheet \"FI\" names more than %1 analytes.").arg(maxAnalytes));
            return false;
        }
        if (!keepText(name.size()))
            return false;
        analyteColumns.append({ name, beadIdOf(name) });
    }

    // The columns each well row is read from, found once by their headings: every "Well" column
    // (each must name a well), the "FI" columns of the analytes there are, and the last "Type"
    // column, whose text a row keeps.
    QList<int> wellColumns;
    QList<int> fiColumns;
    int typeColumn = -1;
    for (int column = 0; column < sheet->lastCol(); ++column) {
        const QString heading = sheet->readStr(table.headingRow, column);
        if (heading == QLatin1String("Well"))
            wellColumns.append(column);
        else if (heading == QLatin1String("FI") && fiColumns.size() < analyteColumns.size())
            fiColumns.append(column);
        else if (heading == typeHeading)
            typeColumn = column;
    }

    QList<WellRow> tableRows;
    for (int row = table.headingRow + 1; row < sheet->lastRow() && !sheet->readStr(row, 0).isEmpty(); ++row) {
        if (tableRows.size() == maxWellRows) {
            m_errorText
                = tooLargeText(QStringLiteral("Its well table has more than %1 rows, the wells of the "
                                              "largest plate.")
                                   .arg(maxWellRows));
            return false;
        }
        WellRow wellRow;
        for (const int column : std::as_const(wellColumns)) {
            if (!parseWell(sheet->readStr(row, column), &wellRow.well)) {
                m_errorText = refusedText();
                return false;
            }
        }
        for (const int column : std::as_const(fiColumns))
            wellRow.values.append(sheet->readNum(row, column));
        if (typeColumn >= 0)
            wellRow.typeText = sheet->readStr(row, typeColumn);
        tableRows.append(std::move(wellRow));
    }
    // A well given twice keeps its last row, as if the earlier one were not there: the later row's
    // values would overwrite the earlier ones anyway.
    QHash<CWellLocation, qsizetype> lastRowOfWell;
    for (qsizetype i = 0; i < tableRows.size(); ++i)
        lastRowOfWell.insert(tableRows.at(i).well, i);
    QList<WellRow> wellRows;
    wellRows.reserve(lastRowOfWell.size());
    bool large = false;
    for (qsizetype i = 0; i < tableRows.size(); ++i) {
        if (lastRowOfWell.value(tableRows.at(i).well) != i)
            continue;
        large = large || tableRows.at(i).well.row() >= 8 || tableRows.at(i).well.column() >= 12;
        wellRows.append(std::move(tableRows[i]));
    }

    if (table.headerRows.size() > maxHeaderLines) {
        m_errorText = tooLargeText(
            QStringLiteral("Its sheet \"FI\" has more than %1 header lines.").arg(maxHeaderLines));
        return false;
    }
    // A header line's field, and what it sets: worked out once for each text, which the lines that
    // name the same text of the workbook share.
    struct Header
    {
        MetadataField field;
        QString key;
        QString value;
        QDateTime executedOn;
        QString serialNumber;
    };
    QList<Header> distinctHeaders;
    QHash<const QChar*, qsizetype> headerOfText;
    QList<qsizetype> headers;
    for (const int row : std::as_const(table.headerRows)) {
        const QString line = sheet->readStr(row, 0);
        auto it = headerOfText.constFind(line.constData());
        if (it == headerOfText.cend()) {
            if (!keepText(line.size()))
                return false;
            Header header;
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            header.key = colon < 0 ? line : line.left(colon);
            header.value = colon < 0 ? QString() : line.mid(colon + 1);
            header.field = MetadataField(header.key, header.value);
            if (header.key == QLatin1String("Acquisition Date"))
                header.executedOn
                    = QDateTime::fromString(header.value.trimmed(), QStringLiteral("d-MMM-yyyy, h:mm AP"));
            else if (header.key == QLatin1String("Reader Serial Number"))
                header.serialNumber = header.value.trimmed();
            distinctHeaders.append(header);
            it = headerOfText.insert(line.constData(), distinctHeaders.size() - 1);
        }
        headers.append(it.value());
    }
    QList<MetadataField> fields;
    fields.reserve(headers.size());
    for (const qsizetype index : std::as_const(headers)) {
        const Header& header = distinctHeaders.at(index);
        fields.append(header.field);
        if (header.key == QLatin1String("Acquisition Date"))
            test.setExecutedOn(header.executedOn);
        else if (header.key == QLatin1String("Reader Serial Number"))
            test.setInstrumentSerialNumber(header.serialNumber);
    }
    sheet = nullptr;
    book.reset();

    CPlates* plates = test.plates();
    CAnalytes* analytes = test.analytes();
    const int plateId = plates->addDefault();
    plates->setPlateSize(plateId, large ? CPlateData::Plate384 : CPlateData::Plate96);
    QList<int> analyteIds;
    for (const Analyte& analyte : std::as_const(analyteColumns)) {
        const int id = analytes->add(analyte.name);
        analytes->setOriginalName(id, analyte.name);
        analytes->setBeadId(id, analyte.beadId);
        analyteIds.append(id);
    }

    // Straight into the plate's record: nothing watches a test while it is read.
    CPlateData& plate = *plates->editableById(plateId);
    const QString responseLabel = test.responseLabel();
    QMap<int, QList<CWellLocation>> wellsByType;
    QStringList typeTexts;
    QHash<QString, QList<CWellLocation>> wellsByTypeText;
    for (const WellRow& wellRow : std::as_const(wellRows)) {
        wellsByType[groupTypeOfSampleType(wellRow.typeText)].append(wellRow.well);
        if (!wellsByTypeText.contains(wellRow.typeText))
            typeTexts.append(wellRow.typeText);
        wellsByTypeText[wellRow.typeText].append(wellRow.well);
        if (!wellRow.values.isEmpty())
            plate.setRunStatus(wellRow.well, 1);
        for (int n = 0; n < wellRow.values.size(); ++n) {
            const double value = wellRow.values.at(n);
            plate.setResponse(wellRow.well, value, analyteIds.at(n));
            plate.setRawSignalValue(wellRow.well, responseLabel, value, analyteIds.at(n));
        }
    }

    const CReplicateData layout(1, 0, 0.0, 1, 1.0, false);
    for (auto it = wellsByType.cbegin(); it != wellsByType.cend(); ++it)
        plates->groupWells(plateId, it.value(), CGroupData::GroupType(it.key()), layout, QString());
    for (int i = 0; i < typeTexts.size(); ++i) {
        const QList<CWellLocation> wells = wellsByTypeText.value(typeTexts.at(i));
        for (const CWellLocation& well : wells)
            plate.setReplicateGroup(well, i + 1);
    }

    test.experiments()->addDefault();
    test.setMetadata(fields);
    return true;
}
