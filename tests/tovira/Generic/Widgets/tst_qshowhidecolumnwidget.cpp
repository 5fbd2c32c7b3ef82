/*
 * Drives a column panel against real table and tree views and checks that the panel's list, the
 * view's header and the stored user layout agree. Header and list are each turned into a list of
 * texts with hidden columns in brackets, so a single comparison covers order and visibility. Most
 * tests build a Page, act on the list, a button or the header, and then compare both sides. The
 * layout tests go further, through a user configuration and its settings file, which is emptied
 * before each test so that no layout leaks from one to the next.
 */
#include "CInstrumentConfigurationFile.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "QShowHideColumnWidget.h"
#include "SecurityPolicy.h"

#include <QHeaderView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// In model order, so a position here is the column's logical index, which the tests use as a plain
// number. Reset looks for "Well ID", and no name may contain '|', which the list drag test uses as
// a separator.
const QStringList kColumns { "Well ID", "Sample", "Response", "CV", "Conc" };

// The parent owns the model. Its three rows stay empty, since only the headers matter here.
QStandardItemModel* makeModel(const QStringList& columns, QObject* parent)
{
    auto* model = new QStandardItemModel(3, int(columns.size()), parent);
    model->setHorizontalHeaderLabels(columns);
    return model;
}

// The header as the user sees it: texts in visual order, hidden ones in brackets.
QStringList shownLayout(const QHeaderView* header, const QAbstractItemModel* model)
{
    QStringList texts;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Hidden state and header text belong to the logical index, while the loop runs over
        // visual positions. With column 4 moved to the front, visual 0 gives logical 4 and the
        // text "Conc" comes first.
        const int logical = header->logicalIndex(visual);
        const QString text = model->headerData(logical, Qt::Horizontal).toString();
        texts << (header->isSectionHidden(logical) ? "[" + text + "]" : text);
    }
    return texts;
}

// The list in the same notation: unchecked entries in brackets.
QStringList listLayout(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        // Only Unchecked counts as hidden; a partially checked entry is listed as shown.
        texts << (item->checkState() == Qt::Unchecked ? "[" + item->text() + "]" : item->text());
    }
    return texts;
}

// A test whose user configuration receives and supplies the layouts.
QSharedPointer<CTest> testWith(QSharedPointer<CUserConfigurationFile> configuration)
{
    // The security policy and the instrument configuration are null pointers; the user
    // configuration is the only collaborator the panel gets through this test object.
    return QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(),
        QSharedPointer<CInstrumentConfigurationFile>(), configuration, false);
}

// A table and a panel wired together in single analyte mode. The member order matters: the table
// is built first because it becomes the model's parent and, being destroyed last, outlives the
// panel that refers to it.
struct Page
{
    explicit Page(QSharedPointer<CUserConfigurationFile> configuration, const QStringList& columns = kColumns)
        : model(makeModel(columns, &table))
        , panel("Quantitative", testWith(std::move(configuration)))
    {
        table.setModel(model);
        // With sorting off, setting the sort indicator changes only the header. Tests that want
        // sorting switch it on themselves.
        table.setSortingEnabled(false);
        panel.setSingleAnalyteView(&table);
        // Set before the mode switch, because the switch is what applies it to the buttons; the
        // other way round they would stay hidden.
        panel.setLayoutButtonsVisible(true);
        panel.switchToSingleAnalyteMode();
        // The panel owns the list. It is looked up by object name, as the buttons are in click(),
        // so renaming a widget in the panel breaks these tests.
        list = panel.findChild<QListWidget*>("m_listWidget");
    }

    void click(const char* button) { panel.findChild<QToolButton*>(button)->click(); }
    QHeaderView* header() const { return table.horizontalHeader(); }
    QStringList shown() const { return shownLayout(table.horizontalHeader(), model); }
    QStringList listed() const { return listLayout(list); }

    QTableView table;
    QStandardItemModel* model;
    QShowHideColumnWidget panel;
    QListWidget* list = nullptr;
};

} // namespace

