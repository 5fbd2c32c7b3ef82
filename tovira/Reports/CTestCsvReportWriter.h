#pragma once

#include "ReportProgress.h"

#include <QChar>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <Qt>

class CTest;
class QAbstractItemModel;
class QIODevice;
class QLocale;
class QModelIndex;

namespace QtCSV {
class StringData;
}

// Base of the text reports (CSV and tab-separated text): the settings of one report and the
// copying of item models into rows of text fields. Cells are written as ReportCellText gives them;
// text fields that a spreadsheet would read as a formula get an apostrophe in front.
class CTestCsvReportWriter
{
public:
    CTestCsvReportWriter(QSharedPointer<CTest> test, bool singleAnalyte, const QChar& separator);
    virtual ~CTestCsvReportWriter();

    // Builds the whole report and writes it to the device, which the caller has opened for
    // writing; false when the device does not take every byte.
    virtual bool write(QIODevice* device) = 0;

    void setColumns(const QStringList& columns) { m_columns = columns; }
    void setSortColumn(const QString& sortColumn) { m_sortColumn = sortColumn; }
    void setSortOrder(Qt::SortOrder order) { m_sortOrder = int(order); }

    // The steps of a write, for a caller that shows them; a stopped write writes nothing.
    ReportProgress& progress() { return m_progress; }

    QChar separator() const { return m_separator; }
    bool isSingleAnalyte() const { return m_singleAnalyte; }

    // Appends the model's top-level rows, with a header row (horizontal) or a label in front of
    // each row (vertical) when headers is set.
    void writeModel(
        QtCSV::StringData& data, QAbstractItemModel* model, Qt::Orientation orientation, bool headers);
    // The field of one cell: its report text, guarded unless it is a figure.
    QString cellText(const QModelIndex& index) const;

    // The separator of CSV files for a locale: ';' where the decimal point is ',', else ','.
    static QChar csvSeparator(const QLocale& locale);

protected:
    // A title row of one text field.
    static void addTitle(QtCSV::StringData& data, const QString& title);
    // Hands the rows to the CSV writer: with ',' every field is quoted; with any other separator
    // only fields that hold the separator, a quote or a line break.
    bool writeData(QIODevice* device, const QtCSV::StringData& data) const;

    QSharedPointer<CTest> m_test;
    QChar m_separator;
    bool m_singleAnalyte;
    QStringList m_columns;
    QString m_sortColumn;
    int m_sortOrder = Qt::AscendingOrder;
    ReportProgress m_progress;
};
