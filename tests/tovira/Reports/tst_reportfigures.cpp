// What the reports say of sets without included wells, of exclusion reasons and of sample ids,
// read back by readers that share nothing with the writers (openpyxl, Python's csv module, poppler's
// pdftotext): a set whose every well is excluded shows the no-value mark where the statistics of no
// wells would give 0, in the workbooks (per-analyte sheets, Summary, statistic sheets), the CSV and
// TXT files and the PDF, with "n" 0; the "Exclude Reason" column carries the reason the test holds
// (empty for a well excluded without one) as the window does; a sample id that reads as a number is
// written as it is, a formula behind an apostrophe.

#include "../common/TestDocumentFixture.h"
#include "CFinalReportWriter.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "ExperimentCsvReportWriter.h"
#include "IndependentReaders.h"
#include "MultiAnalyteExcelReportWriter.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "ReportColumnLayout.h"
#include "SingleAnalyteExcelReportWriter.h"
#include "SingleAnalyteExcludedWellsModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TestDocumentFixture;
using IndependentReaders::Workbook;

namespace {

const QString excludedSet = QStringLiteral("C1 C2"); // both wells excluded for IL-6, without a reason
const QString partlyExcludedSet = QStringLiteral("D1 D2"); // D1 excluded for IL-6, without a reason
const QString reasonWell = QStringLiteral("B3"); // a control well excluded with a reason
const QString reason = QStringLiteral("pipetting error");
const QString numberId = QStringLiteral("-5");
const QString formulaId = QStringLiteral("=HYPERLINK(\"http://example.org\",\"x\")");
// The replicate number of row C of "Standard 1", the well id the Summary lists.
constexpr int excludedWellId = 3;

// Row C of the standards excluded by the outlier toggle's command, one control well with a reason
// through the excluded-wells page's command, and two unknown sets with the sample ids above.
QSharedPointer<CTest> document()
{
    auto test = build();
    CPlates* plates = test->plates();
    const bool toggled = test->executeCommand(Commands::selectOutliers(plate96,
        { { CWellLocation(QStringLiteral("C1")), true }, { CWellLocation(QStringLiteral("C2")), true } },
        plates, il6));
    const bool partly = test->executeCommand(
        Commands::selectOutliers(plate96, { { CWellLocation(QStringLiteral("D1")), true } }, plates, il6));
    const bool excluded = test->executeCommand(
        Commands::selectOutliers(plate96, { { CWellLocation(reasonWell), true } }, plates, il6));
    const bool explained = test->executeCommand(
        Commands::setOutlierReason(plate96, CWellLocation(reasonWell), reason, plates, il6));
    plates->setSampleId(plate96, CWellLocation(QStringLiteral("A5")), numberId);
    plates->setSampleId(plate96, CWellLocation(QStringLiteral("B5")), formulaId);
    return toggled && partly && excluded && explained ? test : QSharedPointer<CTest>();
}

// Every column of the results table, as an export of all columns reports them.
template <typename Model> QStringList allColumns(const QSharedPointer<CTest>& test)
{
    Model model(experiment, test);
    QHeaderView header(Qt::Horizontal);
    header.setModel(&model);
    return ReportColumnLayout(&header).columnTitles(false);
}

// The figures of a set that a summary row shows, by report column title.
QStringList setFigures(const QString& label)
{
    return { QStringLiteral("Avg. Result"), QStringLiteral("Result SD"), QStringLiteral("Result CV"),
        QStringLiteral("Avg. ") + label, label + QStringLiteral(" CV"), label + QStringLiteral(" SD"),
        QStringLiteral("Avg. Recovery") };
}

// A table of text rows (a sheet or a text file): the header row nearest above a row, and a cell by
// its column title.
class Rows
{
public:
    explicit Rows(QList<QStringList> rows)
        : m_rows(std::move(rows))
    {
    }
    int size() const { return int(m_rows.size()); }
    QStringList row(int r) const { return m_rows.value(r); }
    // The rows from `from` on whose field `column` (a title of the header above) holds the text.
    QList<int> find(const QString& column, const QString& text, int from = 0) const
    {
        QList<int> found;
        for (int r = from; r < size(); ++r) {
            const int c = columnOf(r, column);
            if (c >= 0 && m_rows.at(r).value(c) == text)
                found.append(r);
        }
        return found;
    }
    // The rows of find() whose field `other` holds `otherText` as well.
    QList<int> find(const QString& column, const QString& text, const QString& other,
        const QString& otherText, int from = 0) const
    {
        QList<int> found;
        for (int r : find(column, text, from)) {
            if (at(r, other) == otherText)
                found.append(r);
        }
        return found;
    }
    QString at(int r, const QString& column) const { return m_rows.at(r).value(columnOf(r, column)); }
    // The first row holding the title alone, at or after `from`; -1 when none.
    int title(const QString& text, int from = 0) const
    {
        for (int r = from; r < size(); ++r) {
            if (m_rows.at(r).size() >= 1 && m_rows.at(r).first() == text
                && std::all_of(m_rows.at(r).cbegin() + 1, m_rows.at(r).cend(),
                    [](const QString& f) { return f.isEmpty(); }))
                return r;
        }
        return -1;
    }
    // The column of a title in the header above the row: the nearest row that holds "Plate" first.
    int columnOf(int r, const QString& title) const
    {
        for (int h = r - 1; h >= 0; --h) {
            if (m_rows.at(h).value(0) == QLatin1String("Plate")
                || m_rows.at(h).value(0) == QLatin1String("Analyte"))
                return int(m_rows.at(h).indexOf(title));
        }
        return -1;
    }

private:
    QList<QStringList> m_rows;
};

// True when no field under "Exclude Reason" names a well: the column holds the reasons the test
// holds, and the wells excluded without one have none.
bool noLocationInReasonColumn(const Rows& rows)
{
    static const QRegularExpression well(QStringLiteral("\\b[A-P]\\d{1,2}\\b"));
    for (int r = 0; r < rows.size(); ++r) {
        const int c = rows.columnOf(r, QStringLiteral("Exclude Reason"));
        if (c >= 0 && well.match(rows.row(r).value(c)).hasMatch()) {
            qWarning().noquote() << "row" << r << rows.row(r).join(QLatin1Char('|'));
            return false;
        }
    }
    return true;
}

Rows sheetRows(const Workbook& book, const QString& sheet)
{
    QList<QStringList> rows;
    for (int r = 0; r < 400; ++r)
        rows.append(book.rowTexts(sheet, r));
    return Rows(rows);
}

} // namespace

