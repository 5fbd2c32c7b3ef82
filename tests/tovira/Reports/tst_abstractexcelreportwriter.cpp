/*
 * Checks how a report writer turns Qt item models into sheets of an .xlsx file: sheet names, cell
 * types and number formats, the layout of a model with its headers, and the error state after a
 * save that fails. A small writer subclass takes a list of blocks, writes them into one workbook
 * and keeps the sheet names and row numbers it got back, which the tests compare. The saved files
 * go to a shared temporary folder and are read back with XlWorkbook and, where Python has
 * openpyxl, a second time with that. The start-up step has to run first, since it prepares the
 * fixture and looks for that Python.
 */
#include "../common/TestDocumentFixture.h"
#include "AbstractExcelReportWriter.h"
#include "CustomDataRole.h"
#include "IndependentReaders.h"
#include "XlFont.h"
#include "XlFormat.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace TestDocumentFixture;

namespace {

// Writes models into sheets.
class ModelsWriter : public AbstractExcelReportWriter
{
public:
    // A block with a sheet text goes to a new sheet; without one, to the sheet before.
    struct Block
    {
        // The first block needs a text: until addSheet has been called there is no sheet before
        // it, and writeModel would be handed a null pointer.
        QString sheet;
        // Not owned. The model has to outlive the call of write(), which reads it through this
        // pointer.
        QAbstractItemModel* model;
        Qt::Orientation headers;
        // Counted from 0. With horizontal headers this row takes the titles and the data starts
        // one below; with vertical headers it is the first data row itself.
        int firstRow;
    };

    using AbstractExcelReportWriter::AbstractExcelReportWriter;

    // The content comes from blocks alone, so the arguments after the file stay unnamed and the
    // tests pass them empty.
    bool write(const QUrl& file, const QStringList&, const QString&, Qt::SortOrder) override
    {
        // Emptied on every call so that one writer can save twice, as failedSave() does, without
        // results of the first run mixed into the second. The blocks themselves are kept.
        returned.clear();
        sheetNames.clear();
        return writeWorkbook(file, [this](XlWorkbook* book, XlFormat* header) {
            XlWorksheet* sheet = nullptr;
            for (const Block& block : std::as_const(blocks)) {
                if (!block.sheet.isEmpty()) {
                    sheet = addSheet(book, block.sheet);
                    // Records the name the sheet really got, which may differ from the block's
                    // text. A sheet that could not be added leaves an empty name, so the list
                    // stays in step with the texts and the comparison fails at the right place.
                    sheetNames.append(sheet ? sheet->name() : QString());
                }
                returned.append(writeModel(block.model, book, sheet, block.firstRow, header, block.headers));
            }
        });
    }

    QList<Block> blocks;
    // One entry per block, as writeModel returned it: the row after the last one the block
    // occupies.
    QList<int> returned;
    QStringList sheetNames;
};

// An icon that is not null, for the decoration role. The pixmap is filled because a new QPixmap
// starts with undefined content.
QIcon flagIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

class tst_AbstractExcelReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheetName_data();
    void sheetName();
    void uniqueSheetNames_data();
    void uniqueSheetNames();
    void writeCell_data();
    void writeCell();
    void writeModel_data();
    void writeModel();
    void failedSave();

private:
    // Empty when no interpreter with openpyxl was found; the tests then leave out the second
    // reading.
    QString m_python;
    QTemporaryDir m_dir;
};

void tst_AbstractExcelReportWriter::initTestCase()
{
    startUp();
    // A failure here stops the whole run, as Qt Test does not go on to the other tests when
    // initTestCase() fails.
    QVERIFY(m_dir.isValid());
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty())
        qWarning("python3 with openpyxl is not installed (Debian python3-openpyxl): workbooks are read back "
                 "by the program's own loader only");
}

