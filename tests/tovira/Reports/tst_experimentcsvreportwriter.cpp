// The text report of an experiment read back with Python's csv module: the order of its blocks for
// each form and experiment type, the separators and quoting, neutralised text fields and the
// signatures of a secure policy. A report written at once after a change of fit names the fit the
// results table on show names.

#include "../common/ExportPolicy.h"
#include "../common/PotencyFixture.h"
#include "../common/ResultsFixture.h"
#include "AuditTrailEntry.h"
#include "CPlates.h"
#include "Commands.h"
#include "ExperimentCsvReportWriter.h"
#include "FitFailureChecks.h"
#include "IndependentReaders.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

const QStringList statisticBlocks { "Expected", "Result", "Avg. Result", "Messages", "Response",
    "Avg. Response", "Recovery", "Avg. Recovery", "Result CV", "Response CV", "Result SD", "Response SD" };
const QStringList unknownBlocks { "Result", "Avg. Result", "Messages", "Response", "Avg. Response",
    "Result CV", "Response CV", "Result SD", "Response SD" };

// The columns of the results table on show, in model order.
QStringList singleColumns()
{
    return { "Plate", "Group", "Location", "Well ID", "Analyte", "Expected", "Unk. Dilution", "Sample ID",
        "Standard", "Fit", "Result", "Message", "Result SD", "Result CV", "Response", "Response CV",
        "Response SD", "Recovery", "n", "Exclude", "Exclude Reason" };
}

QStringList multiColumns()
{
    return { "Plate", "Group", "Location", "Well ID", "Sample ID", "Standard", il6Name(), tnfName(),
        "Exclude" };
}

QStringList potencyColumns(bool single)
{
    return single ? QStringList { "Curve", "Parallelism", "Relative Potency", "CI Low", "CI High" }
                  : QStringList { "Curve", il6Name(), tnfName() };
}

// Rows of one field are the titles of the blocks.
QStringList titles(const QList<QStringList>& rows)
{
    QStringList result;
    for (const QStringList& row : rows) {
        if (row.size() == 1 && !row.first().isEmpty())
            result.append(row.first());
    }
    return result;
}

int rowOf(const QList<QStringList>& rows, const QStringList& row, int from = 0)
{
    for (int r = from; r < rows.size(); ++r) {
        if (rows.at(r) == row)
            return r;
    }
    return -1;
}

// The fits named in the table under a block's title, by analyte: its header two rows below the
// title, its rows up to the next blank row.
Fits fitsOfBlock(const QList<QStringList>& rows, const QString& title)
{
    Fits fits;
    const int header = rowOf(rows, { title }) + 2;
    if (header < 2 || header >= rows.size())
        return fits;
    const int analyte = int(rows.at(header).indexOf(QStringLiteral("Analyte")));
    const int fit = int(rows.at(header).indexOf(QStringLiteral("Fit")));
    if (analyte < 0 || fit < 0)
        return fits;
    for (int r = header + 1; r < rows.size() && !rows.at(r).isEmpty(); ++r)
        fits[rows.at(r).value(analyte)].insert(rows.at(r).value(fit));
    return fits;
}

} // namespace

class tst_ExperimentCsvReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blocks_data();
    void blocks();
    void fieldsAndQuoting_data();
    void fieldsAndQuoting();
    void signatures_data();
    void signatures();
    void failingDevice();
    void fitsAsShown_data();
    void fitsAsShown();

private:
    // The report written to a file and read back by the csv module.
    QList<QStringList> written(const QSharedPointer<CTest>& test, int experimentId, bool single,
        QChar separator, const QStringList& columns, QByteArray* bytes = nullptr);

    QString m_python;
    QTemporaryDir m_dir;
};

void tst_ExperimentCsvReportWriter::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("csv"), QStringLiteral("json") });
    if (m_python.isEmpty())
        QSKIP("python3 is not installed: the text reports are not read back");
}

