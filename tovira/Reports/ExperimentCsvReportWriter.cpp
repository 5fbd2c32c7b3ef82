/*
 * Builds the text report of one experiment as a sequence of titled tables: test information,
 * analytes, curves, then results whose layout depends on the experiment type and on whether the
 * report is for a single analyte. The reporter supplies a new model for each table, and its rows
 * are copied into one StringData. Progress advances between blocks, and a stop ends the group
 * loops early. The device is written only after every block has been gathered and the stop has
 * been checked, so the order of the calls in write is the order of the report.
 */
#include "ExperimentCsvReportWriter.h"

#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CTest.h"
#include "CsvStringData.h"
#include "CsvWriter.h"
#include "CurvePotencyFigures.h"
#include "ExperimentReporter.h"
#include "ReportTableOptions.h"
#include "SecurityPolicy.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <memory>

ExperimentCsvReportWriter::ExperimentCsvReportWriter(
    int experimentId, QSharedPointer<CTest> test, bool singleAnalyte, const QChar& separator)
    : CTestCsvReportWriter(test, singleAnalyte, separator)
    , m_experimentId(experimentId)
    , m_reporter(QSharedPointer<ExperimentReporter>::create(experimentId, test))
{
    // The base class and the reporter were given copies of the pointer, so test is still valid
    // here.
    if (const CExperimentData* experiment = test->experiments()->byId(experimentId))
        m_experimentType = experiment->type();
}

ExperimentCsvReportWriter::~ExperimentCsvReportWriter() = default;

// Returns a new object on each call, so a group type, row filter or row switch set for one table
// does not carry over to another.
ReportTableOptions ExperimentCsvReportWriter::layoutOptions() const
{
    ReportTableOptions options;
    options.setColumns(m_columns);
    options.setSortColumn(m_sortColumn);
    options.setSortOrder(Qt::SortOrder(m_sortOrder));
    return options;
}

// Takes ownership of the model and deletes it once its rows are copied. Pass only a model that
// nothing else owns.
void ExperimentCsvReportWriter::writeTable(QtCSV::StringData& data, QAbstractItemModel* model)
{
    const std::unique_ptr<QAbstractItemModel> table(model);
    writeModel(data, table.get(), Qt::Horizontal, true);
}

bool ExperimentCsvReportWriter::write(QIODevice* device)
{
    // The curves, then each block of results: the summary and the three group types of a
    // quantitative experiment, the potency tables of a relative-potency one.
    const bool quantitative = m_experimentType == CExperimentData::Quantitative;
    m_progress.start(quantitative ? 5 : 2);
    QtCSV::StringData data;
    const std::unique_ptr<QAbstractItemModel> info(m_reporter->testInfoModel());
    writeModel(data, info.get(), Qt::Vertical, true);
    data.addEmptyRow();

    addTitle(data, QStringLiteral("Analytes"));
    data.addEmptyRow();
    writeTable(data, m_reporter->analytesModel(QString()));
    data.addEmptyRow();

    addTitle(data, QStringLiteral("Curves"));
    data.addEmptyRow();
    writeTable(data, m_reporter->curveSummaryModel(-1, QString(), true));
    data.addEmptyRow();
    m_progress.advance();

    if (m_singleAnalyte)
        writeSingleAnalyteResults(data);
    else
        writeMultiAnalyteResults(data);
    // Quantitative results count their own steps, one in writeSummary and one for each of the
    // three group types, which with the curves makes five. Other types count all their results as
    // the second of two steps.
    if (!quantitative)
        m_progress.advance();
    // The result methods may have returned early, so the rows can be incomplete here. Leaving
    // before writeData keeps a partial report off the device.
    if (m_progress.isStopped())
        return false;

    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    if (policy && policy->isSecure()) {
        data.addEmptyRow();
        const std::unique_ptr<QAbstractItemModel> signatures(m_reporter->signaturesModel());
        for (int r = 0; r < signatures->rowCount(); ++r) {
            QStringList fields;
            // Signature rows are copied without a header and do not pass through cellText, so each
            // field is neutralized here.
            for (int c = 0; c < signatures->columnCount(); ++c)
                fields.append(QtCSV::Writer::neutralized(signatures->index(r, c).data().toString()));
            data.addRow(fields);
        }
    }
    return writeData(device, data);
}

// Uses options of its own instead of layoutOptions, so the chosen columns and sorting do not
// affect this table. With two analytes it asks for six columns: the four fixed ones and one for
// each analyte.
void ExperimentCsvReportWriter::writeSummary(QtCSV::StringData& data)
{
    addTitle(data, QStringLiteral("Summary"));
    ReportTableOptions options;
    options.setColumns(QStringList { QStringLiteral("Plate"), QStringLiteral("Group"),
                           QStringLiteral("Well ID"), QStringLiteral("Sample ID") }
        + m_test->analytes()->names());
    options.setSortColumn(QStringLiteral("Well ID"));
    writeTable(data, m_reporter->resultSummaryModel(options));
    data.addEmptyRow();
    m_progress.advance();
}

void ExperimentCsvReportWriter::writeControlCurve(QtCSV::StringData& data)
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_experimentId);
    // The first curve names the standard for the whole experiment. Without an experiment or curves
    // the row is still written, with an empty name.
    const QString name = experiment && !experiment->curves().isEmpty()
        ? experiment->curves().first().standardName()
        : QString();
    data.addRow(QStringList { QStringLiteral("Control Curve:"), QtCSV::Writer::neutralized(name) });
    data.addEmptyRow();
}