class tst_ReportFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reasonsInTheWindow();
    void singleAnalyteWorkbook();
    void multiAnalyteWorkbook();
    void textReports_data();
    void textReports();
    void pdfReport();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QString m_python;
    QSharedPointer<CTest> m_test;
};

void tst_ReportFigures::initTestCase()
{
    startUp();
    QVERIFY(m_dir.isValid());
    m_test = document();
    QVERIFY(m_test);
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty() || IndependentReaders::pdftotext().isEmpty())
        QSKIP("python3-openpyxl or poppler-utils is missing (scripts/bootstrap): the reports are not read "
              "back");
}

// The reasons the reports must carry, as the window shows them: the results tree's reason column
// and the excluded-wells table.
void tst_ReportFigures::reasonsInTheWindow()
{
    const QMap<QString, QString> expected { { QStringLiteral("C1"), QString() },
        { QStringLiteral("C2"), QString() }, { QStringLiteral("D1"), QString() }, { reasonWell, reason } };
    using Tree = SingleAnalyteExperimentResultsModel;
    Tree tree(experiment, m_test);
    QMap<QString, QString> inTree;
    for (int row = 0; row < tree.rowCount(); ++row) {
        const QModelIndex summary = tree.index(row, 0);
        if (summary.data(AnalyteNameRole).toString() != il6Name())
            continue;
        // A set's row carries no reason of its own.
        QCOMPARE(summary.siblingAtColumn(Tree::ExcludeReasonColumn).data().toString(), QString());
        for (int child = 0; child < tree.rowCount(summary); ++child) {
            const QModelIndex well = tree.index(child, 0, summary);
            if (well.siblingAtColumn(Tree::ExcludeColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                inTree.insert(well.siblingAtColumn(Tree::LocationColumn).data().toString(),
                    well.siblingAtColumn(Tree::ExcludeReasonColumn).data().toString());
        }
    }
    QCOMPARE(inTree, expected);

    SingleAnalyteExcludedWellsModel page(m_test);
    QMap<QString, QString> onPage;
    for (int row = 0; row < page.rowCount(); ++row) {
        if (page.index(row, 0).data(AnalyteNameRole).toString() == il6Name())
            onPage.insert(page.index(row, 1).data().toString(),
                page.index(row, SingleAnalyteExcludedWellsModel::reasonColumn).data().toString());
    }
    QCOMPARE(onPage, expected);
}

void tst_ReportFigures::singleAnalyteWorkbook()
{
    SingleAnalyteExcelReportWriter writer(experiment, m_test);
    writer.setAnalytes({ il6Name(), tnfName() });
    const QString file = path(QStringLiteral("single.xlsx"));
    QVERIFY(writer.write(QUrl::fromLocalFile(file), allColumns<SingleAnalyteExperimentResultsModel>(m_test),
        QStringLiteral("Well ID"), Qt::AscendingOrder));
    const Workbook book(IndependentReaders::xlsx(m_python, file));
    QVERIFY(book.isValid());
    const QString label = m_test->responseLabel();

    const Rows il6Sheet = sheetRows(book, il6Name());
    const QList<int> set = il6Sheet.find(QStringLiteral("Location"), excludedSet);
    QCOMPARE(set.size(), 1);
    for (const QString& figure : setFigures(label))
        QCOMPARE(il6Sheet.at(set.first(), figure), QStringLiteral("-"));
    QCOMPARE(il6Sheet.at(set.first(), QStringLiteral("n")), QStringLiteral("0"));
    QCOMPARE(il6Sheet.at(set.first(), QStringLiteral("Exclude Reason")), QString());
    const QList<int> partlySet = il6Sheet.find(QStringLiteral("Location"), partlyExcludedSet);
    QCOMPARE(partlySet.size(), 1);
    QCOMPARE(il6Sheet.at(partlySet.first(), QStringLiteral("Exclude Reason")), QString());
    QVERIFY(noLocationInReasonColumn(il6Sheet));
    // The wells of the set: excluded without a reason, so the reason is empty, not their location.
    for (const QString& well : excludedSet.split(QLatin1Char(' '))) {
        const QList<int> rows = il6Sheet.find(QStringLiteral("Location"), well);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(il6Sheet.at(rows.first(), QStringLiteral("Exclude")), QStringLiteral("true"));
        QCOMPARE(il6Sheet.at(rows.first(), QStringLiteral("Exclude Reason")), QString());
    }
    const QList<int> explained = il6Sheet.find(QStringLiteral("Location"), reasonWell);
    QCOMPARE(explained.size(), 1);
    QCOMPARE(il6Sheet.at(explained.first(), QStringLiteral("Exclude Reason")), reason);

    // TNF-a keeps its figures for the same set.
    const Rows tnfSheet = sheetRows(book, tnfName());
    const QList<int> tnfSet = tnfSheet.find(QStringLiteral("Location"), excludedSet);
    QCOMPARE(tnfSet.size(), 1);
    bool isNumber = false;
    tnfSheet.at(tnfSet.first(), QStringLiteral("Avg. ") + label).toDouble(&isNumber);
    QVERIFY(isNumber);
    QCOMPARE(tnfSheet.at(tnfSet.first(), QStringLiteral("n")), QStringLiteral("2"));

    // The Summary: the set's IL-6 result is the mark, its TNF-a result a number.
    const Rows summary = sheetRows(book, QStringLiteral("Summary"));
    QList<int> summaryRows;
    for (int r : summary.find(QStringLiteral("Group"), standard96())) {
        if (summary.at(r, QStringLiteral("Well ID")) == QString::number(excludedWellId))
            summaryRows.append(r);
    }
    QCOMPARE(summaryRows.size(), 1);
    QCOMPARE(summary.at(summaryRows.first(), il6Name()), QStringLiteral("-"));
    summary.at(summaryRows.first(), tnfName()).toDouble(&isNumber);
    QVERIFY(isNumber);
}

void tst_ReportFigures::multiAnalyteWorkbook()
{
    MultiAnalyteExcelReportWriter writer(experiment, m_test);
    const QString file = path(QStringLiteral("multi.xlsx"));
    QVERIFY(writer.write(QUrl::fromLocalFile(file), allColumns<MultiAnalyteExperimentResultsModel>(m_test),
        QStringLiteral("Well ID"), Qt::AscendingOrder));
    const Workbook book(IndependentReaders::xlsx(m_python, file));
    QVERIFY(book.isValid());
    const QString label = m_test->responseLabel();
    for (const QString& sheet : { QStringLiteral("Avg. Result"), QStringLiteral("Avg. ") + label,
             label + QStringLiteral(" SD"), label + QStringLiteral(" CV"), QStringLiteral("Result CV"),
             QStringLiteral("Result SD"), QStringLiteral("Avg. Recovery") }) {
        const Rows rows = sheetRows(book, sheet);
        const QList<int> set = rows.find(QStringLiteral("Location"), excludedSet);
        QVERIFY2(set.size() == 1, qPrintable(sheet));
        QVERIFY2(rows.at(set.first(), il6Name()) == QLatin1String("-"), qPrintable(sheet));
        bool isNumber = false;
        rows.at(set.first(), tnfName()).toDouble(&isNumber);
        QVERIFY2(isNumber, qPrintable(sheet));
    }
    // Its excluded wells, each with the reason it holds.
    const Rows excluded = sheetRows(book, QStringLiteral("Excluded Wells"));
    for (const QString& well : excludedSet.split(QLatin1Char(' '))) {
        const QList<int> rows = excluded.find(QStringLiteral("Location"), well);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(excluded.at(rows.first(), QStringLiteral("Exclude Reason")), QString());
    }
    const QList<int> explained = excluded.find(QStringLiteral("Location"), reasonWell);
    QCOMPARE(explained.size(), 1);
    QCOMPARE(excluded.at(explained.first(), QStringLiteral("Exclude Reason")), reason);
}

void tst_ReportFigures::textReports_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("separator");
    QTest::newRow("single-analyte CSV") << true << ",";
    QTest::newRow("single-analyte TXT") << true << "\t";
    QTest::newRow("multi-analyte CSV") << false << ";";
    QTest::newRow("multi-analyte TXT") << false << "\t";
}

void tst_ReportFigures::textReports()
{
    QFETCH(bool, single);
    QFETCH(QString, separator);
    const QChar sep = separator.at(0);
    const QString file = path(QStringLiteral("report-%1-%2.txt").arg(single).arg(sep.unicode()));
    ExperimentCsvReportWriter writer(experiment, m_test, single, sep);
    writer.setColumns(single ? allColumns<SingleAnalyteExperimentResultsModel>(m_test)
                             : allColumns<MultiAnalyteExperimentResultsModel>(m_test));
    writer.setSortColumn(QStringLiteral("Well ID"));
    writer.setSortOrder(Qt::AscendingOrder);
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(writer.write(&out));
    }
    const Rows rows(IndependentReaders::csv(m_python, file, sep));
    QVERIFY(rows.size() > 0);
    const QString label = m_test->responseLabel();

    if (single) {
        const int standards = rows.title(QStringLiteral("Standards"));
        QVERIFY(standards > 0);
        const QString analyte = QStringLiteral("Analyte");
        const QString location = QStringLiteral("Location");
        const QList<int> set = rows.find(location, excludedSet, analyte, il6Name(), standards);
        QCOMPARE(set.size(), 1);
        for (const QString& figure : setFigures(label))
            QCOMPARE(rows.at(set.first(), figure), QStringLiteral("-"));
        QCOMPARE(rows.at(set.first(), QStringLiteral("n")), QStringLiteral("0"));
        QCOMPARE(rows.at(set.first(), QStringLiteral("Exclude Reason")), QString());
        const QList<int> partlySet = rows.find(location, partlyExcludedSet, analyte, il6Name(), standards);
        QCOMPARE(partlySet.size(), 1);
        QCOMPARE(rows.at(partlySet.first(), QStringLiteral("Exclude Reason")), QString());
        QVERIFY(noLocationInReasonColumn(rows));
        const QList<int> other = rows.find(location, excludedSet, analyte, tnfName(), standards);
        QCOMPARE(other.size(), 1);
        QCOMPARE(rows.at(other.first(), QStringLiteral("n")), QStringLiteral("2"));
        for (const QString& well : excludedSet.split(QLatin1Char(' '))) {
            const QList<int> wellRows = rows.find(location, well, analyte, il6Name(), standards);
            QCOMPARE(wellRows.size(), 1);
            QCOMPARE(rows.at(wellRows.first(), QStringLiteral("Exclude")), QStringLiteral("true"));
            QCOMPARE(rows.at(wellRows.first(), QStringLiteral("Exclude Reason")), QString());
        }
        const QList<int> explained = rows.find(location, reasonWell, analyte, il6Name(), standards);
        QCOMPARE(explained.size(), 1);
        QCOMPARE(rows.at(explained.first(), QStringLiteral("Exclude Reason")), reason);
    } else {
        // The summary rows of each statistic block of the standards.
        const int standards = rows.title(QStringLiteral("Standards"));
        QVERIFY(standards > 0);
        for (const QString& block : { QStringLiteral("Avg. Result"), QStringLiteral("Avg. ") + label,
                 QStringLiteral("Avg. Recovery"), QStringLiteral("Result CV"), label + QStringLiteral(" CV"),
                 QStringLiteral("Result SD"), label + QStringLiteral(" SD") }) {
            const int title = rows.title(block, standards);
            QVERIFY2(title > 0, qPrintable(block));
            const QList<int> set = rows.find(QStringLiteral("Location"), excludedSet, title);
            QVERIFY2(!set.isEmpty(), qPrintable(block));
            QVERIFY2(rows.at(set.first(), il6Name()) == QLatin1String("-"), qPrintable(block));
            QVERIFY2(rows.at(set.first(), tnfName()) != QLatin1String("-"), qPrintable(block));
        }
        const int excluded = rows.title(QStringLiteral("Excluded Wells"));
        QVERIFY(excluded > 0);
        const QList<int> explained = rows.find(QStringLiteral("Location"), reasonWell, excluded);
        QCOMPARE(explained.size(), 1);
        QCOMPARE(rows.at(explained.first(), QStringLiteral("Exclude Reason")), reason);
        for (const QString& well : excludedSet.split(QLatin1Char(' '))) {
            const QList<int> wellRows = rows.find(QStringLiteral("Location"), well, excluded);
            QCOMPARE(wellRows.size(), 1);
            QCOMPARE(rows.at(wellRows.first(), QStringLiteral("Exclude Reason")), QString());
        }
    }

    // Sample ids: a number as it is, a formula behind an apostrophe.
    QVERIFY(!rows.find(QStringLiteral("Sample ID"), numberId).isEmpty());
    QVERIFY(rows.find(QStringLiteral("Sample ID"), QStringLiteral("'") + numberId).isEmpty());
    QVERIFY(!rows.find(QStringLiteral("Sample ID"), QStringLiteral("'") + formulaId).isEmpty());
    QVERIFY(rows.find(QStringLiteral("Sample ID"), formulaId).isEmpty());
}

