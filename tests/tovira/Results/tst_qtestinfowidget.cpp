/*
 * Tests the test-info page and its header form by building a CTest in memory, opening a
 * QTestInfoWidget on it and finding the inner widgets by object name. Metadata fields go in
 * through newTest, the page turns them into form rows when it is shown, and rowsOf reads those
 * rows back for comparison. Table fields are checked on a bare TestInfoHeader, without a page. The
 * other tests click through the page list, edit an analyte, check the toolbar interface and save
 * screenshots. Renaming an inner widget breaks the lookups here.
 */
#include "../Commands/CommandFixture.h"
#include "../Shell/ShellTestSupport.h"
#include "CAnalytes.h"
#include "QTestInfoWidget.h"
#include "RenameAnalytesTableModel.h"
#include "TestInfoHeader.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

namespace {

// The values of a table field are one flat list; an element equal to this string ends the current
// row.
const QString rowBreak = QStringLiteral("\n");

// Label text, widget class and shown value of every row of the header's form.
struct Row
{
    QString label;
    QString kind;
    QString value;
};

// Works on a form with no rows too and then returns an empty list. Each row must have a widget in
// both the label and the field column, because the layout items are used without a null check.
QList<Row> rowsOf(const TestInfoHeader& header)
{
    auto* form = header.findChild<QFormLayout*>(QStringLiteral("formLayout"));
    QList<Row> rows;
    for (int r = 0; r < form->rowCount(); ++r) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
        QWidget* field = form->itemAt(r, QFormLayout::FieldRole)->widget();
        // The class name comes from the meta-object, so a subclass would appear under its own name
        // even though the casts below accept it as its base.
        Row row { label->text(), QString::fromLatin1(field->metaObject()->className()), QString() };
        // The suffix marks a field that can be edited, so an expected value without it also proves
        // the field read-only. A widget of another class leaves the value empty.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            row.value = line->text() + (line->isReadOnly() ? "" : " (editable)");
        else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
            row.value = text->toPlainText() + (text->isReadOnly() ? "" : " (editable)");
        else if (auto* plain = qobject_cast<QLabel*>(field))
            row.value = plain->text();
        rows << row;
    }
    return rows;
}

} // namespace

// Each test builds its own widgets and data, so the order of the slots carries no state from one
// test to the next.
class tst_QTestInfoWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldRows_data();
    void fieldRows();
    void namesAndValuesArePlainText();
    void tableFields_data();
    void tableFields();
    void pageSwitchingAndAnalytes();
    void contentsBuiltWhenFirstShown();
    void toolbarContract();
    void render();

private:
    // Kept out of the private slots, because Qt Test would otherwise try to run it as a test.
    QSharedPointer<CTest> newTest(const QString& source, const QList<MetadataField>& fields) const;
};

// Qt Test runs this once before the first test, so the shared start-up is done before any page
// exists.
void tst_QTestInfoWidget::initTestCase()
{
    ShellTest::isolateAndStartUp();
}

// Sets the source name and the fields before the caller builds a page on the result, so the page
// finds them in place when it fills its form.
QSharedPointer<CTest> tst_QTestInfoWidget::newTest(
    const QString& source, const QList<MetadataField>& fields) const
{
    QSharedPointer<CTest> test = CommandFixture::newTest(QSharedPointer<ShellTest::ScriptedPolicy>::create());
    test->setSourceFileName(source);
    test->setMetadata(fields);
    return test;
}