void tst_AbstractExcelReportWriter::sheetName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "IL-6"
                           << "IL-6";
    // An illegal character becomes one space and nothing is trimmed, so the asterisk leaves a
    // space at the end. The β is legal and stays.
    QTest::newRow("slash, colon, asterisk") << "IL-1β/IL-1a:x*"
                                            << "IL-1β IL-1a x ";
    QTest::newRow("backslash too") << "a\\b"
                                   << "a b";
    // Six characters in, six out: the apostrophe and bracket before the x give two spaces, the
    // bracket, question mark and apostrophe after it give three.
    QTest::newRow("brackets, question mark, apostrophe") << "'[x]?'"
                                                         << "  x   ";
    // 26 letters and the digits 0 to 4 make up the 31 characters Excel allows in a sheet name.
    QTest::newRow("40 characters cut to 31") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"
                                             << "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
    // A character outside the basic plane takes two UTF-16 units: it is not cut in half.
    QTest::newRow("no half character")
        << QString(30, u'x') + QString::fromUtf8("\xF0\x9F\xA7\xAA") + "y" << QString(30, u'x');
    // Thirty x, an e and a combining acute accent are 32 units. A cut after 31 would keep the e
    // but lose its accent, making another letter of it, so both go and 30 remain.
    QTest::newRow("no accent left without its letter")
        << QString(30, u'x') + QString::fromUtf8("e\xCC\x81") << QString(30, u'x');
    QTest::newRow("empty") << ""
                           << "Sheet";
    // Both slashes turn into spaces. A name of nothing but spaces is treated like an empty one,
    // although spaces around other text are kept.
    QTest::newRow("only illegal characters") << "//"
                                             << "Sheet";
}

void tst_AbstractExcelReportWriter::sheetName()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AbstractExcelReportWriter::sheetName(text), expected);
}

void tst_AbstractExcelReportWriter::uniqueSheetNames_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expected");
    const QString long1 = QStringLiteral("Interleukin-6 receptor subunit alpha (h)");
    const QString long2 = QStringLiteral("Interleukin-6 receptor subunit alpha (m)");
    // Excel does not tell sheet names apart by case, so "summary" clashes with "Summary". It keeps
    // its own spelling and takes the next free number, 3.
    QTest::newRow("analyte named like a fixed sheet") << QStringList { "Summary", "Summary",
        "summary" } << QStringList { "Summary", "Summary (2)", "summary (3)" };
    // The two texts differ only at their 39th character, beyond the cut. The number has to fit
    // into the 31 as well: 27 characters of the text plus the 4 of " (2)".
    QTest::newRow("equal in their first 31 characters") << QStringList { long1, long2,
        long1 } << QStringList { long1.left(31), long1.left(27) + " (2)", long1.left(27) + " (3)" };
    QTest::newRow("alike after replacement")
        << QStringList { "IL-1β/IL-1a", "IL-1β:IL-1a" } << QStringList { "IL-1β IL-1a", "IL-1β IL-1a (2)" };
    // Excel refuses this name for a sheet, so it is numbered even though no other sheet has it.
    QTest::newRow("reserved by Excel") << QStringList { "History" } << QStringList { "History (2)" };
}

void tst_AbstractExcelReportWriter::uniqueSheetNames()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    const auto test = build();
    ModelsWriter writer(test);
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
    // All blocks share one model; only the sheet text differs. Row 0 of a sheet takes the header,
    // so the "x" is expected in row 1.
    for (const QString& text : texts)
        writer.blocks.append({ text, &model, Qt::Horizontal, 0 });
    const QString path = m_dir.filePath(QStringLiteral("names.xlsx"));
    QVERIFY2(
        writer.write(QUrl::fromLocalFile(path), {}, {}, Qt::AscendingOrder), qPrintable(writer.lastError()));
    QCOMPARE(writer.sheetNames, expected);
    XlWorkbook book;
    QVERIFY(book.load(path));
    QCOMPARE(book.sheetCount(), int(expected.size()));
    for (int i = 0; i < book.sheetCount(); ++i)
        QCOMPARE(book.getSheet(i)->readStr(1, 0), QStringLiteral("x"));
    if (!m_python.isEmpty())
        QCOMPARE(IndependentReaders::sheetNames(IndependentReaders::xlsx(m_python, path)), expected);
}