void tst_ReportFigures::pdfReport()
{
    CFinalReportWriter writer(experiment, m_test);
    const QString file = path(QStringLiteral("report.pdf"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(writer.writeReport(out, { il6Name() }, false));
    }
    const QString text = IndependentReaders::pdfText(file);
    QVERIFY(text.contains(QStringLiteral("Standards")));
    // The set's line: its wells, the expected concentration, then no figure but the mark, and n 0.
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("  ") + excludedSet + QStringLiteral("  ")))
            lines.append(line);
    }
    QCOMPARE(lines.size(), 1);
    const QString line = lines.first();
    const QStringList fields = line.mid(line.indexOf(excludedSet) + excludedSet.size())
                                   .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Expected, response, result, its SD and CV, recovery and n (the sample ids are empty).
    QCOMPARE(fields.size(), 7);
    bool isNumber = false;
    fields.first().toDouble(&isNumber);
    QVERIFY2(isNumber, qPrintable(line));
    QCOMPARE(fields.mid(1, 5), QStringList(5, QStringLiteral("-")));
    QCOMPARE(fields.last(), QStringLiteral("0"));
    // The excluded table gives each well the reason it holds: none for the toggled ones.
    QVERIFY(text.contains(QRegularExpression(reasonWell + QStringLiteral("\\s+") + reason)));
    for (const QString& well : { QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("D1") })
        QVERIFY2(text.contains(
                     QRegularExpression(QStringLiteral("Plate 1\\s+") + well + QStringLiteral("\\s*\\n"))),
            qPrintable(well));
}

QTEST_MAIN(tst_ReportFigures)
#include "tst_reportfigures.moc"
