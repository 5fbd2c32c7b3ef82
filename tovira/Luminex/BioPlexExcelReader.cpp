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
#include <QRegularExpression>

#include <memory>

namespace {

const QString typeHeading = QStringLiteral("Type");

// More analytes than a bead panel holds; a wider table is refused.
constexpr int maxAnalytes = 1000;
// The wells of the largest plate: a table of more rows is refused unread.
constexpr int maxWellRows = 384;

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

// What the reader takes of a workbook, handed to the spreadsheet layer so that a larger one is
// refused while it is read, before it costs more: the well table of the largest plate with the
// rows above it, each row with its analytes' values and its other columns.
XlReadLimits BioPlexExcelReader::importLimits()
{
    // The header lines, the rows between the two "Type" rows, the analyte and heading rows.
    constexpr int rowsBesidesWells = 16;
    // Type, Well, Description and the other columns of a well row besides its values.
    constexpr int columnsBesidesValues = 16;
    constexpr qint64 cells = qint64(maxWellRows + rowsBesidesWells) * (maxAnalytes + columnsBesidesValues);
    // Far more sheets than an export has kinds of values (FI, background, concentrations).
    constexpr int sheets = 256;
    // The header lines, analyte names and headings and each well's type, name and description of
    // the largest table are under 4,000 distinct texts of under 200,000 characters; room for a few
    // sheets of them.
    constexpr int distinctTexts = 65536;
    constexpr qint64 textCharacters = qint64(512) << 10;
    return XlReadLimits::forContent(sheets, cells, distinctTexts, textCharacters);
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
    if (!book->loadRaw(m_data, importLimits()) || book->sheetCount() == 0) {
        m_errorText = refusedText();
        return false;
    }

    const XlWorksheet* sheet = nullptr;
    WellTable table;
    for (int index = 0; index < book->sheetCount() && !sheet; ++index) {
        const XlWorksheet* candidate = book->getSheet(index);
        if (candidate && candidate->name() == QLatin1String("FI") && findWellTable(*candidate, &table))
            sheet = candidate;
    }
    if (!sheet) {
        m_errorText = refusedText();
        return false;
    }

    // Everything is read and checked before the test is touched, so a refused sheet leaves it as it was.
    static const QRegularExpression beadPattern(QStringLiteral("\\((?<bead>[^)]+)\\)"));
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
            m_errorText = refusedText();
            return false;
        }
        bool ok = false;
        const int beadId = beadPattern.match(name).captured(QStringLiteral("bead")).toInt(&ok, 10);
        analyteColumns.append({ name, ok ? beadId : 0 });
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
            m_errorText = refusedText();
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

    QList<MetadataField> fields;
    for (const int row : std::as_const(table.headerRows)) {
        QStringList parts = sheet->readStr(row, 0).split(QLatin1Char(':'));
        const QString key = parts.takeFirst();
        const QString value = parts.join(QLatin1Char(':'));
        fields.append(MetadataField(key, value));
        if (key == QLatin1String("Acquisition Date"))
            test.setExecutedOn(QDateTime::fromString(value.trimmed(), QStringLiteral("d-MMM-yyyy, h:mm AP")));
        else if (key == QLatin1String("Reader Serial Number"))
            test.setInstrumentSerialNumber(value.trimmed());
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