void tst_AbstractExcelReportWriter::writeCell_data()
{
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<QString>("columnName"); // empty: none
    QTest::addColumn<int>("analyte"); // -2: none
    QTest::addColumn<int>("checkState"); // -1: none
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("type"); // openpyxl's: n, s, b, e; "none" for no cell
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("mask");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString generic = QStringLiteral("Generic");

    // The rule's decimals go into the number format only; the stored value is not rounded to
    // 12.35.
    QTest::newRow("decimal rule, full precision") << QVariant(12.3456) << "Result" << -2 << -1 << false
                                                  << generic << "n" << QVariant(12.3456) << "0.00";
    QTest::newRow("N/A stays text") << QVariant("N/A") << "Result" << -2 << -1 << false << generic << "s"
                                    << QVariant("N/A") << "General";
    QTest::newRow("percentage rule") << QVariant(0.95) << "Recovery" << -2 << -1 << false << generic << "n"
                                     << QVariant(0.95) << "0.0%";
    // The same column without an analyte has the mask 0.00, so the single decimal here shows that
    // the analyte's own precision is looked up.
    QTest::newRow("precision of the analyte")
        << QVariant(7.25) << "Result" << tnf << -1 << false << generic << "n" << QVariant(7.25) << "0.0";
    // A number cell cannot hold NaN or an infinity, so both are expected as the error value #NUM!.
    QTest::newRow("NaN") << QVariant(nan) << "Result" << -2 << -1 << false << generic << "e"
                         << QVariant("#NUM!") << "General";
    QTest::newRow("infinity") << QVariant(-inf) << "Recovery" << il6 << -1 << false << generic << "e"
                              << QVariant("#NUM!") << "General";
    // Text that reads as a number is stored as one, so that a spreadsheet can calculate with it.
    QTest::newRow("numeric text without a rule of its own")
        << QVariant("3.5") << "Not A Rule" << -2 << -1 << false << generic << "n" << QVariant(3.5) << "0.00";
    // In a spreadsheet a leading equals sign starts a formula. Type "s" proves that the text was
    // stored as a string and will not be evaluated.
    QTest::newRow("text column with a formula-like text")
        << QVariant("=1+1") << "Sample ID" << -2 << -1 << false << generic << "s" << QVariant("=1+1")
        << "General";
    QTest::newRow("plain cell with a formula-like text")
        << QVariant("=SUM(A1:A9)") << "" << -2 << -1 << false << generic << "s" << QVariant("=SUM(A1:A9)")
        << "General";
    // The rule maps the number 1 to a word, so the cell becomes text. It is the one row that needs
    // another data type than Generic.
    QTest::newRow("enumeration rule") << QVariant(1) << "Scan Mode" << -2 << -1 << false << "RovurIRI"
                                      << "s" << QVariant("Extended") << "General";
    // The three check states differ in kind: checked gives the boolean TRUE, partially checked the
    // text "partial", and unchecked no cell at all.
    QTest::newRow("checked") << QVariant() << "" << -2 << int(Qt::Checked) << false << generic << "b"
                             << QVariant(true) << "General";
    QTest::newRow("partially checked") << QVariant() << "" << -2 << int(Qt::PartiallyChecked) << false
                                       << generic << "s" << QVariant("partial") << "General";
    QTest::newRow("unchecked") << QVariant() << "" << -2 << int(Qt::Unchecked) << false << generic << "none"
                               << QVariant() << "";
    QTest::newRow("icon only") << QVariant() << "" << -2 << -1 << true << generic << "b" << QVariant(true)
                               << "General";
    QTest::newRow("nothing") << QVariant() << "" << -2 << -1 << false << generic << "none" << QVariant()
                             << "";
}

