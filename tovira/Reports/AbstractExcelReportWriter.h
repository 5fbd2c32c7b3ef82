#pragma once

#include "ReportProgress.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class CTest;
class QAbstractItemModel;
class QModelIndex;
class XlFormat;
class XlWorkbook;
class XlWorksheet;

// Base of the Excel report writers: copies item models into sheets cell by cell under the test's
// display rules, makes the bold header format and legal, unique sheet names, and keeps the
// message of the last save. A writer is made for one export, written once and deleted.
class AbstractExcelReportWriter : public QObject
{
    Q_OBJECT

public:
    // Longest sheet name a workbook accepts.
    static constexpr int maxSheetNameLength = 31;

    explicit AbstractExcelReportWriter(QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~AbstractExcelReportWriter() override;

    // Writes the workbook to the file's local path; true when it was saved. columns, sortColumn
    // and order come from the column layout of the table on show.
    virtual bool write(
        const QUrl& file, const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
        = 0;

    // The library's message after the last save, also after a success.
    QString lastError() const { return m_lastError; }
    // The steps of a write, for a caller that shows them; a stopped write saves nothing.
    ReportProgress& progress() { return m_progress; }

    // A legal sheet name made from a text: "/", "\", "*", "'", "?", "[", "]" and ":" become blanks,
    // the text is cut to 31 characters without splitting a character, and an empty name becomes
    // "Sheet".
    static QString sheetName(const QString& text);

    XlFormat* createHeaderFormat(XlWorkbook* book);
    // Appends a sheet named sheetName(text), made unique in the book with " (2)", " (3)", ...
    XlWorksheet* addSheet(XlWorkbook* book, const QString& text);
    // Copies the top-level rows of a model with its horizontal or vertical header; returns the
    // first row after it. A null sheet (one the book refused) is left alone.
    int writeModel(QAbstractItemModel* model, XlWorkbook* book, XlWorksheet* sheet, int firstRow,
        XlFormat* headerFormat, Qt::Orientation headers);
    void writeCell(const QModelIndex& index, XlWorkbook* book, XlWorksheet* sheet, int row, int column);

protected:
    // The course of every write: a new workbook and its header format, the sheets filled by fill,
    // the save, the library's message kept.
    bool writeWorkbook(const QUrl& file, const std::function<void(XlWorkbook*, XlFormat*)>& fill);

    QSharedPointer<CTest> m_test;
    QString m_lastError;
    ReportProgress m_progress;
};
