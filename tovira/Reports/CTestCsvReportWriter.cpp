#include "CTestCsvReportWriter.h"

#include "CTest.h"
#include "CsvStringData.h"
#include "CsvWriter.h"
#include "CustomDataRole.h"
#include "NumberFormatter.h"

#include <QAbstractItemModel>
#include <QIODevice>
#include <QIcon>
#include <QLocale>

namespace {

// Values that the display rules turn into numbers are figures, never formulas.
bool isNumeric(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumericRule(const FormatRule& rule)
{
    return rule.format() == FormatRule::Decimal || rule.format() == FormatRule::Percentage;
}

} // namespace

CTestCsvReportWriter::CTestCsvReportWriter(
    QSharedPointer<CTest> test, bool singleAnalyte, const QChar& separator)
    : m_test(std::move(test))
    , m_separator(separator)
    , m_singleAnalyte(singleAnalyte)
{
}

CTestCsvReportWriter::~CTestCsvReportWriter() = default;

QChar CTestCsvReportWriter::csvSeparator(const QLocale& locale)
{
    return locale.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

void CTestCsvReportWriter::writeModel(
    QtCSV::StringData& data, QAbstractItemModel* model, Qt::Orientation orientation, bool headers)
{
    if (!model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    if (headers && orientation == Qt::Horizontal) {
        QStringList header;
        header.reserve(columns);
        for (int c = 0; c < columns; ++c)
            header.append(
                QtCSV::Writer::neutralized(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        data.addRow(header);
    }
    for (int r = 0; r < rows; ++r) {
        QStringList fields;
        fields.reserve(columns + 1);
        if (headers && orientation == Qt::Vertical)
            fields.append(
                QtCSV::Writer::neutralized(model->headerData(r, Qt::Vertical, Qt::DisplayRole).toString()));
        for (int c = 0; c < columns; ++c)
            fields.append(cellText(model->index(r, c)));
        data.addRow(fields);
    }
}

QString CTestCsvReportWriter::cellText(const QModelIndex& index) const
{
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant columnName = index.data(ColumnNameRole);
    if (columnName.isValid()) {
        const QVariant analyte = index.data(AnalyteIdRole);
        const FormatRule rule = m_test->numberFormatter().ruleFor(
            columnName.toString(), analyte.isValid() ? analyte.toInt() : -1);
        const QString text = rule.format(display);
        bool number = isNumeric(display);
        if (!number && isNumericRule(rule))
            display.toDouble(&number);
        return number ? text : QtCSV::Writer::neutralized(text);
    }
    if (isNumeric(display))
        return display.toString();
    const QString text = display.toString();
    if (!text.isEmpty())
        return QtCSV::Writer::neutralized(text);
    const QVariant checkState = index.data(Qt::CheckStateRole);
    if (checkState.isValid()) {
        switch (Qt::CheckState(checkState.toInt())) {
        case Qt::Checked:
            return QStringLiteral("true");
        case Qt::PartiallyChecked:
            return QStringLiteral("partial");
        case Qt::Unchecked:
            return QString();
        }
    }
    if (!index.data(Qt::DecorationRole).value<QIcon>().isNull())
        return QStringLiteral("true");
    return QString();
}

void CTestCsvReportWriter::addTitle(QtCSV::StringData& data, const QString& title)
{
    data.addRow(QtCSV::Writer::neutralized(title));
}

bool CTestCsvReportWriter::writeData(QIODevice* device, const QtCSV::StringData& data) const
{
    if (!device)
        return false;
    const bool comma = m_separator == QLatin1Char(',');
    return QtCSV::Writer::write(*device, data, QString(m_separator), QStringLiteral("\""), {}, {},
        QStringConverter::Utf8, comma ? QtCSV::Writer::Quoting::All : QtCSV::Writer::Quoting::WhenNeeded);
}