// The source file name is the first expected row in each case, even when it is empty.
void tst_QTestInfoWidget::fieldRows_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<MetadataField>>("fields");
    QTest::addColumn<QStringList>("expected"); // label, class and value of each row

    QTest::newRow("source file only")
        << "plate1.csv" << QList<MetadataField>() << QStringList { "Source File Name:|QLineEdit|plate1.csv" };
    QTest::newRow("no source file") << "" << QList<MetadataField>()
                                    << QStringList { "Source File Name:|QLineEdit|" };
    // Covers the choice of widget by the field's last argument and its values. With 2, "Notes:"
    // becomes a plain text edit holding "first" and the second value is not shown. With 0,
    // "Operator" becomes a line edit, but a field without values becomes an empty label. An empty
    // name gets no colon, and the field with 3 gives no row, so five fields and the source name
    // make five rows.
    QTest::newRow("kinds") << "run.ozr"
                           << QList<MetadataField> { MetadataField("Operator", { "lab user" }, 0),
                                  MetadataField("Notes:", { "first", "second" }, 2), MetadataField("", {}, 0),
                                  MetadataField("Unknown kind", { "x" }, 3),
                                  MetadataField("Empty one-line", {}, 0) }
                           << QStringList { "Source File Name:|QLineEdit|run.ozr",
                                  "Operator:|QLineEdit|lab user", "Notes:|QPlainTextEdit|first", "|QLabel|",
                                  "Empty one-line:|QLabel|" };
    // A colon is added to a name that lacks one; "Serial:" already ends in one and must not become
    // "Serial::".
    QTest::newRow("colon kept once") << "x" << QList<MetadataField> { MetadataField("Serial:", { "7" }, 0) }
                                     << QStringList { "Source File Name:|QLineEdit|x",
                                            "Serial:|QLineEdit|7" };
}

void tst_QTestInfoWidget::fieldRows()
{
    QFETCH(QString, source);
    QFETCH(QList<MetadataField>, fields);
    QFETCH(QStringList, expected);
    // The form is filled on show, so reading the rows before that would find none.
    QTestInfoWidget page(newTest(source, fields));
    page.show();
    auto* header = page.findChild<TestInfoHeader*>(QStringLiteral("m_testInfoHeader"));
    QStringList shown;
    // Joins the three parts with "|" so that one list comparison covers the number, order and
    // content of the rows.
    for (const Row& row : rowsOf(*header))
        shown << row.label + QLatin1Char('|') + row.kind + QLatin1Char('|') + row.value;
    QCOMPARE(shown, expected);
}

// Field names and values come from input files; markup in them is shown, never interpreted.
void tst_QTestInfoWidget::namesAndValuesArePlainText()
{
    const QString name = QStringLiteral("<img src=\"http://example.invalid/x.png\"><b>Operator</b>");
    QTestInfoWidget page(
        newTest(QStringLiteral("<i>run</i>.ozr"), { MetadataField(name, { "<u>lab</u>" }, 0) }));
    page.show();
    auto* header = page.findChild<TestInfoHeader*>(QStringLiteral("m_testInfoHeader"));
    const QList<QLabel*> labels = header->findChildren<QLabel*>();
    QVERIFY(!labels.isEmpty());
    // The default format of a QLabel is AutoText, which renders text that looks like HTML as rich
    // text. With the image tag in this name that could even start loading a resource, so the
    // format is checked on each label in the header.
    for (const QLabel* label : labels)
        QCOMPARE(label->textFormat(), Qt::PlainText);
    const QList<Row> rows = rowsOf(*header);
    // Row 0 is the source file and row 1 the metadata field. The label must equal the raw name
    // plus the added colon, with no tag removed or escaped.
    QCOMPARE(rows.at(1).label, name + QLatin1Char(':'));
    QCOMPARE(rows.at(1).value, QStringLiteral("<u>lab</u>"));
    QCOMPARE(rows.at(0).value, QStringLiteral("<i>run</i>.ozr"));
}