// Qt Test runs initTestCase() once and init() before each test function, again for each data row.
// A slot ending in _data supplies the rows for the slot of the same name.
class TestQShowHideColumnWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void form_data();
    void form();
    void listFollowsView();
    void checkingShowsAndHides();
    void moveButtons();
    void headerDragMovesList();
    void listDragMovesHeader_data();
    void listDragMovesHeader();
    void makeDefaultStoresSort();
    void layoutRoundTripsThroughConfiguration();
    void restoreWithoutOrPartialLayout();
    void reset();
    void modes();

private:
    QSharedPointer<CUserConfigurationFile> freshConfiguration();
};

void TestQShowHideColumnWidget::initTestCase()
{
    // Registered by name before any test runs, so that values of these types can be kept in a
    // QVariant and streamed by QSettings.
    qRegisterMetaType<FlagDataRule>("FlagDataRule");
    qRegisterMetaType<ColumnSetting>("ColumnSetting");
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
}

void TestQShowHideColumnWidget::init()
{
    // Each test starts without stored layouts.
    CUserConfigurationFile configuration;
    // The configuration object serves only to name the file. sync() writes the cleared state to
    // disk at once, so the next loadSettings() finds no layout.
    QSettings settings(configuration.fileName(), QSettings::IniFormat);
    settings.clear();
    settings.sync();
}

// Each call gives a separate object loaded from the same file. Layouts pass from one to another
// only after writeSettings() on the first.
QSharedPointer<CUserConfigurationFile> TestQShowHideColumnWidget::freshConfiguration()
{
    auto configuration = QSharedPointer<CUserConfigurationFile>::create();
    configuration->loadSettings();
    return configuration;
}

void TestQShowHideColumnWidget::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("select all") << "m_selectAllButton"
                                << "Select All"
                                << "Show all table columns.";
    QTest::newRow("unselect all") << "m_unselectAllButton"
                                  << "Unselect All"
                                  << "Hide all table columns.";
    QTest::newRow("up") << "m_moveUpButton"
                        << "Move Up"
                        << "Move column up";
    QTest::newRow("down") << "m_moveDownButton"
                          << "Move Down"
                          << "Move column down";
    QTest::newRow("default") << "m_defaultButton"
                             << "Make Default"
                             << "Set the current table column layout as your default for new experiments.";
    QTest::newRow("restore") << "m_restoreButton"
                             << "Restore Default"
                             << "Set the current column layout to your default column layout.";
    QTest::newRow("reset") << "m_resetButton"
                           << "Reset"
                           << "Reset columns to application default";
}

void TestQShowHideColumnWidget::form()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    // No view is attached: the buttons, their texts and the list's drag settings have to exist
    // from construction.
    QShowHideColumnWidget panel("RawDataGeneric", testWith(freshConfiguration()));
    QCOMPARE(panel.objectName(), QStringLiteral("QShowHideColumnWidget"));
    auto* button = panel.findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    auto* list = panel.findChild<QListWidget*>("m_listWidget");
    QCOMPARE(list->dragDropMode(), QAbstractItemView::InternalMove);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The layout buttons stay hidden until a mode switch allows them.
    const bool layoutButton
        = name == "m_defaultButton" || name == "m_restoreButton" || name == "m_resetButton";
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for all
    // buttons here, because the panel is never shown.
    QCOMPARE(button->isHidden(), layoutButton);
}

void TestQShowHideColumnWidget::listFollowsView()
{
    QTableView table;
    table.setModel(makeModel(kColumns, &table));
    // Moved and hidden before the panel sees the table, so setView() has to read an existing
    // layout: Conc comes first and logical column 2, Response, is hidden.
    table.horizontalHeader()->moveSection(4, 0);
    table.setColumnHidden(2, true);
    QShowHideColumnWidget panel("Quantitative", testWith(freshConfiguration()));
    panel.setView(&table);
    auto* list = panel.findChild<QListWidget*>("m_listWidget");
    QCOMPARE(listLayout(list), (QStringList { "Conc", "Well ID", "Sample", "[Response]", "CV" }));

    panel.clearList();
    QCOMPARE(list->count(), 0);
    // Entries from another header's hidden states.
    QTableView other;
    other.setModel(makeModel(kColumns, &other));
    other.setColumnHidden(0, true);
    // Only the hidden states come from the other header, where Well ID is hidden and nothing was
    // moved. The order is still that of the attached table, with Conc in front, and Response is
    // listed as shown.
    panel.addColumnsFromHeaderView(other.horizontalHeader());
    QCOMPARE(listLayout(list), (QStringList { "Conc", "[Well ID]", "Sample", "Response", "CV" }));
}