void tst_AbstractExcelReportWriter::writeCell()
{
    QFETCH(QVariant, display);
    QFETCH(QString, columnName);
    QFETCH(int, analyte);
    QFETCH(int, checkState);
    QFETCH(bool, icon);
    QFETCH(QString, dataType);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, mask);

    const auto test = build();
    // A new data type loads its rules afresh, with the precision of "Result" for every analyte.
    if (dataType != test->dataType())
        test->setDataType(dataType);
    auto* item = new QStandardItem;
    // A role is set only when the row gives a value for it, so that the writer meets items where
    // the role is really absent; -2 and -1 stand for that in the integer columns.
    if (display.isValid())
        item->setData(display, Qt::DisplayRole);
    if (!columnName.isEmpty())
        item->setData(columnName, ColumnNameRole);
    if (analyte != -2)
        item->setData(analyte, AnalyteIdRole);
    if (checkState >= 0)
        item->setData(checkState, Qt::CheckStateRole);
    if (icon)
        item->setData(flagIcon(), Qt::DecorationRole);
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, item);
    model.setHorizontalHeaderLabels({ QStringLiteral("Title") });

    ModelsWriter writer(test);
    writer.blocks.append({ QStringLiteral("Cells"), &model, Qt::Horizontal, 0 });
    const QString path = m_dir.filePath(QStringLiteral("cell.xlsx"));
    QVERIFY2(
        writer.write(QUrl::fromLocalFile(path), {}, {}, Qt::AscendingOrder), qPrintable(writer.lastError()));

    // The program's own loader.
    XlWorkbook book;
    QVERIFY(book.load(path));
    const XlWorksheet* sheet = book.getSheet(0);
    const QHash<QString, XlCellType> types { { "n", XlCellType::Number }, { "s", XlCellType::String },
        { "b", XlCellType::Boolean }, { "e", XlCellType::Error }, { "none", XlCellType::Empty } };
    QCOMPARE(sheet->cellType(1, 0), types.value(type));
    // The mask is compared here for numbers only. The "General" expected of the other types is
    // checked further down, with openpyxl.
    if (type == "n") {
        QCOMPARE(sheet->readNum(1, 0), value.toDouble());
        QCOMPARE(book.numFormatMask(sheet->cellFormat(1, 0)->numFormat()), mask);
    }

    if (m_python.isEmpty())
        return;
    const QJsonObject dump = IndependentReaders::xlsx(m_python, path);
    const auto cells = IndependentReaders::cells(dump, QStringLiteral("Cells"));
    QVERIFY(cells.contains({ 0, 0 }));
    QVERIFY(cells.value({ 0, 0 }).value("bold").toBool());
    // The cell must be missing from the file, not merely blank.
    if (type == "none") {
        QVERIFY(!cells.contains({ 1, 0 }));
        return;
    }
    const QJsonObject cell = cells.value({ 1, 0 });
    QCOMPARE(cell.value("t").toString(), type);
    QCOMPARE(cell.value("v").toVariant(), value);
    QCOMPARE(cell.value("fmt").toString(), mask);
    // The bold of the header row must not carry over to the data.
    QVERIFY(!cell.value("bold").toBool());
}

void tst_AbstractExcelReportWriter::writeModel_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("returned");
    // Horizontal headers take a row of their own: 5 + 1 + 3 = 9. Vertical ones stand beside the
    // data: 5 + 3 = 8. Without rows the header line still counts, 2 + 1 = 3, while the vertical
    // case stays at 2.
    QTest::newRow("three rows, horizontal") << 3 << int(Qt::Horizontal) << 5 << 9;
    QTest::newRow("three rows, vertical") << 3 << int(Qt::Vertical) << 5 << 8;
    QTest::newRow("no rows, horizontal") << 0 << int(Qt::Horizontal) << 2 << 3;
    QTest::newRow("no rows, vertical") << 0 << int(Qt::Vertical) << 2 << 2;
}

