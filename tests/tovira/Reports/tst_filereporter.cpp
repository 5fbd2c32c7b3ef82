/*
 * Checks what FileReporter gives for a test document: the list of test facts, the signatures, the
 * analyte table, the lookup of a column by title and the item made for one value. The document
 * checks take a document from build(), change it through its setters, ask a reporter for a model
 * and compare that model by row and column. Two helpers turn a model's row headers or one of its
 * columns into strings, so that a whole list is compared at once. The column lookup and the value
 * item are static functions and need no document.
 */
#include "../common/TestDocumentFixture.h"
#include "CUserConfigurationFile.h"
#include "CustomDataRole.h"
#include "FileReporter.h"
#include "QAuditTrail.h"

#include <QAbstractItemModelTester>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>

using namespace TestDocumentFixture;

class tst_FileReporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void testInfo();
    void analysisSettings_data();
    void analysisSettings();
    void signatures_data();
    void signatures();
    void analytesFilter_data();
    void analytesFilter();
    void columnIndex_data();
    void columnIndex();
    void valueItem();
};

namespace {

// Row titles come from the vertical header, which suits the test facts. The signatures keep their
// titles in cells of column 0 and are read with values() instead.
QStringList labels(QAbstractItemModel* model)
{
    QStringList result;
    for (int r = 0; r < model->rowCount(); ++r)
        result.append(model->headerData(r, Qt::Vertical).toString());
    return result;
}

// A cell without data gives an empty string and is not dropped, so a position in the list is still
// the row in the model.
QStringList values(QAbstractItemModel* model, int column = 0)
{
    QStringList result;
    for (int r = 0; r < model->rowCount(); ++r)
        result.append(model->index(r, column).data().toString());
    return result;
}

} // namespace

void tst_FileReporter::initTestCase()
{
    startUp();
    // testInfo() expects this same string in the "Printed By SW Version:" row, so the two have to
    // change together.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.2"));
}

void tst_FileReporter::testInfo()
{
    const auto test = build();
    test->setSourceFileName(QStringLiteral("run-17.ozr"));
    test->setExecutedBy(QStringLiteral("J. Doe"));
    const QDateTime executed(QDate(2024, 3, 5), QTime(14, 30, 5));
    test->setExecutedOn(executed);
    test->setInstrumentSerialNumber(QStringLiteral("SN-0042"));
    test->setInstrumentVersion(QStringLiteral("4.1"));
    test->setAnalysisVersion(QStringLiteral("2.0"));

    FileReporter reporter(test);
    std::unique_ptr<QAbstractItemModel> model(reporter.testInfoModel());
    // A broken model contract is reported through Qt Test and fails the running test. The tester
    // is declared after the pointer that owns the model, so it is destroyed before the model is.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(labels(model.get()),
        QStringList({ "File Name:", "Source File Name:", "Executed By:", "Executed On:", "Instrument:",
            "File Last Modified:", "File Last Modified By:", "Instrument SW Version:", "Analysis SW Version:",
            "Printed By SW Version:", "LLoQ Recovery Range", "LLoQ CV Limit", "LoD Coefficient",
            "MDD Coefficient" }));
    // The indexes below follow the order of the labels above, so a row added in the middle shifts
    // all that come after it. Row 5, "File Last Modified:", is not compared.
    const QStringList texts = values(model.get());
    QCOMPARE(texts.at(0), QStringLiteral("Untitled Test Results"));
    QCOMPARE(texts.at(1), QStringLiteral("run-17.ozr"));
    QCOMPARE(texts.at(2), QStringLiteral("J. Doe"));
    QCOMPARE(texts.at(3), executed.toString(Qt::TextDate));
    QCOMPARE(texts.at(4), QStringLiteral("SN-0042"));
    QCOMPARE(texts.at(6), test->auditTrail()->lastModifiedBy());
    QCOMPARE(texts.at(7), QStringLiteral("4.1"));
    QCOMPARE(texts.at(8), QStringLiteral("2.0"));
    QCOMPARE(texts.at(9), QStringLiteral("1.2.2"));
    QCOMPARE(texts.mid(10), QStringList({ "[80% 120%]", "20%", "2.5", "2.5" }));

    // Once the test has a file, its local path.
    test->setUrl(QUrl::fromLocalFile(QStringLiteral("/data/runs/run 17.tovira")));
    // The same reporter is asked again after the URL has changed, so it has to read the document
    // at each call and not keep the first name. The space in the file name has to come out as a
    // space, not percent-encoded.
    std::unique_ptr<QAbstractItemModel> saved(reporter.testInfoModel());
    QCOMPARE(saved->index(0, 0).data().toString(), QStringLiteral("/data/runs/run 17.tovira"));
}

void tst_FileReporter::analysisSettings_data()
{
    QTest::addColumn<int>("bias");
    QTest::addColumn<int>("cvLimit");
    QTest::addColumn<double>("lod");
    QTest::addColumn<double>("mdd");
    QTest::addColumn<QStringList>("expected");
    // The bias is the distance to either side of 100%, so 0 leaves a range of one point.
    // Coefficients are shown with one decimal, and the tie 2.25 goes up to 2.3.
    QTest::newRow("no bias") << 0 << 15 << 3.0 << 2.25 << QStringList { "[100% 100%]", "15%", "3.0", "2.3" };
    // 100 - 35 = 65 and 100 + 35 = 135 give the range; 10.0 keeps its decimal although it is
    // whole.
    QTest::newRow("wide") << 35 << 30 << 2.5 << 10.0 << QStringList { "[65% 135%]", "30%", "2.5", "10.0" };
}