void TestQShowHideColumnWidget::checkingShowsAndHides()
{
    Page page(freshConfiguration());
    // No column has moved yet, so list row 1 is also logical column 1.
    page.list->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(page.table.isColumnHidden(1));
    // Any state other than Unchecked shows the column.
    page.list->item(1)->setCheckState(Qt::PartiallyChecked);
    QVERIFY(!page.table.isColumnHidden(1));

    page.click("m_unselectAllButton");
    for (int column = 0; column < kColumns.size(); ++column)
        QVERIFY(page.table.isColumnHidden(column));
    page.click("m_selectAllButton");
    for (int column = 0; column < kColumns.size(); ++column)
        QVERIFY(!page.table.isColumnHidden(column));
}

void TestQShowHideColumnWidget::moveButtons()
{
    Page page(freshConfiguration());
    // A hidden column is moved on purpose: its unchecked state has to travel with it.
    page.list->item(2)->setCheckState(Qt::Unchecked);
    page.list->setCurrentRow(2);
    page.click("m_moveUpButton");
    QCOMPARE(page.shown(), (QStringList { "Well ID", "[Response]", "Sample", "CV", "Conc" }));
    QCOMPARE(page.listed(), page.shown());
    // The current row follows the moved entry, so repeated clicks keep moving the same column:
    // here from 2 to 1, then with two clicks down to 2 and 3.
    QCOMPARE(page.list->currentRow(), 1);

    page.click("m_moveDownButton");
    page.click("m_moveDownButton");
    QCOMPARE(page.shown(), (QStringList { "Well ID", "Sample", "CV", "[Response]", "Conc" }));
    QCOMPARE(page.listed(), page.shown());
    QCOMPARE(page.list->currentRow(), 3);

    // Past the first entry: header unchanged and no current row, so the next
    // move does nothing until a row is chosen.
    page.list->setCurrentRow(0);
    page.click("m_moveUpButton");
    QCOMPARE(page.list->currentRow(), -1);
    page.click("m_moveDownButton");
    QCOMPARE(page.shown(), (QStringList { "Well ID", "Sample", "CV", "[Response]", "Conc" }));
    page.list->setCurrentRow(4);
    page.click("m_moveDownButton");
    QCOMPARE(page.list->currentRow(), -1);
    QCOMPARE(page.shown(), (QStringList { "Well ID", "Sample", "CV", "[Response]", "Conc" }));
}

void TestQShowHideColumnWidget::headerDragMovesList()
{
    Page page(freshConfiguration());
    // Hidden in the table and unchecked in the list, so that both layouts carry the brackets and
    // the later comparison concerns the order.
    page.table.setColumnHidden(3, true);
    page.list->item(3)->setCheckState(Qt::Unchecked);
    // Dragging a header section ends in the same move, from visual position 3 to 0, and the list
    // has to follow it.
    page.header()->moveSection(3, 0);
    QCOMPARE(page.listed(), (QStringList { "[CV]", "Well ID", "Sample", "Response", "Conc" }));
    QCOMPARE(page.listed(), page.shown());
}

void TestQShowHideColumnWidget::listDragMovesHeader_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    // Follows the moveRows() convention: the row before which the block lands, counted before the
    // block is taken out. Moving row 0 to destination 3 puts it at row 2, and 5 means behind the
    // last of the five rows.
    QTest::addColumn<int>("destination");
    QTest::newRow("one row down") << 0 << 1 << 3;
    QTest::newRow("one row up") << 4 << 1 << 1;
    QTest::newRow("two rows down") << 1 << 2 << 5;
    QTest::newRow("two rows up") << 3 << 2 << 1;
}

