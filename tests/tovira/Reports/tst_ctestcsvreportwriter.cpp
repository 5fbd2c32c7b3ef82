/*
 * Checks how report tables become CSV, from the text of a single cell up to the bytes of a whole
 * file. A small writer subclass turns a list of titled models into rows and passes them to the
 * base class for output. The cell and row tests look at the text before separators and quoting are
 * applied, while the file test checks the raw start of the output and then has Python's csv module
 * parse it. The setup slot runs first and provides the document fixture and the Python path that
 * the file test depends on.
 */
#include "../common/TestDocumentFixture.h"
#include "CTestCsvReportWriter.h"
#include "CsvStringData.h"
#include "IndependentReaders.h"
#include "ReportCellItem.h"

#include <QBuffer>
#include <QLocale>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace TestDocumentFixture;

namespace {

// Writes a title row and a model per block, with a blank row after each.
class BlocksWriter : public CTestCsvReportWriter
{
public:
    // The model is a borrowed pointer, so it must stay alive until write has returned.
    struct Block
    {
        QString title;
        QAbstractItemModel* model;
        Qt::Orientation orientation;
    };

    using CTestCsvReportWriter::CTestCsvReportWriter;

    bool write(QIODevice* device) override
    {
        QtCSV::StringData data;
        // as_const keeps the loop from detaching the list, which a range-for over a non-const Qt
        // container may do.
        for (const Block& block : std::as_const(blocks)) {
            addTitle(data, block.title);
            writeModel(data, block.model, block.orientation, true);
            data.addEmptyRow();
        }
        // All rows are collected before the device is touched, and a device failure reaches the
        // caller through this result.
        return writeData(device, data);
    }

    // Filled by the test before write is called; the blocks come out in list order.
    QList<Block> blocks;
};

} // namespace

class tst_CTestCsvReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellText_data();
    void cellText();
    void writeModelRows();
    void separatorByLocale_data();
    void separatorByLocale();
    void fileReadBack_data();
    void fileReadBack();
    void failingDevice();

private:
    // Empty when no usable Python was found, which makes fileReadBack skip its last comparison.
    QString m_python;
    QTemporaryDir m_dir;
};

void tst_CTestCsvReportWriter::initTestCase()
{
    startUp();
    m_python = IndependentReaders::python({ QStringLiteral("csv") });
}

void tst_CTestCsvReportWriter::cellText_data()
{
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<int>("analyte");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // This row and the next use the same value and column, so the different precision comes from
    // the analyte alone.
    QTest::newRow("decimal rule") << QVariant(12.3456) << "Result" << -2 << -1 << false << "12.35";
    QTest::newRow("analyte precision") << QVariant(12.3456) << "Result" << tnf << -1 << false << "12.3";
    // A fraction is shown as a percentage with one decimal: 0.95 becomes 95.0%.
    QTest::newRow("percentage as the screen shows it")
        << QVariant(0.95) << "Recovery" << -2 << -1 << false << "95.0%";
    QTest::newRow("negative figure left alone") << QVariant(-1.5) << "Slope" << -2 << -1 << false << "-1.50";
    // Text that reads as a number is formatted as one, so its minus sign gets no apostrophe.
    // Compare "-x" below, which is not a number and becomes "'-x".
    QTest::newRow("negative figure in text left alone")
        << QVariant("-5") << "Result" << -2 << -1 << false << "-5.00";
    QTest::newRow("NaN") << QVariant(nan) << "Result" << -2 << -1 << false << "NaN";
    QTest::newRow("N/A") << QVariant("N/A") << "LLoQ" << -2 << -1 << false << "N/A";
    // A spreadsheet would evaluate text that starts like a formula; the leading apostrophe keeps
    // it as text.
    QTest::newRow("formula in a text column")
        << QVariant("=1+1") << "Sample ID" << -2 << -1 << false << "'=1+1";
    QTest::newRow("formula in a plain cell")
        << QVariant("@SUM(A1)") << "" << -2 << -1 << false << "'@SUM(A1)";
    QTest::newRow("text under a decimal rule") << QVariant("-x") << "Result" << -2 << -1 << false << "'-x";
    // A numeric value keeps its minus sign unprefixed even without a column name.
    QTest::newRow("plain number") << QVariant(-3) << "" << -2 << -1 << false << "-3";
    // From here on the cells have no display text, so the check state or the icon decides what is
    // written.
    QTest::newRow("checked") << QVariant() << "" << -2 << int(Qt::Checked) << false << "true";
    QTest::newRow("partially checked")
        << QVariant() << "" << -2 << int(Qt::PartiallyChecked) << false << "partial";
    // Gives the same empty text as a cell with nothing in it, so the file cannot tell the two
    // apart.
    QTest::newRow("unchecked") << QVariant() << "" << -2 << int(Qt::Unchecked) << false << "";
    QTest::newRow("icon only") << QVariant() << "" << -2 << -1 << true << "true";
    QTest::newRow("nothing") << QVariant() << "" << -2 << -1 << false << "";
}