// Values up to the first break are the column titles, and the rest are cells split into rows by
// further breaks.
void tst_QTestInfoWidget::tableFields_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("two rows of two") << QStringList { "Test", "Result", rowBreak, "a", "1", rowBreak, "b",
        "2" } << QStringList { "Test", "Result" }
                                     << QList<QStringList> { { "a", "1" }, { "b", "2" } };
    QTest::newRow("titles only") << QStringList { "Test", "Result" } << QStringList { "Test", "Result" }
                                 << QList<QStringList>();
    // The first break ends the titles, the second closes a row with no cells, and "x" forms the
    // next row, which makes two rows.
    QTest::newRow("an empty row") << QStringList { "Test", rowBreak, rowBreak, "x" } << QStringList { "Test" }
                                  << QList<QStringList> { {}, { "x" } };
    // A break after the last cell closes that row without starting another, so the result is one
    // row and not two.
    QTest::newRow("trailing break") << QStringList { "Test", rowBreak, "x", rowBreak }
                                    << QStringList { "Test" } << QList<QStringList> { { "x" } };
    // Even without values the header must create a view with a model, since the test reads both.
    QTest::newRow("no values") << QStringList() << QStringList() << QList<QStringList>();
}

void tst_QTestInfoWidget::tableFields()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, rows);
    TestInfoHeader header;
    header.addField(MetadataField(QStringLiteral("NOVRAX Results"), values, TestInfoHeader::Table));
    auto* view = header.findChild<QTableView*>();
    QVERIFY(view);
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    QStringList shownTitles;
    for (int c = 0; c < titles.size(); ++c)
        shownTitles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shownTitles, titles);
    // Must come before the cell checks: a failed comparison leaves the test, so the loop below
    // does not ask for items in rows that do not exist.
    QCOMPARE(model->rowCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            QCOMPARE(model->item(r, c)->text(), rows.at(r).at(c));
        // An empty row may hold no item or an item with empty text; both look the same in the
        // view.
        if (rows.at(r).isEmpty())
            QVERIFY(!model->item(r, 0) || model->item(r, 0)->text().isEmpty());
    }
    QVERIFY(view->verticalHeader()->isHidden());
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Keeps room for at least the title row when the form gets short of space.
    QVERIFY(view->minimumHeight() >= view->horizontalHeader()->height());
}

void tst_QTestInfoWidget::pageSwitchingAndAnalytes()
{
    QSharedPointer<CTest> test = newTest(QStringLiteral("run.ozr"), {});
    const int id = test->analytes()->add(QStringLiteral("IL-6"));
    // The analyte gets its bead id before the page is built, so its row is complete when the table
    // is made.
    test->analytes()->setBeadId(id, 19);
    test->setModified(false);
    QTestInfoWidget page(test);
    page.show();
    // Click positions come from the item rectangles, which need a laid-out window.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* options = page.findChild<QListWidget*>(QStringLiteral("m_testInfoOptions"));
    auto* stack = page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QCOMPARE(options->item(0)->text(), QStringLiteral("Test Info"));
    QCOMPARE(options->item(1)->text(), QStringLiteral("Analytes"));
    QVERIFY(options->item(0)->isSelected());
    QCOMPARE(stack->currentIndex(), 0);
    // The click goes to the viewport because item views take mouse events there, and
    // visualItemRect gives viewport coordinates.
    QTest::mouseClick(
        options->viewport(), Qt::LeftButton, {}, options->visualItemRect(options->item(1)).center());
    QCOMPARE(stack->currentIndex(), 1);

    // The analytes table edits through the test's undo stack.
    auto* table = page.findChild<QTableView*>(QStringLiteral("m_tableView"));
    QVERIFY(qobject_cast<RenameAnalytesTableModel*>(table->model()));
    const QModelIndex units = table->model()->index(0, RenameAnalytesTableModel::UnitsColumn);
    table->setCurrentIndex(units);
    table->edit(units);
    // While an edit is open, indexWidget returns the editor the delegate made for that cell.
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(units));
    QVERIFY(editor);
    // Selecting the old text makes the typed unit replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("ng/mL"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits after the key press, through the event loop.
    QTRY_COMPARE(test->analytes()->byId(id)->units(), QStringLiteral("ng/mL"));
    // The undo text shows that the edit arrived as a command and was not written straight into the
    // analyte.
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Change Units of Measure"));

    QTest::mouseClick(
        options->viewport(), Qt::LeftButton, {}, options->visualItemRect(options->item(0)).center());
    QCOMPARE(stack->currentIndex(), 0);
}