void TestQShowHideColumnWidget::listDragMovesHeader()
{
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, destination);
    Page page(freshConfiguration());
    // Marks the first moved row, so the test also sees whether the check state moves along with
    // the text.
    page.list->item(start)->setCheckState(Qt::Unchecked);
    // A drop inside the list moves its rows through the list model.
    QVERIFY(page.list->model()->moveRows(QModelIndex(), start, count, QModelIndex(), destination));
    QStringList expected = kColumns;
    expected[start] = "[" + expected[start] + "]";
    const QStringList block = expected.mid(start, count);
    expected.remove(start, count);
    // Taking out the block shifts later rows up, so a downward move inserts count places earlier.
    // For start 1, count 2, destination 5 the rest is Well ID, CV, Conc, and the block goes in at
    // 3. It is inserted as one joined string, which the next line splits into separate entries
    // again.
    expected.insert(destination > start ? destination - count : destination, block.join('|'));
    expected = expected.join('|').split('|');
    QCOMPARE(page.listed(), expected);
    QCOMPARE(page.shown(), expected);
}

void TestQShowHideColumnWidget::makeDefaultStoresSort()
{
    auto configuration = freshConfiguration();
    Page page(configuration);
    page.header()->setSortIndicator(3, Qt::DescendingOrder);
    page.table.setColumnHidden(1, true);
    // Visual order becomes Well ID, Sample, Conc, Response, CV, so logical columns 2, 3 and 4 sit
    // at 3, 4 and 2. Logical and visual index differ, which the loop below needs to tell them
    // apart.
    page.header()->moveSection(4, 2);
    page.click("m_defaultButton");

    const ColumnSettingMap stored = configuration->headerState("Quantitative");
    QCOMPARE(stored.size(), kColumns.size());
    for (int logical = 0; logical < kColumns.size(); ++logical) {
        // Settings are keyed by header text. A missing key would give a default setting, which is
        // why the size is checked first.
        const ColumnSetting setting = stored.value(kColumns.at(logical));
        QCOMPARE(setting.visualIndex(), page.header()->visualIndex(logical));
        QCOMPARE(setting.isHidden(), logical == 1);
        QCOMPARE(setting.isSortSection(), logical == 3);
        // Only the sort column carries the indicator's order; the others are stored as ascending.
        QCOMPARE(setting.sortOrder(), logical == 3 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void TestQShowHideColumnWidget::layoutRoundTripsThroughConfiguration()
{
    QStringList arranged;
    {
        // The inner scope destroys the first page and configuration, so the second half can get
        // the layout only from the file.
        auto configuration = freshConfiguration();
        Page page(configuration);
        page.table.setSortingEnabled(true);
        page.list->setCurrentRow(4);
        // Two moves take Conc from row 4 to 2, ahead of Response and CV.
        page.click("m_moveUpButton");
        page.click("m_moveUpButton");
        page.list->item(0)->setCheckState(Qt::Unchecked);
        page.header()->setSortIndicator(1, Qt::DescendingOrder);
        arranged = page.shown();
        QCOMPARE(arranged, (QStringList { "[Well ID]", "Sample", "Conc", "Response", "CV" }));
        // The button puts the layout into the configuration object; writeSettings() then carries
        // it to the file. Without both steps the second session would find nothing to restore.
        page.click("m_defaultButton");
        configuration->writeSettings();
    }

    // A later session reads the stored layout and applies it to a new table.
    auto configuration = freshConfiguration();
    Page page(configuration);
    page.table.setSortingEnabled(true);
    // Starts from a sort column and order unlike the stored ones, so the checks after the restore
    // cannot pass by chance.
    page.header()->setSortIndicator(0, Qt::AscendingOrder);
    QCOMPARE(page.shown(), (QStringList { "Well ID", "Sample", "Response", "CV", "Conc" }));
    page.click("m_restoreButton");
    QCOMPARE(page.shown(), arranged);
    QCOMPARE(page.listed(), arranged);
    QCOMPARE(page.header()->sortIndicatorSection(), 1);
    QCOMPARE(page.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestQShowHideColumnWidget::restoreWithoutOrPartialLayout()
{
    auto configuration = freshConfiguration();
    Page page(configuration);
    page.header()->moveSection(0, 4);
    const QStringList before = page.shown();
    // Nothing is stored yet, so restoring has to leave the moved layout as it is and not fall back
    // to model order.
    page.click("m_restoreButton");
    QCOMPARE(page.shown(), before);

    // A stored layout that knows only two of the columns.
    ColumnSetting conc;
    conc.setVisualIndex(0);
    ColumnSetting cv;
    cv.setVisualIndex(1);
    cv.setHidden(true);
    configuration->setHeaderState("Quantitative", { { "Conc", conc }, { "CV", cv } });
    page.header()->moveSection(2, 0);
    // The order before the click is CV, Sample, Response, Conc, Well ID. Well ID, Sample and
    // Response go to 0, 1 and 2, which gives Well ID, Sample, Response, CV, Conc. Then CV goes to
    // its stored 1 and Conc to its stored 0, which pushes Well ID to 1 and CV to 2.
    page.click("m_restoreButton");
    // Columns in model order take their own positions, stored ones theirs, one after
    // the other: unknown columns end up next to where the model has them.
    QCOMPARE(page.shown(), (QStringList { "Conc", "Well ID", "[CV]", "Sample", "Response" }));
    QCOMPARE(page.listed(), page.shown());
}

void TestQShowHideColumnWidget::reset()
{
    Page page(freshConfiguration());
    page.header()->moveSection(0, 3);
    page.table.setColumnHidden(2, true);
    // List rows follow the visual order: after the move, logical column 2 is at visual position 1,
    // so its entry is row 1.
    page.list->item(page.header()->visualIndex(2))->setCheckState(Qt::Unchecked);
    page.header()->setSortIndicator(3, Qt::DescendingOrder);
    page.click("m_resetButton");
    QCOMPARE(page.shown(), kColumns);
    QCOMPARE(page.listed(), kColumns);
    // Reset shows all columns in model order and sorts by "Well ID", logical column 0, ascending.
    QCOMPARE(page.header()->sortIndicatorSection(), 0);
    QCOMPARE(page.header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // Without a "Well ID" column the sort indicator stays where it was.
    Page other(freshConfiguration(), { "Analyte", "Mean", "SD" });
    other.header()->setSortIndicator(2, Qt::DescendingOrder);
    other.header()->moveSection(2, 0);
    other.click("m_resetButton");
    QCOMPARE(other.shown(), (QStringList { "Analyte", "Mean", "SD" }));
    // The sort section is a logical index, so it stays 2 while the column moves to the front and
    // back.
    QCOMPARE(other.header()->sortIndicatorSection(), 2);
    QCOMPARE(other.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestQShowHideColumnWidget::modes()
{
    QTableView single;
    single.setModel(makeModel({ "Well ID", "Response" }, &single));
    QTreeView multi;
    multi.setModel(makeModel({ "Analyte", "IL-6", "TNF" }, &multi));
    QShowHideColumnWidget panel("Quantitative", testWith(freshConfiguration()));
    // Both views are registered up front; each mode switch then rebuilds the list from the header
    // of the view it selects.
    panel.setSingleAnalyteView(&single);
    panel.setMultiAnalyteView(&multi);
    auto* list = panel.findChild<QListWidget*>("m_listWidget");
    auto* reset = panel.findChild<QToolButton*>("m_resetButton");

    panel.switchToMultiAnalyteMode();
    QCOMPARE(listLayout(list), (QStringList { "Analyte", "IL-6", "TNF" }));
    // Layout buttons have not been allowed yet, so they stay hidden in either mode.
    QVERIFY(reset->isHidden());
    list->item(2)->setCheckState(Qt::Unchecked);
    QVERIFY(multi.isColumnHidden(2));

    panel.switchToSingleAnalyteMode();
    QCOMPARE(listLayout(list), (QStringList { "Well ID", "Response" }));
    QVERIFY(reset->isHidden());
    // The tree's header no longer drives the list.
    multi.header()->moveSection(0, 2);
    QCOMPARE(listLayout(list), (QStringList { "Well ID", "Response" }));

    // Takes effect with the next switch, and only in single analyte mode; multi analyte mode hides
    // the buttons regardless.
    panel.setLayoutButtonsVisible(true);
    panel.switchToSingleAnalyteMode();
    QVERIFY(!reset->isHidden());
    panel.switchToMultiAnalyteMode();
    QVERIFY(reset->isHidden());
    // The list is read anew from the tree's header, so it shows the move made while the tree was
    // inactive, and TNF is still hidden from the earlier uncheck.
    QCOMPARE(listLayout(list), (QStringList { "IL-6", "[TNF]", "Analyte" }));
}

QTEST_MAIN(TestQShowHideColumnWidget)
#include "tst_qshowhidecolumnwidget.moc"
