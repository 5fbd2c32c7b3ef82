/*
 * Turns item models into sheets of an Excel workbook under the number rules of a test.
 * writeWorkbook makes the book and its header format, hands both to a callback that adds and fills
 * the sheets, and saves unless the progress was stopped meanwhile. Sheets come from addSheet,
 * tables from writeModel, which sends each data cell through writeCell. There the first kind of
 * content that applies decides whether the cell becomes text, a number, an error or a boolean.
 */
#include "AbstractExcelReportWriter.h"

#include "CTest.h"
#include "CustomDataRole.h"
#include "NumberFormatter.h"
#include "XlFont.h"
#include "XlFormat.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// The longest start of text that fits into length UTF-16 units without cutting a grapheme.
QString cutAtGrapheme(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // If units 31 and 32 are one surrogate pair, position 31 is no boundary, so the cut moves back
    // to 30 and the result is one unit shorter than allowed.
    finder.setPosition(length);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    // The finder reports -1 when it finds no boundary, and left() with a negative length would
    // return the whole text, hence the floor of 0.
    return text.left(qMax<qsizetype>(0, finder.position()));
}

bool sheetExists(const XlWorkbook* book, const QString& name)
{
    // Excel reserves this name for its change history.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return true;
    for (int i = 0; i < book->sheetCount(); ++i) {
        if (book->getSheet(i)->name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

AbstractExcelReportWriter::AbstractExcelReportWriter(QSharedPointer<CTest> test, QObject* parent)
    : QObject(parent)
    , m_test(std::move(test))
{
}

AbstractExcelReportWriter::~AbstractExcelReportWriter() = default;

QString AbstractExcelReportWriter::sheetName(const QString& text)
{
    static const QRegularExpression illegal(QStringLiteral("[/\\\\*'?[\\]:]"));
    QString name = text;
    // One blank per illegal character keeps the length, so "a/b" becomes "a b" and the cut below
    // still counts correctly.
    name.replace(illegal, QStringLiteral(" "));
    name = cutAtGrapheme(name, maxSheetNameLength);
    if (name.trimmed().isEmpty())
        return QStringLiteral("Sheet");
    return name;
}

XlFormat* AbstractExcelReportWriter::createHeaderFormat(XlWorkbook* book)
{
    XlFont* font = book->addFont();
    font->setBold(true);
    XlFormat* format = book->addFormat();
    format->setFont(font);
    return format;
}

XlWorksheet* AbstractExcelReportWriter::addSheet(XlWorkbook* book, const QString& text)
{
    const QString base = sheetName(text);
    QString name = base;
    for (int n = 2; sheetExists(book, name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // Each try cuts the base again, not the previous name, so suffixes never pile up. " (2)"
        // leaves 27 units for the base, " (10)" leaves 26.
        name = cutAtGrapheme(base, maxSheetNameLength - int(suffix.size())) + suffix;
    }
    return book->addSheet(name);
}

int AbstractExcelReportWriter::writeModel(QAbstractItemModel* model, XlWorkbook* book, XlWorksheet* sheet,
    int firstRow, XlFormat* headerFormat, Qt::Orientation headers)
{
    // Returning firstRow lets a caller go on with its row arithmetic when there is nothing to
    // write.
    if (!model || !sheet)
        return firstRow;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    int dataRow = firstRow;
    int dataColumn = 0;
    if (headers == Qt::Horizontal) {
        for (int c = 0; c < columns; ++c)
            sheet->writeStr(
                firstRow, c, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headerFormat);
        // With firstRow 2 and three rows, the header stands in row 2, the data in rows 3 to 5, and
        // 6 is returned. Vertical headers share the data's rows, so there the result is 5.
        dataRow = firstRow + 1;
    } else {
        for (int r = 0; r < rows; ++r)
            sheet->writeStr(firstRow + r, 0, model->headerData(r, Qt::Vertical, Qt::DisplayRole).toString(),
                headerFormat);
        dataColumn = 1;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            writeCell(model->index(r, c), book, sheet, dataRow + r, dataColumn + c);
    }
    return dataRow + rows;
}

void AbstractExcelReportWriter::writeCell(
    const QModelIndex& index, XlWorkbook* book, XlWorksheet* sheet, int row, int column)
{
    if (!sheet)
        return;
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant columnName = index.data(ColumnNameRole);
    // Only cells that name their column consult the test, which must then not be null. An analyte
    // of -1 stands for a cell without one.
    if (columnName.isValid()) {
        const QVariant analyte = index.data(AnalyteIdRole);
        const FormatRule rule = m_test->numberFormatter().ruleFor(
            columnName.toString(), analyte.isValid() ? analyte.toInt() : -1);
        if (rule.format() == FormatRule::DateTime || rule.format() == FormatRule::Enum) {
            sheet->writeStr(row, column, rule.format(display));
            return;
        }
        const QString mask = rule.numberFormatPattern(display);
        // An empty mask means no number format for this value; the cell then falls through to the
        // plain text below.
        if (!mask.isEmpty()) {
            bool ok = false;
            const double value = display.toDouble(&ok);
            // Text that does not parse, NaN and infinities appear as #NUM! instead of a misleading
            // number.
            if (!ok || !std::isfinite(value))
                sheet->writeError(row, column, XlErrorCode::Num);
            else
                sheet->writeNum(row, column, value, book->numberFormat(mask));
            return;
        }
    }

    const QString text = display.toString();
    if (!text.isEmpty()) {
        sheet->writeStr(row, column, text);
        return;
    }
    const QVariant checkState = index.data(Qt::CheckStateRole);
    // A valid check state settles the cell: an unchecked one stays unwritten and its icon is not
    // looked at.
    if (checkState.isValid()) {
        switch (Qt::CheckState(checkState.toInt())) {
        case Qt::Checked:
            sheet->writeBool(row, column, true);
            break;
        case Qt::PartiallyChecked:
            sheet->writeStr(row, column, QStringLiteral("partial"));
            break;
        case Qt::Unchecked:
            break;
        }
        return;
    }
    if (!index.data(Qt::DecorationRole).value<QIcon>().isNull()) {
        sheet->writeBool(row, column, true);
        return;
    }
    sheet->writeStr(row, column, QString());
}

bool AbstractExcelReportWriter::writeWorkbook(
    const QUrl& file, const std::function<void(XlWorkbook*, XlFormat*)>& fill)
{
    XlWorkbook book(XlWorkbook::Kind::Xlsx);
    XlFormat* header = createHeaderFormat(&book);
    fill(&book, header);
    // A stop returns before the save, so no file is written and m_lastError keeps its earlier
    // value.
    if (m_progress.isStopped())
        return false;
    const bool saved = book.save(file.toString(QUrl::PreferLocalFile));
    m_lastError = book.errorMessage();
    return saved;
}