void tst_FileReporter::analysisSettings()
{
    QFETCH(int, bias);
    QFETCH(int, cvLimit);
    QFETCH(double, lod);
    QFETCH(double, mdd);
    QFETCH(QStringList, expected);
    const auto test = build();
    test->userConfiguration()->setAnalysisParameters(bias, cvLimit, lod, mdd);
    FileReporter reporter(test);
    std::unique_ptr<QAbstractItemModel> model(reporter.testInfoModel());
    QCOMPARE(values(model.get()).mid(10), expected);
}

void tst_FileReporter::signatures_data()
{
    QTest::addColumn<QList<bool>>("signedEntries");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("none signed") << QList<bool> { false, false } << QStringList();
    // Numbers count the signed entries only: the third entry becomes "Signature 2", and the
    // unsigned one between leaves no gap.
    QTest::newRow("first and third signed") << QList<bool> { true, false,
        true } << QStringList { "Signature 1", "Signature 1 Time:", "Signature 2", "Signature 2 Time:" };
}

void tst_FileReporter::signatures()
{
    QFETCH(QList<bool>, signedEntries);
    // This local list hides the helper labels() for the rest of the function.
    QFETCH(QStringList, labels);
    const auto test = build();
    QStringList descriptions;
    QList<QDateTime> times;
    for (int i = 0; i < signedEntries.size(); ++i) {
        AuditTrailEntry entry;
        entry.setSigned(signedEntries.at(i));
        entry.setDescription(QStringLiteral("Entry %1").arg(i));
        // The fixed offset of 3600 seconds keeps these times independent of the machine's time
        // zone. Each entry has its own day, so a time shown beside the wrong description is
        // noticed.
        entry.setTime(QDateTime(QDate(2024, 1, 1 + i), QTime(9, 0), Qt::OffsetFromUTC, 3600));
        test->addAuditTrailEntry(entry);
        if (signedEntries.at(i)) {
            descriptions.append(entry.description());
            times.append(entry.time());
        }
    }
    FileReporter reporter(test);
    std::unique_ptr<QAbstractItemModel> model(reporter.signaturesModel());
    QCOMPARE(model->columnCount(), 2);
    // The whole column is compared, so this also requires that the document from build() brings no
    // signed entries of its own.
    QCOMPARE(values(model.get(), 0), labels);
    for (int i = 0; i < descriptions.size(); ++i) {
        // Each signature takes two rows, the description and then the time. For i = 1 these are
        // rows 2 and 3, which hold "Entry 2" and 3 January when the first and third entries are
        // signed.
        QCOMPARE(model->index(2 * i, 1).data().toString(), descriptions.at(i));
        QCOMPARE(model->index(2 * i + 1, 1).data().toString(), times.at(i).toString(Qt::TextDate));
    }
}

void tst_FileReporter::analytesFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("no filter: every analyte") << "" << QStringList { "IL-6 (h)", tnfName() };
    // Read as a regular expression, the parentheses would form a group and the pattern would no
    // longer match this very name, so the filter has to be taken literally.
    QTest::newRow("name with pattern characters") << "IL-6 (h)" << QStringList { "IL-6 (h)" };
    QTest::newRow("other letter case") << "il-6 (h)" << QStringList();
    // The filter has to equal the whole name; a matching beginning is not enough.
    QTest::newRow("part of a name") << "IL-6" << QStringList();
    QTest::newRow("pattern that would match anything") << ".*" << QStringList();
}

void tst_FileReporter::analytesFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    const auto test = build();
    // The new name carries the parentheses that the filter rows rely on; without the rename their
    // expected names would not exist.
    QVERIFY(test->analytes()->rename(il6, QStringLiteral("IL-6 (h)")));
    FileReporter reporter(test);
    std::unique_ptr<QAbstractItemModel> model(reporter.analytesModel(filter));
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles.append(model->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles, QStringList({ "Original Name", "Current Name", "ID", "Units", "Precision" }));
    // Column 1 is "Current Name", so the filter is judged by the names after the rename.
    QCOMPARE(values(model.get(), 1), names);
}

void tst_FileReporter::columnIndex_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("expected");
    QTest::newRow("found") << QStringList { "Plate", "Result", "Recovery" } << "Recovery" << 2;
    QTest::newRow("twice: the first") << QStringList { "Exclude", "Plate", "Exclude" } << "Exclude" << 0;
    QTest::newRow("other case") << QStringList { "Plate", "Result" } << "result" << -1;
    QTest::newRow("no columns") << QStringList() << "Plate" << -1;
}

void tst_FileReporter::columnIndex()
{
    QFETCH(QStringList, headers);
    QFETCH(QString, title);
    QFETCH(int, expected);
    // The model has headers but no rows, so the lookup has to work from the header titles alone.
    QStandardItemModel model(0, int(headers.size()));
    model.setHorizontalHeaderLabels(headers);
    QCOMPARE(FileReporter::columnIndex(title, &model), expected);
    // A null model has to give -1 too, even for a title that the real model has.
    QCOMPARE(FileReporter::columnIndex(title, nullptr), -1);
}

void tst_FileReporter::valueItem()
{
    // The item is never put into a model, which would take ownership, so the test has to delete
    // it.
    std::unique_ptr<QStandardItem> item(FileReporter::createValueItem(1.5, QStringLiteral("LLoQ"), tnf));
    QCOMPARE(item->data(Qt::DisplayRole), QVariant(1.5));
    QCOMPARE(item->data(ColumnNameRole), QVariant(QStringLiteral("LLoQ")));
    QCOMPARE(item->data(AnalyteIdRole), QVariant(tnf));
}

QTEST_MAIN(tst_FileReporter)
#include "tst_filereporter.moc"
