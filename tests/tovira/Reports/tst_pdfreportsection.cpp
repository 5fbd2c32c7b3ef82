/*
 * Compares the HTML that PdfReportSection builds, character for character, with strings written
 * out here. The image and table tests keep html() as it is right after construction and put it
 * before the expected text, so they check only what addImage or addTable appends, and a change to
 * the heading markup breaks heading() alone. Table cells are hand-made items whose roles steer the
 * result: column name and analyte for the number format, alignment, font and replicate mark for
 * the style. The number formatter comes from a document built by the fixture, which initTestCase()
 * starts before any test function runs.
 */
#include "../common/TestDocumentFixture.h"
#include "CustomDataRole.h"
#include "PdfReportSection.h"

#include <QFont>
#include <QStandardItemModel>
#include <QTest>

using namespace TestDocumentFixture;

class tst_PdfReportSection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void heading_data();
    void heading();
    void image_data();
    void image();
    void horizontalTable();
    void verticalTable();
    void cellText_data();
    void cellText();
};

namespace {

// Every expected cell style begins with one of these two, and further rules are appended behind
// them, so the closing semicolon has to stay. The vertical part is top even for items that ask for
// AlignVCenter: only the horizontal alignment reaches the markup.
const QString left = QStringLiteral("text-align:left; vertical-align:top;");
const QString right = QStringLiteral("text-align:right; vertical-align:top;");

// Makes a right-aligned cell whose column name selects the format rule for its value. An analyte
// of -2 means none: the role is then left unset instead of being stored as -2. The item has no
// owner until it is appended to a model, which then deletes it.
QStandardItem* figure(const QVariant& value, const QString& column, int analyte = -2)
{
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setData(column, ColumnNameRole);
    if (analyte != -2)
        item->setData(analyte, AnalyteIdRole);
    item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    return item;
}

} // namespace

void tst_PdfReportSection::heading_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("cssClass");
    QTest::addColumn<QString>("html");
    // An empty class must leave out the attribute altogether, not write class=''.
    QTest::newRow("plain") << "Test Info" << 2 << ""
                           << "<h2>Test Info</h2><p style='margin-bottom:10px'/>";
    QTest::newRow("class") << "IL-6" << 2 << "breakBefore"
                           << "<h2 class='breakBefore'>IL-6</h2><p style='margin-bottom:10px'/>";
    // Each special character is replaced exactly once; escaping the text a second time would turn
    // &amp; into &amp;amp; and fail here.
    QTest::newRow("escaped once") << "IL-6 & <TNF>" << 3 << ""
                                  << "<h3>IL-6 &amp; &lt;TNF&gt;</h3><p style='margin-bottom:10px'/>";
}

void tst_PdfReportSection::heading()
{
    QFETCH(QString, heading);
    QFETCH(int, level);
    QFETCH(QString, cssClass);
    QFETCH(QString, html);
    QCOMPARE(PdfReportSection(heading, level, cssClass).html(), html);
}

void tst_PdfReportSection::image_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("cssClass");
    QTest::addColumn<QString>("markup");
    QTest::newRow("sized, with class") << 451 << 254 << "chart"
                                       << "<div class='chart'><img src='file:///tmp/c.png' width='451' "
                                          "height='254'/></div><br/>";
    // A size of -1 means not given, and its attribute is left out.
    QTest::newRow("no size") << -1 << -1 << ""
                             << "<div><img src='file:///tmp/c.png'/></div><br/>";
    // Zero counts as a given size, so height='0' is written although the width is missing. The two
    // attributes are decided independently of each other.
    QTest::newRow("height only") << -1 << 0 << ""
                                 << "<div><img src='file:///tmp/c.png' height='0'/></div><br/>";
}

void tst_PdfReportSection::image()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, cssClass);
    QFETCH(QString, markup);
    PdfReportSection section(QStringLiteral("C"), 3);
    const QString start = section.html();
    section.addImage(QUrl::fromLocalFile(QStringLiteral("/tmp/c.png")), width, height, cssClass);
    QCOMPARE(section.html(), start + markup);
}

