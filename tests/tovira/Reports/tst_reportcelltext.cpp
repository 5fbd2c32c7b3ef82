// The text of a report cell before any writer guards it: figures formatted by the display rule of
// their column and analyte, texts as they are, check boxes and icons as words.

#include "../common/TestDocumentFixture.h"
#include "ReportCellItem.h"
#include "ReportCellText.h"

#include <QStandardItemModel>
#include <QTest>

#include <limits>

using namespace TestDocumentFixture;

// Runs one table of cells through ReportCellText::of() and compares the text and the figure flag
// it returns. Each row of field_data() describes a cell, which field() puts into a model of one
// item and reads back through its index, with the number formatter of a newly built document.
// QtTest calls initTestCase(), and with it startUp(), before the first row is made.
class tst_ReportCellText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void field_data();
    void field();
};

// The first five columns are the arguments of reportCellItem() in its order, the last two what
// of() must return. field() fetches them by these names and types, so both functions change
// together.
void tst_ReportCellText::field_data()
{
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<QString>("columnName"); // empty: the cell names no column
    QTest::addColumn<int>("analyte"); // -2: the cell names no analyte
    QTest::addColumn<int>("checkState"); // -1: no check box
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("figure");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The rule file gives "Result" two decimals (the analyte's precision where it is unitized),
    // "Recovery" a percentage with one, "Sample ID" plain text.
    QTest::newRow("decimal rule") << QVariant(12.3456) << "Result" << -2 << -1 << false << "12.35" << true;
    // The same 12.3456 as in the row above loses a decimal once the cell names an analyte: 12.35
    // becomes 12.3.
    QTest::newRow("analyte precision")
        << QVariant(12.3456) << "Result" << tnf << -1 << false << "12.3" << true;
    QTest::newRow("percentage") << QVariant(0.95) << "Recovery" << -2 << -1 << false << "95.0%" << true;
    // A string that reads as a number is formatted and counts as a figure under a decimal rule;
    // the same "-5" under "Sample ID" below stays as it is and is no figure.
    QTest::newRow("number held as text")
        << QVariant("-5") << "Result" << -2 << -1 << false << "-5.00" << true;
    QTest::newRow("text under a decimal rule")
        << QVariant("-x") << "Result" << -2 << -1 << false << "-x" << false;
    QTest::newRow("N/A under a decimal rule")
        << QVariant("N/A") << "LLoQ" << -2 << -1 << false << "N/A" << false;
    // A double without a value is still a figure, while the string "N/A" above is not.
    QTest::newRow("NaN") << QVariant(nan) << "Result" << -2 << -1 << false << "NaN" << true;
    QTest::newRow("formula under a text rule")
        << QVariant("=1+1") << "Sample ID" << -2 << -1 << false << "=1+1" << false;
    QTest::newRow("digits under a text rule")
        << QVariant("-5") << "Sample ID" << -2 << -1 << false << "-5" << false;
    QTest::newRow("integer without a column") << QVariant(-3) << "" << -2 << -1 << false << "-3" << true;
    QTest::newRow("double without a column") << QVariant(0.125) << "" << -2 << -1 << false << "0.125" << true;
    QTest::newRow("text without a column")
        << QVariant("@SUM(A1)") << "" << -2 << -1 << false << "@SUM(A1)" << false;
    QTest::newRow("checked") << QVariant() << "" << -2 << int(Qt::Checked) << false << "true" << false;
    QTest::newRow("partially checked")
        << QVariant() << "" << -2 << int(Qt::PartiallyChecked) << false << "partial" << false;
    QTest::newRow("unchecked") << QVariant() << "" << -2 << int(Qt::Unchecked) << false << "" << false;
    QTest::newRow("text beside a check box")
        << QVariant("x") << "" << -2 << int(Qt::Checked) << false << "x" << false;
    // The check box wins even when it yields an empty text: the icon alone gives "true" in the
    // next row.
    QTest::newRow("check box before an icon")
        << QVariant() << "" << -2 << int(Qt::Unchecked) << true << "" << false;
    QTest::newRow("icon only") << QVariant() << "" << -2 << -1 << true << "true" << false;
    QTest::newRow("nothing") << QVariant() << "" << -2 << -1 << false << "" << false;
}

void tst_ReportCellText::field()
{
    QFETCH(QVariant, display);
    QFETCH(QString, columnName);
    QFETCH(int, analyte);
    QFETCH(int, checkState);
    QFETCH(bool, icon);
    QFETCH(QString, text);
    QFETCH(bool, figure);

    QStandardItemModel model(1, 1);
    // The model takes ownership of the item, so nothing deletes it here.
    model.setItem(0, 0, reportCellItem(display, columnName, analyte, checkState, icon));
    const ReportCellText::Field field = ReportCellText::of(model.index(0, 0), build()->numberFormatter());
    QCOMPARE(field.text, text);
    QCOMPARE(field.figure, figure);
}

QTEST_MAIN(tst_ReportCellText)
#include "tst_reportcelltext.moc"