QList<QStringList> tst_ExperimentCsvReportWriter::written(const QSharedPointer<CTest>& test, int experimentId,
    bool single, QChar separator, const QStringList& columns, QByteArray* bytes)
{
    ExperimentCsvReportWriter writer(experimentId, test, single, separator);
    writer.setColumns(columns);
    writer.setSortColumn(columns.value(experimentId == potencyExperiment ? 0 : 3));
    writer.setSortOrder(Qt::AscendingOrder);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("report.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writer.write(&file))
        return {};
    file.close();
    if (bytes) {
        file.open(QIODevice::ReadOnly);
        *bytes = file.readAll();
    }
    return IndependentReaders::csv(m_python, path, separator);
}

void tst_ExperimentCsvReportWriter::blocks_data()
{
    QTest::addColumn<int>("experimentId");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("withoutUnknowns");
    QTest::addColumn<QStringList>("expected");
    const QStringList head { "Analytes", "Curves" };
    QTest::newRow("quantitative, one analyte per row")
        << experiment << true << false
        << head + QStringList { "Summary", "Standards", "Controls", "Unknowns" };
    QTest::newRow("quantitative without unknowns: no Unknowns block at all")
        << experiment << true << true << head + QStringList { "Summary", "Standards", "Controls" };
    QTest::newRow("quantitative, analytes side by side")
        << experiment << false << false
        << head + QStringList { "Summary", "Standards" } + statisticBlocks + QStringList { "Controls" }
            + statisticBlocks + QStringList { "Unknowns" } + unknownBlocks + QStringList { "Excluded Wells" };
    QTest::newRow("relative potency, one analyte per row") << potencyExperiment << true << false << head;
    QTest::newRow("relative potency, analytes side by side")
        << potencyExperiment << false << false
        << head + QStringList { "Parallelism", "Relative Potency", "CI Low", "CI High", "Excluded Wells" };
}

void tst_ExperimentCsvReportWriter::blocks()
{
    QFETCH(int, experimentId);
    QFETCH(bool, single);
    QFETCH(bool, withoutUnknowns);
    QFETCH(QStringList, expected);
    const auto test = buildWithPotency();
    if (withoutUnknowns)
        test->experiments()->removeSampleGroup(experiment, 0, unknown96());
    const bool potency = experimentId == potencyExperiment;
    const QStringList columns
        = potency ? potencyColumns(single) : (single ? singleColumns() : multiColumns());
    const QList<QStringList> rows = written(test, experimentId, single, QLatin1Char(','), columns);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(titles(rows), expected);

    // The information first: nineteen labelled rows and a blank row.
    QCOMPARE(rows.at(0), QStringList({ "File Name:", "Untitled Test Results" }));
    QCOMPARE(rows.at(18).first(), QStringLiteral("Messages:"));
    QVERIFY(rows.at(19).isEmpty());
    QCOMPARE(rows.at(rowOf(rows, { "Curves" }) + 2).first(), QStringLiteral("Group"));

    if (potency) {
        const int control = rowOf(rows, { "Control Curve:", reference() });
        QVERIFY(control > 0);
        QVERIFY(rows.at(control + 1).isEmpty());
        if (single) {
            // The potency table closes the report.
            QCOMPARE(rows.at(control + 2),
                QStringList({ "Curve", "Analyte", "Parallelism", "Relative Potency", "CI Low", "CI High" }));
            QCOMPARE(rows.size(), control + 3 + 6);
            QVERIFY(!rows.last().isEmpty());
        } else {
            // Each figure's title stands right above its table; "Excluded Wells" follows "CI High" directly.
            const int ciHigh = rowOf(rows, { "CI High" });
            QCOMPARE(rows.at(ciHigh + 1), QStringList({ "Curve", il6Name(), tnfName() }));
            QCOMPARE(rows.at(ciHigh + 5), QStringList({ "Excluded Wells" }));
        }
        return;
    }
    // The summary: one "Result" row per replicate set of both analytes, by well id.
    const int summary = rowOf(rows, { "Summary" });
    QCOMPARE(rows.at(summary + 1),
        QStringList({ "Plate", "Group", "Well ID", "Sample ID", il6Name(), tnfName() }));
    const int sets = withoutUnknowns ? 10 : 14;
    QVERIFY(rows.at(summary + 2 + sets).isEmpty());
    // Results of the standards: the average columns split off.
    const int standards = rowOf(rows, { "Standards" });
    QVERIFY(rows.at(standards + 1).isEmpty());
    if (single) {
        QCOMPARE(
            rows.at(standards + 2).mid(9, 4), QStringList({ "Fit", "Avg. Result", "Result", "Message" }));
        // Two analytes, eight sets of two wells each.
        QVERIFY(rows.at(standards + 3 + 48).isEmpty());
    } else {
        QCOMPARE(rows.at(standards + 2), QStringList({ "Expected" }));
        QCOMPARE(rows.at(standards + 3),
            QStringList(
                { "Plate", "Group", "Location", "Well ID", "Sample ID", "Standard", il6Name(), tnfName() }));
    }
}

void tst_ExperimentCsvReportWriter::fieldsAndQuoting_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::newRow("comma") << QChar(u',');
    QTest::newRow("semicolon") << QChar(u';');
    QTest::newRow("tab") << QChar(u'\t');
}

