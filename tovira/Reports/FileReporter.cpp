/*
 * Supplies the report parts that depend on the test alone: its information, signatures and
 * analytes, along with helpers for finding columns and making cells. Each model is built anew from
 * the shared test and handed to the caller without a parent. ExperimentReporter extends the
 * information table with its own rows and uses columnIndex to turn the titles of a request into
 * model columns.
 */
#include "FileReporter.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "CustomDataRole.h"
#include "QAuditTrail.h"
#include "RenameAnalytesTableModel.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

FileReporter::FileReporter(QSharedPointer<CTest> test)
    : m_test(std::move(test))
{
}

FileReporter::~FileReporter() = default;

QAbstractItemModel* FileReporter::testInfoModel()
{
    const QSharedPointer<CUserConfigurationFile> user = m_test->userConfiguration();
    const QAuditTrail* trail = m_test->auditTrail();
    const int bias = user->defaultLLoQRecoveryBias();
    // A local file is shown as a plain path and other locations as a URL. A test without a URL
    // gets the placeholder name below.
    QString fileName = m_test->url().toString(QUrl::PreferLocalFile);
    if (fileName.isEmpty())
        fileName = QStringLiteral("Untitled Test Results");

    // The limits are derived from one bias around 100: a bias of 20 prints as "[80% 120%]".
    const QList<QPair<QString, QString>> rows {
        { QStringLiteral("File Name:"), fileName },
        { QStringLiteral("Source File Name:"), m_test->sourceFileName() },
        { QStringLiteral("Executed By:"), m_test->executedBy() },
        { QStringLiteral("Executed On:"), m_test->executedOn().toString(Qt::TextDate) },
        { QStringLiteral("Instrument:"), m_test->instrumentSerialNumber() },
        { QStringLiteral("File Last Modified:"), trail->lastModified().toString(Qt::TextDate) },
        { QStringLiteral("File Last Modified By:"), trail->lastModifiedBy() },
        { QStringLiteral("Instrument SW Version:"), m_test->instrumentVersion() },
        { QStringLiteral("Analysis SW Version:"), m_test->analysisVersion() },
        { QStringLiteral("Printed By SW Version:"), QCoreApplication::applicationVersion() },
        { QStringLiteral("LLoQ Recovery Range"),
            QStringLiteral("[%1% %2%]").arg(100 - bias).arg(100 + bias) },
        { QStringLiteral("LLoQ CV Limit"), QStringLiteral("%1%").arg(user->defaultLLoQCVLimit()) },
        { QStringLiteral("LoD Coefficient"), QString::number(user->loDCoeff(), 'f', 1) },
        { QStringLiteral("MDD Coefficient"), QString::number(user->mddCoeff(), 'f', 1) },
    };

    // Derived classes may append rows by treating the result as a QStandardItemModel, as
    // ExperimentReporter does, so this type must stay. Titles are kept in the vertical header and
    // values in the one column.
    auto* model = new QStandardItemModel(0, 1);
    QStringList labels;
    labels.reserve(rows.size());
    for (const auto& row : rows) {
        labels.append(row.first);
        model->appendRow(new QStandardItem(row.second));
    }
    model->setVerticalHeaderLabels(labels);
    return model;
}

QAbstractItemModel* FileReporter::signaturesModel()
{
    auto* model = new QStandardItemModel(0, 2);
    const QList<AuditTrailEntry> entries = m_test->auditTrail()->entries();
    // Counts signed entries only, so unsigned ones leave no gap in the numbers. An unsigned entry
    // followed by two signed ones gives "Signature 1" and "Signature 2", each with a time row
    // after it.
    int n = 1;
    for (const AuditTrailEntry& entry : entries) {
        if (!entry.isSigned())
            continue;
        const QString label = QStringLiteral("Signature ") + QString::number(n);
        model->appendRow({ new QStandardItem(label), new QStandardItem(entry.description()) });
        model->appendRow({ new QStandardItem(label + QStringLiteral(" Time:")),
            new QStandardItem(entry.time().toString(Qt::TextDate)) });
        ++n;
    }
    return model;
}

QAbstractItemModel* FileReporter::analytesModel(const QString& analyteFilter)
{
    // The table itself is returned when there is nothing to filter, and a proxy otherwise, so
    // callers should rely on the QAbstractItemModel interface alone. In the second case the table
    // is a child of the proxy and is freed with it.
    if (analyteFilter.isEmpty())
        return new RenameAnalytesTableModel(m_test);
    auto* proxy = new QSortFilterProxyModel;
    proxy->setSourceModel(new RenameAnalytesTableModel(m_test, proxy));
    proxy->setFilterKeyColumn(1);
    // The whole name, literally: analyte names may hold characters that patterns treat as operators.
    proxy->setFilterRegularExpression(
        QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(analyteFilter))));
    return proxy;
}

// The ids come in the order of the test, not of the names. Unknown names are skipped and a
// repeated name adds no second id.
QList<int> FileReporter::analyteIds(const QStringList& names) const
{
    QList<int> ids;
    const CAnalytes* analytes = m_test->analytes();
    const QList<int> all = analytes->ids();
    for (int id : all) {
        if (names.contains(analytes->byId(id)->name()))
            ids.append(id);
    }
    return ids;
}

// Compares the displayed header text exactly, including case, and returns the first match. A null
// model or an unmatched title gives -1, which callers must handle before they use it as a column.
int FileReporter::columnIndex(const QString& title, QAbstractItemModel* model)
{
    if (!model)
        return -1;
    const int columns = model->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            return column;
    }
    return -1;
}

// Keeps the value as a variant, so a number stays a number, and stores the column name and analyte
// id in roles of their own beside it.
QStandardItem* FileReporter::createValueItem(
    const QVariant& value, const QVariant& columnName, const QVariant& analyteId)
{
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setData(columnName, ColumnNameRole);
    item->setData(analyteId, AnalyteIdRole);
    return item;
}