void ExperimentCsvReportWriter::writeSingleAnalyteResults(QtCSV::StringData& data)
{
    if (m_experimentType == CExperimentData::Quantitative) {
        writeSummary(data);
        const QStringList titles { QStringLiteral("Standards"), QStringLiteral("Controls"),
            QStringLiteral("Unknowns") };
        ReportTableOptions options = layoutOptions();
        // The index is both the group type given to the options and the position of its title, so
        // the titles must stay in the order of the group type values.
        for (int groupType = 0; groupType < int(titles.size()); ++groupType) {
            options.setGroupType(groupType);
            std::unique_ptr<QStandardItemModel> table(
                m_reporter->singleAnalyteResultsModel(options, true, false));
            if (table->rowCount() > 0) {
                addTitle(data, titles.at(groupType));
                data.addEmptyRow();
                // release hands the model to writeTable, which deletes it. A model without rows
                // stays in the unique_ptr and is deleted there, with no title written.
                writeTable(data, table.release());
                data.addEmptyRow();
            }
            // Counted for an empty group too, so that the steps still add up to the number given
            // to start.
            if (!m_progress.advance())
                return;
        }
    } else if (m_experimentType == CExperimentData::RelativePotency) {
        writeControlCurve(data);
        writeTable(data, m_reporter->singleAnalytePotencyModel(layoutOptions()));
    }
}

void ExperimentCsvReportWriter::writeMultiAnalyteResults(QtCSV::StringData& data)
{
    if (m_experimentType == CExperimentData::Quantitative) {
        writeSummary(data);
        const QStringList titles { QStringLiteral("Standards"), QStringLiteral("Controls"),
            QStringLiteral("Unknowns") };
        for (int groupType = 0; groupType < int(titles.size()); ++groupType) {
            writeMultiAnalyteGroup(data, groupType, titles.at(groupType));
            if (!m_progress.advance())
                return;
        }
    } else if (m_experimentType == CExperimentData::RelativePotency) {
        writeControlCurve(data);
        const QStringList statistics = CurvePotencyFigures::names();
        for (int i = 0; i < statistics.size(); ++i) {
            if (i > 0)
                data.addEmptyRow();
            // Starts from fresh options for each statistic, so that the row filter is the only
            // difference between the tables.
            ReportTableOptions options = layoutOptions();
            options.setRowFilter(statistics.at(i));
            addTitle(data, statistics.at(i));
            writeTable(data, m_reporter->multiAnalytePotencyModel(options));
        }
    }
    // Reached for every experiment type, unless a stop has left the loop above.
    addTitle(data, QStringLiteral("Excluded Wells"));
    writeTable(data, m_reporter->excludedWellsModel());
    data.addEmptyRow();
}

void ExperimentCsvReportWriter::writeMultiAnalyteGroup(
    QtCSV::StringData& data, int groupType, const QString& title)
{
    ReportTableOptions options = layoutOptions();
    options.setGroupType(groupType);
    options.setRowFilter(QStringLiteral("Result"));
    // This model serves twice: its row count decides whether the group appears at all, and it is
    // later written as the Result block, which saves building that table again.
    std::unique_ptr<QStandardItemModel> results(m_reporter->multiAnalyteResultsModel(options, false));
    if (results->rowCount() == 0)
        return;
    addTitle(data, title);
    data.addEmptyRow();

    const QString label = m_test->responseLabel();
    const bool unknowns = groupType == CGroupData::Unknown;
    struct Block
    {
        QString title;
        QString statistic;
        int groupRows; // 1 on, 0 off, -1 as the block before left it
        int wells;
        bool flags;
        bool forUnknowns;
    };
    const QString avg = QStringLiteral("Avg. ");
    // The order matters, because -1 keeps the switches of the last block written. The CV and SD
    // blocks therefore show group rows without wells, as left by the average block before them.
    // Moving a block with wells in front of them would change their rows.
    const QList<Block> blocks {
        { QStringLiteral("Expected"), QStringLiteral("Expected"), 1, 0, false, false },
        { QStringLiteral("Result"), QStringLiteral("Result"), 1, 1, false, true },
        { avg + QStringLiteral("Result"), QStringLiteral("Result"), 1, 0, false, true },
        { QStringLiteral("Messages"), QStringLiteral("Result"), 0, 1, true, true },
        { label, label, 0, 1, false, true },
        { avg + label, label, 1, 0, false, true },
        { QStringLiteral("Recovery"), QStringLiteral("Recovery"), 0, 1, false, false },
        { avg + QStringLiteral("Recovery"), QStringLiteral("Recovery"), 1, 0, false, false },
        { QStringLiteral("Result CV"), QStringLiteral("Result CV"), -1, -1, false, true },
        { label + QStringLiteral(" CV"), label + QStringLiteral(" CV"), -1, -1, false, true },
        { QStringLiteral("Result SD"), QStringLiteral("Result SD"), -1, -1, false, true },
        { label + QStringLiteral(" SD"), label + QStringLiteral(" SD"), -1, -1, false, true },
    };
    for (const Block& block : blocks) {
        // Skipped before the options are touched. For unknowns the last block to set the switches
        // is the average response, for the other groups it is the average recovery. Both set group
        // rows on and wells off, so the CV and SD blocks come out alike.
        if (unknowns && !block.forUnknowns)
            continue;
        if (block.groupRows >= 0)
            options.setIncludeGroupRows(block.groupRows == 1);
        if (block.wells >= 0)
            options.setIncludeReplicates(block.wells == 1);
        addTitle(data, block.title);
        // Picks the plain Result block: the average has wells off and Messages has flags on.
        // release leaves the pointer empty, so only one block may take this branch; a second would
        // get a title but no table.
        if (block.statistic == QLatin1String("Result") && !block.flags && block.wells == 1) {
            writeTable(data, results.release());
        } else {
            options.setRowFilter(block.statistic);
            writeTable(data, m_reporter->multiAnalyteResultsModel(options, block.flags));
        }
        data.addEmptyRow();
    }
}