void tst_CTestCsvReportWriter::cellText()
{
    QFETCH(QVariant, display);
    QFETCH(QString, columnName);
    QFETCH(int, analyte);
    QFETCH(int, checkState);
    QFETCH(bool, icon);
    QFETCH(QString, expected);

    QStandardItemModel model(1, 1);
    // The model takes ownership of the item.
    model.setItem(0, 0, reportCellItem(display, columnName, analyte, checkState, icon));
    const auto test = build();
    const BlocksWriter writer(test, true, QLatin1Char(','));
    QCOMPARE(writer.cellText(model.index(0, 0)), expected);
}

void tst_CTestCsvReportWriter::writeModelRows()
{
    const auto test = build();
    BlocksWriter writer(test, false, QLatin1Char(';'));

    // Rows are gathered without a device, so the expected fields carry no quotes or separators.
    QtCSV::StringData data;
    // A table with columns but no rows still gets its header row, and header labels are
    // neutralised like cells: "=Group" becomes "'=Group".
    QStandardItemModel noRows(0, 2);
    noRows.setHorizontalHeaderLabels({ QStringLiteral("Plate"), QStringLiteral("=Group") });
    writer.writeModel(data, &noRows, Qt::Horizontal, true);
    // A model with neither rows nor columns adds no fields, at most one empty row.
    QStandardItemModel noColumns;
    writer.writeModel(data, &noColumns, Qt::Horizontal, true);
    // In vertical orientation each label shares a row with its value, giving two fields per row
    // here.
    QStandardItemModel info(2, 1);
    info.setVerticalHeaderLabels({ QStringLiteral("File Name:"), QStringLiteral("+Label") });
    info.setItem(0, 0, new QStandardItem(QStringLiteral("run.tovira")));
    info.setItem(1, 0, new QStandardItem(QStringLiteral("x")));
    writer.writeModel(data, &info, Qt::Vertical, true);

    const QList<QStringList> expected { { "Plate", "'=Group" }, {}, { "File Name:", "run.tovira" },
        { "'+Label", "x" } };
    QCOMPARE(data.rows(), expected);
}

void tst_CTestCsvReportWriter::separatorByLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");
    // German and French numbers use a decimal comma, which would clash with a comma as separator;
    // the last two locales use a decimal point.
    QTest::newRow("German") << "de_DE" << QChar(u';');
    QTest::newRow("French") << "fr_FR" << QChar(u';');
    QTest::newRow("US English") << "en_US" << QChar(u',');
    QTest::newRow("C") << "C" << QChar(u',');
}

void tst_CTestCsvReportWriter::separatorByLocale()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);
    QCOMPARE(CTestCsvReportWriter::csvSeparator(QLocale(locale)), separator);
}