void tst_AbstractExcelReportWriter::writeModel()
{
    QFETCH(int, rows);
    QFETCH(int, orientation);
    QFETCH(int, firstRow);
    QFETCH(int, returned);

    QStandardItemModel model(rows, 2);
    model.setHorizontalHeaderLabels({ QStringLiteral("Plate"), QStringLiteral("Result") });
    QStringList labels;
    for (int r = 0; r < rows; ++r) {
        labels.append(QStringLiteral("Row %1:").arg(r));
        model.setItem(r, 0, new QStandardItem(QStringLiteral("P%1").arg(r)));
        auto* value = new QStandardItem;
        value->setData(r + 0.5, Qt::DisplayRole);
        value->setData(QStringLiteral("Result"), ColumnNameRole);
        model.setItem(r, 1, value);
        // Child rows of tree models are not written.
        model.item(r, 0)->appendRow(new QStandardItem(QStringLiteral("child")));
    }
    model.setVerticalHeaderLabels(labels);

    const auto test = build();
    ModelsWriter writer(test);
    writer.blocks.append({ QStringLiteral("Table"), &model, Qt::Orientation(orientation), firstRow });
    const QString path = m_dir.filePath(QStringLiteral("model.xlsx"));
    QVERIFY(writer.write(QUrl::fromLocalFile(path), {}, {}, Qt::AscendingOrder));
    QCOMPARE(writer.returned, QList<int> { returned });

    XlWorkbook book;
    QVERIFY(book.load(path));
    const XlWorksheet* sheet = book.getSheet(0);
    const bool horizontal = orientation == Qt::Horizontal;
    // Where the data begins: below the titles in column 0, or right of the row labels in column 1.
    // With firstRow 5 that is row 6 or row 5.
    const int dataRow = horizontal ? firstRow + 1 : firstRow;
    const int dataColumn = horizontal ? 0 : 1;
    if (horizontal) {
        QCOMPARE(sheet->readStr(firstRow, 0), QStringLiteral("Plate"));
        QCOMPARE(sheet->readStr(firstRow, 1), QStringLiteral("Result"));
        QVERIFY(sheet->cellFormat(firstRow, 1)->font()->bold());
    }
    for (int r = 0; r < rows; ++r) {
        if (!horizontal) {
            QCOMPARE(sheet->readStr(dataRow + r, 0), labels.at(r));
            QVERIFY(sheet->cellFormat(dataRow + r, 0)->font()->bold());
        }
        QCOMPARE(sheet->readStr(dataRow + r, dataColumn), QStringLiteral("P%1").arg(r));
        QCOMPARE(sheet->readNum(dataRow + r, dataColumn + 1), r + 0.5);
    }
    // lastRow() is one past the last used row: 6 + 3 = 9 for three rows under titles. A written
    // child row would push it further. With vertical headers and no rows the sheet is empty and
    // gives 0.
    QCOMPARE(sheet->lastRow(), rows ? dataRow + rows : (horizontal ? firstRow + 1 : 0));
    // An upper bound, not an equality, because the empty sheet of the vertical case without rows
    // has no columns.
    QVERIFY(sheet->lastCol() <= dataColumn + 2);
}

void tst_AbstractExcelReportWriter::failedSave()
{
    const auto test = build();
    ModelsWriter writer(test);
    QStandardItemModel model(1, 1);
    writer.blocks.append({ QStringLiteral("Table"), &model, Qt::Horizontal, 0 });
    // The folder does not exist, so saving must return false and leave a message.
    QVERIFY(!writer.write(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))), {},
        {}, Qt::AscendingOrder));
    QVERIFY(!writer.lastError().isEmpty());
    // The same writer with the same block must succeed next, and the message of the failed save
    // must be gone.
    QVERIFY(writer.write(
        QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("x.xlsx"))), {}, {}, Qt::AscendingOrder));
    QVERIFY(writer.lastError().isEmpty());
}

// The tests need the GUI application this macro sets up, since QPixmap cannot be used without one.
QTEST_MAIN(tst_AbstractExcelReportWriter)
#include "tst_abstractexcelreportwriter.moc"