void tst_PdfReportSection::horizontalTable()
{
    const auto test = build();
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels(
        { QStringLiteral("Sample ID"), QStringLiteral("Result"), QStringLiteral("<n>") });
    model.setHeaderData(1, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    // The bare number 2 is Qt::AlignRight without a vertical flag. It must give the same style as
    // the combined flags of column 1, while column 0 has no alignment set and falls back to left.
    model.setHeaderData(2, Qt::Horizontal, 2, Qt::TextAlignmentRole);
    // A replicate-set row, then a replicate well row (italic) whose result is struck out.
    model.appendRow({ new QStandardItem(QStringLiteral("S&1")),
        figure(12.3456, QStringLiteral("Result"), tnf), figure(2, QStringLiteral("n")) });
    QStandardItem* id = new QStandardItem(QStringLiteral("S&1"));
    // The replicate mark is what makes a cell italic and drops the small font size; it is set on
    // each item, not on the row.
    id->setData(true, ReplicateRole);
    QStandardItem* result = figure(0.95, QStringLiteral("Recovery"));
    result->setData(true, ReplicateRole);
    // Only strike-out is set in this font, so the italic expected for the same cell can come from
    // nothing but its replicate mark.
    QFont struck;
    struck.setStrikeOut(true);
    result->setData(struck, Qt::FontRole);
    // The last cell is empty and carries no replicate mark, so it is expected left-aligned and
    // small beside two italic neighbours: the style is chosen cell by cell.
    model.appendRow({ id, result, new QStandardItem });

    PdfReportSection section(QStringLiteral("Standards"), 4);
    section.setNumberFormatter(test->numberFormatter());
    section.setCellPadding(3);
    const QString start = section.html();
    // The footnote is handed over as markup and appears unescaped, unlike the header <n> and the
    // cell S&1. A caller therefore has to escape any plain text it puts in there.
    section.addTable(&model, Qt::Horizontal, QStringLiteral("spacedColumns"), QStringLiteral("<i>note</i>"));
    const QString small = QStringLiteral(" font-size: 7pt;");
    const QString italic = QStringLiteral(" font-style:italic;");
    // With the document's rules 12.3456 under "Result" becomes 12.3, 2 under "n" becomes 2.00 and
    // 0.95 under "Recovery" becomes 95.0%. The footer cell spans all three columns.
    const QString expected = QStringLiteral("<table cellpadding='3' class='spacedColumns'><thead><tr>")
        + "<th style='" + left + "'>Sample ID</th><th style='" + right + "'>Result</th><th style='" + right
        + "'>&lt;n&gt;</th></tr></thead><tbody>" + "<tr><td style='" + left + small
        + "'>S&amp;1</td><td style='" + right + small + "'>12.3</td><td style='" + right + small
        + "'>2.00</td></tr>" + "<tr><td style='" + left + italic + "'>S&amp;1</td><td style='" + right
        + italic + " text-decoration:line-through;'>95.0%</td><td style='" + left + small + "'></td></tr>"
        + "</tbody><tfoot><tr><td colspan='3' style='font-size:65%'><i>note</i></td></tr></tfoot></table>";
    QCOMPARE(section.html(), start + expected);
}

void tst_PdfReportSection::verticalTable()
{
    QStandardItemModel model(2, 1);
    model.setVerticalHeaderLabels({ QStringLiteral("File Name:"), QStringLiteral("Messages:") });
    model.setItem(0, 0, new QStandardItem(QStringLiteral("a<b>.tovira")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("ND = below LoD;")));
    PdfReportSection section(QStringLiteral("Test Info"), 2);
    const QString start = section.html();
    // Vertical headers become a th at the start of each row and there is no thead. With no
    // padding, class or footnote given, the table tag stays bare and tfoot is missing; the cells
    // also lack the small font size of the horizontal layout.
    section.addTable(&model, Qt::Vertical);
    const QString expected = QStringLiteral("<table><tbody>") + "<tr><th style='" + left
        + "'>File Name:</th><td style='" + left + "'>a&lt;b&gt;.tovira</td></tr>" + "<tr><th style='" + left
        + "'>Messages:</th><td style='" + left + "'>ND = below LoD;</td></tr></tbody></table>";
    QCOMPARE(section.html(), start + expected);
}

void tst_PdfReportSection::cellText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column"); // empty: none
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rule of the test") << QVariant(0.125) << "Result CV" << true << "12.5%";
    // 0.125 is exact in binary and so a true tie at two decimals; the expected 0.13 rounds it up,
    // where rounding half to even would give 0.12.
    QTest::newRow("no rules: two decimals") << QVariant(0.125) << "Result CV" << false << "0.13";
    // Without a column name not even the two-decimal fallback applies, although a formatter is
    // set.
    QTest::newRow("no column: as it is") << QVariant(0.125) << "" << true << "0.125";
    // A text is passed through unchanged even when its column has a name.
    QTest::newRow("text under a rule") << QVariant("N/A") << "LLoQ" << true << "N/A";
}

void tst_PdfReportSection::cellText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    QFETCH(bool, withRules);
    QFETCH(QString, expected);
    const auto test = build();
    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    // The role stays unset for the empty case, so the section meets an item without a column name
    // and not one with an empty name.
    if (!column.isEmpty())
        item->setData(column, ColumnNameRole);
    model.setItem(0, 0, item);
    PdfReportSection section(QStringLiteral("x"), 4);
    if (withRules)
        section.setNumberFormatter(test->numberFormatter());
    QCOMPARE(section.cellText(model.index(0, 0)), expected);
}

// The class is declared in this source file, so its moc output has to be included below; without
// it the Q_OBJECT members would be undefined.
QTEST_MAIN(tst_PdfReportSection)
#include "tst_pdfreportsection.moc"