void tst_CTestCsvReportWriter::fileReadBack_data()
{
    QTest::addColumn<QChar>("separator");
    // The title of the first block stands alone on the first line, which ends in CR LF.
    QTest::addColumn<QByteArray>("firstLine");
    // With ',' every field is quoted; with other separators only the fields that need it.
    QTest::newRow("comma") << QChar(u',') << QByteArray("\"Info\"\r\n");
    QTest::newRow("semicolon") << QChar(u';') << QByteArray("Info\r\n");
    QTest::newRow("tab") << QChar(u'\t') << QByteArray("Info\r\n");
}

void tst_CTestCsvReportWriter::fileReadBack()
{
    QFETCH(QChar, separator);
    QFETCH(QByteArray, firstLine);
    const auto test = build();
    BlocksWriter writer(test, false, separator);

    // The semicolons inside the legend must not split it into several fields when the separator is
    // a semicolon too.
    const QString legend = QStringLiteral(
        "ND = Response is below limit of detection (LoD);     EXT = Using extrapolated values;");
    QStandardItemModel info(3, 1);
    info.setVerticalHeaderLabels(
        { QStringLiteral("Messages:"), QStringLiteral("Description:"), QStringLiteral("Sample:") });
    info.setItem(0, 0, new QStandardItem(legend));
    // One field with a line break, a comma, quotes and a tab, so that it needs quoting under each
    // of the tested separators.
    info.setItem(1, 0, new QStandardItem(QStringLiteral("first line\nsecond, \"quoted\"\tline")));
    info.setItem(2, 0, reportCellItem(QStringLiteral("=1+1"), QStringLiteral("Sample ID")));
    QStandardItemModel table(1, 3);
    table.setHorizontalHeaderLabels(
        { QStringLiteral("Sample ID"), QStringLiteral("Result"), QStringLiteral("µg") });
    // A sum written as text is not a number, so it gets the apostrophe, unlike the negative
    // recovery two cells on, which comes out as -12.5%.
    table.setItem(0, 0, new QStandardItem(QStringLiteral("-2+3")));
    table.setItem(0, 1, reportCellItem(1234.5678, QStringLiteral("Result")));
    table.setItem(0, 2, reportCellItem(-0.125, QStringLiteral("Recovery")));
    writer.blocks = { { QStringLiteral("Info"), &info, Qt::Vertical },
        { QStringLiteral("Table"), &table, Qt::Horizontal } };

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(writer.write(&buffer));
    const QByteArray bytes = buffer.data();
    QVERIFY(bytes.startsWith(firstLine)); // UTF-8 without a byte-order mark
    const QString path = m_dir.filePath(QStringLiteral("blocks.csv"));
    QFile file(path);
    // Opened without the Text flag so that the line endings reach the file unchanged; opening also
    // truncates the file of the previous row.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Flushes the data to disk before Python opens the file.
    file.close();

    // The empty lists are the blank rows after each block, including the one that ends the file.
    const QList<QStringList> expected { { "Info" }, { "Messages:", legend },
        { "Description:", "first line\nsecond, \"quoted\"\tline" }, { "Sample:", "'=1+1" }, {}, { "Table" },
        { "Sample ID", "Result", "µg" }, { "'-2+3", "1234.57", "-12.5%" }, {} };
    // Placed after the byte check, so the start of the output is still tested without Python.
    if (m_python.isEmpty())
        QSKIP("python3 is not installed: the file is not read back by Python's csv module");
    QCOMPARE(IndependentReaders::csv(m_python, path, separator), expected);
}

void tst_CTestCsvReportWriter::failingDevice()
{
    const auto test = build();
    BlocksWriter writer(test, true, QLatin1Char(','));
    QStandardItemModel model(1, 1);
    writer.blocks = { { QStringLiteral("T"), &model, Qt::Horizontal } };
    // Never opened, so it cannot be written to; write must report this by returning false, as it
    // must for a null device.
    QBuffer closed;
    QVERIFY(!writer.write(&closed));
    QVERIFY(!writer.write(nullptr));
}

QTEST_MAIN(tst_CTestCsvReportWriter)
#include "tst_ctestcsvreportwriter.moc"