void tst_ExperimentCsvReportWriter::fieldsAndQuoting()
{
    QFETCH(QChar, separator);
    const auto test = build();
    test->plates()->setSampleId(plate96, CWellLocation(0, 4), QStringLiteral("=1+1"));
    test->experiments()->setDescription(experiment, QStringLiteral("two lines;\n\"quoted\""));
    QByteArray bytes;
    const QList<QStringList> rows = written(test, experiment, true, separator, singleColumns(), &bytes);
    QVERIFY(!rows.isEmpty());

    // The legend holds semicolons and the description a line break and quotes: each stays one field.
    QCOMPARE(rows.at(18).size(), 2);
    QVERIFY(rows.at(18).at(1).startsWith(QStringLiteral("ND = Response is below limit of detection (LoD);")));
    QCOMPARE(rows.at(15), QStringList({ "Experiment Description:", "two lines;\n\"quoted\"" }));
    // A sample id that a spreadsheet would take for a formula is neutralised; numbers keep their
    // display format (Expected with two places, Recovery as a percentage).
    QVERIFY(
        !bytes.contains("\"=1+1\"") && !bytes.contains(QByteArray(1, char(separator.unicode())) + "=1+1"));
    const int standards = rowOf(rows, { "Standards" });
    const QStringList header = rows.at(standards + 2);
    const int sampleId = int(header.indexOf(QStringLiteral("Sample ID")));
    const int expected = int(header.indexOf(QStringLiteral("Expected")));
    const int recovery = int(header.indexOf(QStringLiteral("Recovery")));
    QCOMPARE(rows.at(standards + 3).at(expected), QStringLiteral("3000.00"));
    QCOMPARE(rows.at(standards + 4).at(recovery), QStringLiteral("100.0%"));
    const int unknowns = rowOf(rows, { "Unknowns" });
    QCOMPARE(rows.at(unknowns + 3).at(sampleId), QStringLiteral("'=1+1"));
    // UTF-8 without a byte-order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // With a comma every field is quoted; with another separator only those that need it.
    const QByteArray firstLine = bytes.left(bytes.indexOf('\n'));
    if (separator == QLatin1Char(','))
        QCOMPARE(firstLine.trimmed(), QByteArray("\"File Name:\",\"Untitled Test Results\""));
    else
        QCOMPARE(firstLine.trimmed(),
            QByteArray("File Name:") + char(separator.unicode()) + "Untitled Test Results");
}

void tst_ExperimentCsvReportWriter::signatures_data()
{
    QTest::addColumn<bool>("secure");
    QTest::newRow("secure policy") << true;
    QTest::newRow("no security") << false;
}

void tst_ExperimentCsvReportWriter::signatures()
{
    QFETCH(bool, secure);
    auto policy = QSharedPointer<ExportPolicy>::create();
    policy->setSecure(secure);
    const auto test = build(policy);
    AuditTrailEntry entry;
    entry.setSigned(true);
    entry.setDescription(QStringLiteral("@approved"));
    entry.setTime(QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::OffsetFromUTC, 3600));
    test->addAuditTrailEntry(entry);
    const QList<QStringList> rows = written(test, experiment, false, QLatin1Char(','), multiColumns());
    QVERIFY(rows.size() > 4);
    if (!secure) {
        // The excluded wells and their blank row close the report.
        QCOMPARE(rows.at(rows.size() - 3), QStringList({ "Excluded Wells" }));
        QVERIFY(rows.last().isEmpty());
        return;
    }
    QVERIFY(rows.at(rows.size() - 3).isEmpty());
    QCOMPARE(rows.at(rows.size() - 2), QStringList({ "Signature 1", "'@approved" }));
    QCOMPARE(rows.last(), QStringList({ "Signature 1 Time:", entry.time().toString(Qt::TextDate) }));
}

void tst_ExperimentCsvReportWriter::failingDevice()
{
    ExperimentCsvReportWriter writer(experiment, build(), true, QLatin1Char(','));
    writer.setColumns(singleColumns());
    QBuffer closed;
    QVERIFY(!writer.write(&closed));
}

void tst_ExperimentCsvReportWriter::fitsAsShown_data()
{
    QTest::addColumn<bool>("fitted");
    QTest::newRow("fitted curve") << true;
    QTest::newRow("curve without expected concentrations") << false;
}

// The IL-6 curve is set to 5PL as the curve editor sets it, with a results table on show, and undone;
// after each step a text report names in its curves and in each group's results what the table names.
void tst_ExperimentCsvReportWriter::fitsAsShown()
{
    QFETCH(bool, fitted);
    const auto test = build();
    if (!fitted)
        FitFailureChecks::removeStandardConcentrations(*test);
    QCOMPARE(test->plates()->standardCurve(standard96(), CCurveFit::FivePL, il6).hasFit(), fitted);
    SingleAnalyteExperimentResultsModel shown(experiment, test);
    const auto checkReport = [&](const Fits& expected) {
        QCOMPARE(fitsByAnalyte(shown), expected);
        const QList<QStringList> rows = written(test, experiment, true, QLatin1Char('\t'), singleColumns());
        QVERIFY(!rows.isEmpty());
        for (const QString& block : QStringList { "Curves", "Standards", "Controls", "Unknowns" })
            QCOMPARE(fitsOfBlock(rows, block), expected);
    };
    checkReport({ { il6Name(), { "4PL" } }, { tnfName(), { "4PL" } } });
    if (QTest::currentTestFailed())
        return;

    const CExperimentData* record = test->experiments()->byId(experiment);
    QVERIFY(
        test->executeCommand(Commands::replaceStandardCurve(experiment, test->experiments(), 0, standard96(),
            { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FourPL } }, record->curveColor(0), true)));
    checkReport({ { il6Name(), { "5PL" } }, { tnfName(), { "4PL" } } });
    if (QTest::currentTestFailed())
        return;

    test->undoStack()->undo();
    checkReport({ { il6Name(), { "4PL" } }, { tnfName(), { "4PL" } } });
}

QTEST_MAIN(tst_ExperimentCsvReportWriter)
#include "tst_experimentcsvreportwriter.moc"
