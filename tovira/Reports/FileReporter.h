#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class CTest;
class QAbstractItemModel;
class QStandardItem;

// The report models of one open test: the test information, the e-signatures of its audit trail
// and the analyte table, built anew from the test's current state on every call. Every model
// returned is new, has no parent and belongs to the caller; a returned proxy owns its source.
class FileReporter
{
public:
    explicit FileReporter(QSharedPointer<CTest> test);
    virtual ~FileReporter();

    // Fourteen rows of one column, labelled by the vertical header.
    virtual QAbstractItemModel* testInfoModel();
    // Two rows per signed audit-trail entry: its description and its time.
    virtual QAbstractItemModel* signaturesModel();
    // The analyte table; with a filter, only the row whose current name is exactly the filter.
    virtual QAbstractItemModel* analytesModel(const QString& analyteFilter);

    // The ids of the analytes of the names, in the test's order of analytes.
    QList<int> analyteIds(const QStringList& names) const;

    // The first column whose horizontal header text is the title (case-sensitive); -1 when none.
    static int columnIndex(const QString& title, QAbstractItemModel* model);
    // A report cell holding a value under its column name and analyte, for the display rules.
    static QStandardItem* createValueItem(
        const QVariant& value, const QVariant& columnName, const QVariant& analyteId);

protected:
    QSharedPointer<CTest> m_test;
};