// The page builds its fields and table when it is first shown, not before.
void tst_QTestInfoWidget::contentsBuiltWhenFirstShown()
{
    QTestInfoWidget page(
        newTest(QStringLiteral("run.ozr"), { MetadataField("Operator", { "lab user" }, 0) }));
    auto* table = page.findChild<QTableView*>(QStringLiteral("m_tableView"));
    auto* header = page.findChild<TestInfoHeader*>(QStringLiteral("m_testInfoHeader"));
    QVERIFY(!table->model());
    // The form layout exists from construction, but it has no rows yet.
    QVERIFY(rowsOf(*header).isEmpty());
    page.show();
    QVERIFY(qobject_cast<RenameAnalytesTableModel*>(table->model()));
    QCOMPARE(rowsOf(*header).size(), 2);
    // A second show must not add the fields again: the count stays at the source file row plus
    // "Operator", not four.
    page.hide();
    page.show();
    QCOMPARE(rowsOf(*header).size(), 2);
}

void tst_QTestInfoWidget::toolbarContract()
{
    QTestInfoWidget page(newTest(QString(), {}));
    // The calls go through the interface, as a caller that knows the page only as a
    // ToolbarListener would make them.
    ToolbarListener* listener = &page;
    QToolBar bar;
    // The bar is shown first, so that finding it hidden proves the page hid it.
    bar.show();
    listener->populateToolBar(&bar);
    QVERIFY(bar.isHidden());
    QCOMPARE(listener->filterValues(), QStringList { QStringLiteral("N/A") });
    QCOMPARE(listener->title(), QStringLiteral("Test Info"));
    QMenu exportMenu;
    QMenu importMenu;
    listener->populateExportMenu(&exportMenu);
    listener->populateImportMenu(&importMenu);
    // A new QMenu is enabled, so the disabled state comes from the calls above.
    QVERIFY(!exportMenu.isEnabled());
    QVERIFY(!importMenu.isEnabled());
    QMenu edit;
    listener->populateEditMenu(&edit);
    QVERIFY(edit.actions().isEmpty());
}

// Checks only that the pictures can be grabbed and saved; their look is left to a person. The
// description has its line break inside one value, while the results table uses separate break
// elements.
void tst_QTestInfoWidget::render()
{
    QSharedPointer<CTest> test = newTest(QStringLiteral("/data/runs/2024-03-01/run.ozr"),
        { MetadataField("Instrument Serial Number", { "SN-1042" }, 0),
            MetadataField("Executed By", { "lab user" }, 0),
            MetadataField("Description", { "Cytokine panel, second run\nwith fresh standards" }, 2),
            MetadataField("NOVRAX Results",
                { "Test", "Time", "Result", rowBreak, "Laser", "09:12", "Pass", rowBreak, "Focus", "09:13",
                    "Pass" },
                1) });
    for (const char* name : { "IL-6", "TNF-a", "IL-10" })
        test->analytes()->add(QString::fromLatin1(name));
    QTestInfoWidget page(test);
    page.resize(1000, 560);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(page.grab().save(ShellTest::screenshotPath(QStringLiteral("test-info.png"))));
    // Selecting the row in code switches to the analytes page without a mouse click.
    page.findChild<QListWidget*>(QStringLiteral("m_testInfoOptions"))->setCurrentRow(1);
    QVERIFY(page.grab().save(ShellTest::screenshotPath(QStringLiteral("test-info-analytes.png"))));
}

// The test class is declared in this .cpp, so the moc output has to be included here, after the
// class.
QTEST_MAIN(tst_QTestInfoWidget)
#include "tst_qtestinfowidget.moc"
