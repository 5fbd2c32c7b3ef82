// The plate map widget: rectangle selection with skips and Alt through mouse drags, the order of
// selection, the grouping flow through the live dialog, clearing, how a well is painted, and a map
// made without a test.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "../common/ViewInput.h"
#include "EditReplicatesDialog.h"
#include "QPlateMapModel.h"
#include "QPlateTableView.h"
#include "QRunWellPlateDataDelegate.h"
#include "QWellPlateWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QUndoStack>

#include <memory>
#include <mutex>
#include <set>

// Exercises the plate map as a user would: mouse and key events go to a shown widget, and the
// results are read from its selection, its grouping dialog, the document and the undo stack. A
// selection leads to a proposed group name in the dialog, and accepting that runs one command and
// empties the selection. The painting tests need no window: they let the delegate draw one cell
// into an image and judge single pixels. The last test builds the widget without a model and
// counts the objects made meanwhile through Qt's hook table, to show that no document is created
// behind the scenes.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

using namespace TestDocumentFixture;

namespace {

// Takes the order of selection out of a comparison, for tests in which only the set of wells
// matters.
QStringList sortedNames(const QList<CWellLocation>& wells)
{
    QList<CWellLocation> sorted = wells;
    std::sort(sorted.begin(), sorted.end());
    QStringList names;
    for (const CWellLocation& well : std::as_const(sorted))
        names.append(well.toString());
    return names;
}

// Keeps the order of the list, for tests in which the order of selection is the point.
QStringList names(const QList<CWellLocation>& wells)
{
    QStringList result;
    for (const CWellLocation& well : wells)
        result.append(well.toString());
    return result;
}

// Every well of the rows and columns given by letters and numbers, as sorted names.
QStringList grid(const QString& rows, const QList<int>& columns)
{
    // For example, rows "BD" with columns 2, 4 and 6 give six wells from B2 to D6.
    QList<CWellLocation> wells;
    for (QChar row : rows) {
        for (int column : columns)
            wells.append(CWellLocation(row + QString::number(column)));
    }
    return sortedNames(wells);
}

// A shown widget with its model and document. The document is declared before the widget, so its
// handle is released after the widget and the model are gone.
struct Page
{
    QSharedPointer<CTest> test;
    QWellPlateWidget widget;
    // Not owned here: the widget is its parent and deletes it.
    QPlateMapModel* model;

    explicit Page(int plate = plate96, int type = 0, QSharedPointer<SecurityPolicy> policy = {})
        : test(build(policy))
    {
        model = new QPlateMapModel(test, plate, &widget, type);
        widget.setModel(model);
        widget.resize(720, 480);
        widget.show();
        // Events are aimed at cell positions, which are settled only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
    QPlateTableView* view() const { return widget.tableView(); }
    // Uses the well's row and column directly as cell coordinates, which is right for a
    // whole-plate model. For a quadrant model the wells have to go through indexesForLocations()
    // instead.
    QModelIndex cell(const QString& well) const
    {
        const CWellLocation location(well);
        return model->index(location.row(), location.column());
    }
    // The dialog stays open beside the running test instead of blocking it, so the test can look
    // at it first and then press its real Ok button. A dialog that never opened fails here.
    void acceptDialog() const
    {
        EditReplicatesDialog* dialog = widget.groupDialog();
        QVERIFY(dialog->isVisible());
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    // The text currently shown in the first combo box found in the dialog, which is the name the
    // group would get.
    QString proposedName() const { return widget.groupDialog()->findChild<QComboBox*>()->currentText(); }
};

// Renders one cell of the given well into an image of the cell's size on a magenta background.
QImage renderCell(const QVariant& value, QSize size, bool selected = false)
{
    // A plain one-cell model is enough, as the delegate needs nothing more than an index and its
    // value.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), value, Qt::EditRole);
    QImage image(size, QImage::Format_ARGB32);
    // No shape is filled or outlined in magenta, so a pixel that still has this colour was not
    // painted.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // The cell fills the whole image, so cell coordinates and pixel coordinates are the same.
    option.rect = QRect(QPoint(0, 0), size);
    option.palette.setBrush(QPalette::Highlight, QColor(0, 120, 215));
    if (selected)
        option.state |= QStyle::State_Selected;
    QRunWellPlateDataDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    // The painter must be finished before the image it draws on is handed out.
    painter.end();
    return image;
}

// The sum of the differences in red, green and blue: 0 for equal colours and at most 765, between
// black and white.
int distance(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

CWellData wellOfType(int type, int replicate = 0, int runStatus = 0)
{
    CWellData well;
    // For a blank well no group is set, so the well keeps what a newly made record has.
    if (type != CGroupData::Blank) {
        CGroupData group { CGroupData::GroupType(type) };
        group.setName(QStringLiteral("G"));
        well.setGroup(group);
    }
    well.setReplicateGroup(replicate);
    well.setRunStatus(runStatus);
    return well;
}

// The objects made while a recorder stands and still alive, through Qt's object hooks (the table
// a tool such as a debugger reads: its slots 3 and 4 are called for each object made and
// destroyed). A recorder chains to the hooks it finds.
class ObjectRecorder
{
public:
    ObjectRecorder()
    {
        // Set before the hooks go in, because the first object made afterwards already calls them
        // and they reach the recorder through this pointer. There is a single pointer, so one
        // recorder may stand at a time.
        s_recorder = this;
        // The former entries are kept for two uses: the new hooks pass each call on to them, and
        // the destructor puts them back.
        m_previousAdd = qtHookData[addHook];
        m_previousRemove = qtHookData[removeHook];
        qtHookData[addHook] = reinterpret_cast<quintptr>(&added);
        qtHookData[removeHook] = reinterpret_cast<quintptr>(&removed);
    }
    ~ObjectRecorder()
    {
        // The reverse of the constructor: the hooks are taken out first, and only then is the
        // pointer cleared that they depend on.
        qtHookData[addHook] = m_previousAdd;
        qtHookData[removeHook] = m_previousRemove;
        s_recorder = nullptr;
    }
    ObjectRecorder(const ObjectRecorder&) = delete;
    ObjectRecorder& operator=(const ObjectRecorder&) = delete;

    // Whether the hook table has the layout read here.
    static bool hooksKnown() { return qtHookData[1] > removeHook && qtHookData[2] == QT_VERSION; }

    // Classes are looked up at this late moment for a reason: the hook is called from the QObject
    // constructor, when the derived class is not yet in place. Subclasses of the named class count
    // too.
    int aliveOf(const char* className) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (QObject* object : m_alive)
            count += object->inherits(className) ? 1 : 0;
        return count;
    }

private:
    using Hook = void (*)(QObject*);
    // Positions in the hook table. hooksKnown() has to confirm that the table reaches this far
    // before a recorder writes to it.
    static constexpr int addHook = 3;
    static constexpr int removeHook = 4;

    static void added(QObject* object)
    {
        {
            // Objects can be made in other threads as well, so the set is guarded. The lock ends
            // with the inner block, before the former hook is called: the mutex cannot be taken
            // twice, and that hook might lead back here.
            const std::lock_guard<std::mutex> lock(s_recorder->m_mutex);
            s_recorder->m_alive.insert(object);
        }
        if (s_recorder->m_previousAdd)
            reinterpret_cast<Hook>(s_recorder->m_previousAdd)(object);
    }
    static void removed(QObject* object)
    {
        {
            const std::lock_guard<std::mutex> lock(s_recorder->m_mutex);
            // Objects older than the recorder are not in the set, and erasing them does nothing.
            s_recorder->m_alive.erase(object);
        }
        if (s_recorder->m_previousRemove)
            reinterpret_cast<Hook>(s_recorder->m_previousRemove)(object);
    }

    // The hooks are plain functions without a context argument, so a static pointer is their way
    // to the recorder.
    static inline ObjectRecorder* s_recorder = nullptr;
    // Mutable, so that the const counting function can lock it.
    mutable std::mutex m_mutex;
    std::set<QObject*> m_alive;
    quintptr m_previousAdd = 0;
    quintptr m_previousRemove = 0;
};

} // namespace

class QWellPlateWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void dragSelection_data();
    void dragSelection();
    void cornerOutsideTheGrid();
    void selectionOrder();
    void setSelectedIndices();
    void proposedNames_data();
    void proposedNames();
    void cancelLeavesEverything();
    void acceptGroupsAndClears();
    void clearing_data();
    void clearing();
    void resetClearsSelection();
    void refusedGrouping();
    void paintShapes_data();
    void paintShapes();
    void paintNumberAndStatus_data();
    void paintNumberAndStatus();
    void paintSelectionAndNonWells();
    void geometry_data();
    void geometry();
    void withoutTest_data();
    void withoutTest();
};

// A skip of n leaves out n rows or columns after each one kept, starting at the low corner of the
// rectangle. Row skip 2 from A to H keeps A, D and G; column skip 1 from 1 to 12 keeps the odd
// numbers.
void QWellPlateWidgetTest::dragSelection_data()
{
    QTest::addColumn<int>("rowSkip");
    QTest::addColumn<int>("columnSkip");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain rectangle") << 0 << 0 << false << "B2"
                                     << "D4" << grid("BCD", { 2, 3, 4 });
    QTest::newRow("column skip 1, row skip 2") << 2 << 1 << false << "A1"
                                               << "H12" << grid("ADG", { 1, 3, 5, 7, 9, 11 });
    QTest::newRow("reverse drag, same cells") << 2 << 1 << false << "H12"
                                              << "A1" << grid("ADG", { 1, 3, 5, 7, 9, 11 });
    // Shows which corner counts. From B2 the rows are B and D and the columns 2, 4 and 6; counted
    // from the starting point E6 the rows would be E and C.
    QTest::newRow("reverse drag counts from the low corner") << 1 << 1 << false << "E6"
                                                             << "B2" << grid("BD", { 2, 4, 6 });
    QTest::newRow("row skip only") << 1 << 0 << false << "A3"
                                   << "E4" << grid("ACE", { 3, 4 });
    // Alt works like a skip of one in both directions.
    QTest::newRow("Alt with no skips") << 0 << 0 << true << "A1"
                                       << "D5" << grid("AC", { 1, 3, 5 });
    // With Alt the set skips of 3 and 2 are ignored, not added: C2 to F5 gives rows C and E and
    // columns 2 and 4.
    QTest::newRow("Alt overrides skips") << 3 << 2 << true << "C2"
                                         << "F5" << grid("CE", { 2, 4 });
    // Even a skip larger than the rectangle leaves its corner cell, so a drag is never without
    // result.
    QTest::newRow("skip wider than the rectangle") << 5 << 5 << false << "C3"
                                                   << "D4" << grid("C", { 3 });
}

void QWellPlateWidgetTest::dragSelection()
{
    QFETCH(int, rowSkip);
    QFETCH(int, columnSkip);
    QFETCH(bool, alt);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);
    Page page;
    page.view()->setRowSkip(rowSkip);
    page.view()->setColumnSkip(columnSkip);
    QSignalSpy changed(&page.widget, &QWellPlateWidget::selectionChanged);
    ViewInput::drag(page.view(), page.cell(from), page.cell(to), alt ? Qt::AltModifier : Qt::NoModifier);
    ViewInput::releaseModifiers(page.view()->viewport());
    QCOMPARE(sortedNames(page.widget.selectedLocations()), expected);
    // A drag passes through several positions and may announce each change, so the number of
    // signals is left open.
    QVERIFY(changed.count() >= 1);
    // The top-left corner of the rectangle is always kept.
    const CWellLocation a(from), b(to);
    // The smaller row and the smaller column are taken separately, so the corner is right for a
    // drag in any direction.
    QVERIFY(
        expected.contains(CWellLocation(qMin(a.row(), b.row()), qMin(a.column(), b.column())).toString()));
}

void QWellPlateWidgetTest::cornerOutsideTheGrid()
{
    Page page;
    const QItemSelection inside = QPlateTableView::thinnedSelection(
        page.model, page.cell("A1"), page.cell("B2"), 0, 0, Qt::NoModifier);
    QCOMPARE(inside.indexes().size(), 4);
    // Tried with and without a skip. Row 8 is one past the last row of a 96-well plate, so that
    // corner is an invalid index, and the result is an empty selection instead of one cut to the
    // grid.
    for (int skip : { 0, 1 }) {
        const QItemSelection outside = QPlateTableView::thinnedSelection(
            page.model, page.cell("A1"), page.model->index(8, 3), skip, skip, Qt::NoModifier);
        QVERIFY(outside.isEmpty());
    }
}

// Deselecting with Ctrl and selecting again moves a cell to the end of the order.
void QWellPlateWidgetTest::selectionOrder()
{
    Page page;
    ViewInput::click(page.view(), page.cell("B2"));
    ViewInput::click(page.view(), page.cell("C3"), Qt::ControlModifier);
    ViewInput::click(page.view(), page.cell("A7"), Qt::ControlModifier);
    QCOMPARE(names(page.widget.selectedLocations()), QStringList({ "B2", "C3", "A7" }));
    // Ctrl on a selected cell takes it out, and the others move up without changing their order.
    ViewInput::click(page.view(), page.cell("B2"), Qt::ControlModifier);
    QCOMPARE(names(page.widget.selectedLocations()), QStringList({ "C3", "A7" }));
    ViewInput::click(page.view(), page.cell("B2"), Qt::ControlModifier);
    ViewInput::releaseModifiers(page.view()->viewport());
    QCOMPARE(names(page.widget.selectedLocations()), QStringList({ "C3", "A7", "B2" }));
    // The anchor is the cell selected longest, here C3, and not B2, although B2 was clicked both
    // first and last.
    QCOMPARE(page.widget.anchorIndex(), page.cell("C3"));
}

void QWellPlateWidgetTest::setSelectedIndices()
{
    Page page(plate384, 3);
    // J17 and N19 both lie in quadrant 3, and their cells are found through the model because the
    // widget shows a quadrant.
    const QModelIndexList cells = page.model->indexesForLocations(
        { CWellLocation(QStringLiteral("J17")), CWellLocation(QStringLiteral("N19")) });
    page.widget.setSelectedIndices(cells);
    QCOMPARE(sortedNames(page.widget.selectedLocations()), QStringList({ "J17", "N19" }));
    // The last cell given becomes the current one, so keyboard movement goes on from there.
    QCOMPARE(page.view()->currentIndex(), cells.last());
}

// The name from the first grouping is proposed again only when both conditions hold: append mode
// and the same type. The other two rows break one condition each.
void QWellPlateWidgetTest::proposedNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sameType");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("append, same type") << int(GroupOptions::Append) << true << true;
    QTest::newRow("new group, same type") << int(GroupOptions::NewGroup) << true << false;
    QTest::newRow("append, type not grouped before") << int(GroupOptions::Append) << false << false;
}

void QWellPlateWidgetTest::proposedNames()
{
    QFETCH(int, mode);
    QFETCH(bool, sameType);
    QFETCH(bool, remembered);
    Page page;
    page.widget.setNewGroupMode(GroupOptions::NewGroupMode(mode));
    // Four free wells, so the first grouping makes a new group and leaves the existing ones alone.
    ViewInput::drag(page.view(), page.cell("E7"), page.cell("F8"));
    page.widget.groupSelectedWells(CGroupData::Standard);
    const QString first = page.proposedName();
    QCOMPARE(first, page.model->defaultGroupName(CGroupData::Standard));
    page.acceptDialog();
    QCOMPARE(
        page.test->plates()->byId(plate96)->well(CWellLocation(QStringLiteral("E7"))).group().name(), first);

    const auto secondType = sameType ? CGroupData::Standard : CGroupData::Control;
    // Another four free wells, apart from the first four, so the sizes at the end can be added up.
    ViewInput::drag(page.view(), page.cell("G7"), page.cell("H8"));
    page.widget.groupSelectedWells(secondType);
    // Read and compared before the dialog is accepted. Once the group exists its name is taken,
    // and the default moves on to another.
    const QString second = page.proposedName();
    if (remembered)
        QCOMPARE(second, first);
    else
        QCOMPARE(second, page.model->defaultGroupName(secondType));
    QVERIFY(remembered || second != first);
    page.acceptDialog();
    // Appending extends the first group by the new wells.
    const CPlateData* plate = page.test->plates()->byId(plate96);
    QCOMPARE(plate->well(CWellLocation(QStringLiteral("H8"))).group().name(), second);
    // Appending puts both blocks of four into one group, which makes 8 wells; otherwise the first
    // group keeps its 4.
    QCOMPARE(plate->wellsInGroup(plate->group(first)).size(), remembered ? 8 : 4);
}

void QWellPlateWidgetTest::cancelLeavesEverything()
{
    Page page;
    page.widget.setNewGroupMode(GroupOptions::Append);
    ViewInput::drag(page.view(), page.cell("E7"), page.cell("F8"));
    page.widget.groupSelectedWells(CGroupData::Unknown);
    page.widget.groupDialog()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(page.test->undoStack()->count(), 0);
    // Cancelling keeps the selection, so the same wells can be grouped in a second attempt without
    // a new drag.
    QCOMPARE(sortedNames(page.widget.selectedLocations()), grid("EF", { 7, 8 }));
    // Nothing was remembered: the next unknown grouping proposes the default name again.
    page.widget.groupSelectedWells(CGroupData::Unknown);
    QCOMPARE(page.proposedName(), page.model->defaultGroupName(CGroupData::Unknown));
    // Closes the dialog opened for the check above, as the last check below needs to find it
    // closed.
    page.widget.groupDialog()->reject();
    // Without a selection nothing happens.
    page.widget.clearSelection();
    page.widget.groupSelectedWells(CGroupData::Standard);
    QVERIFY(!page.widget.groupDialog()->isVisible());
}

void QWellPlateWidgetTest::acceptGroupsAndClears()
{
    Page page;
    ViewInput::drag(page.view(), page.cell("E7"), page.cell("H7"));
    page.widget.groupSelectedWells(CGroupData::Control);
    // The dialog gets the selected wells when it opens: E7, F7, G7 and H7.
    QCOMPARE(page.widget.groupDialog()->wells().size(), 4);
    page.acceptDialog();
    QCOMPARE(page.test->undoStack()->count(), 1);
    QCOMPARE(page.test->undoStack()->text(0), QStringLiteral("Create Group"));
    // The selection is kept in two places, the widget's own ordered list and the view's selection
    // model, and both have to be empty.
    QVERIFY(page.widget.selectedIndexes().isEmpty());
    QVERIFY(page.view()->selectionModel()->selection().isEmpty());
    // Read through the model, so the check also covers that the map follows the command.
    const CWellData well = page.model->data(page.cell("H7"), Qt::DisplayRole).value<CWellData>();
    QCOMPARE(well.group().type(), int(CGroupData::Control));
    page.test->undoStack()->undo();
    QCOMPARE(page.model->data(page.cell("H7"), Qt::DisplayRole).value<CWellData>().group().type(),
        int(CGroupData::Blank));
}

// The last column is the number of commands expected: clearing wells that are already free must
// not leave an empty step on the undo stack.
void QWellPlateWidgetTest::clearing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("commands");
    QTest::newRow("free wells") << "E7"
                                << "H12" << 0;
    QTest::newRow("grouped wells") << "A3"
                                   << "D6" << 1;
}

void QWellPlateWidgetTest::clearing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, commands);
    Page page;
    ViewInput::drag(page.view(), page.cell(from), page.cell(to));
    QVERIFY(!page.widget.selectedIndexes().isEmpty());
    page.widget.resetSelectedWells();
    QCOMPARE(page.test->undoStack()->count(), commands);
    // The selection goes away in both cases, even when there was nothing to clear.
    QVERIFY(page.widget.selectedIndexes().isEmpty());
    if (commands) {
        QCOMPARE(page.test->undoStack()->text(0), QStringLiteral("Clear Wells"));
        // Asking a plate for a group it no longer has gives a blank group, so this shows that the
        // control group is gone.
        QVERIFY(page.test->plates()->byId(plate96)->group(control96()).type() == CGroupData::Blank);
    }
}

// Changing a sample id resets the model, which makes old indexes worthless. The view drops its
// selection by itself at a reset, but the widget's own list has to be emptied as well.
void QWellPlateWidgetTest::resetClearsSelection()
{
    Page page;
    ViewInput::drag(page.view(), page.cell("A1"), page.cell("B2"));
    QCOMPARE(page.widget.selectedIndexes().size(), 4);
    page.test->plates()->setSampleId(plate96, CWellLocation(0, 0), QStringLiteral("changed"));
    QVERIFY(page.widget.selectedIndexes().isEmpty());
    QVERIFY(page.view()->selectionModel()->selection().isEmpty());
}

// The missing permission does not keep the dialog from opening or being accepted. The refusal
// comes when the command is to run, and it leaves both the stack and the wells untouched.
void QWellPlateWidgetTest::refusedGrouping()
{
    Page page(plate96, 0, PermissionPolicy::without(SecurityPolicy::EditLayout));
    ViewInput::drag(page.view(), page.cell("E7"), page.cell("F8"));
    page.widget.groupSelectedWells(CGroupData::Standard);
    page.acceptDialog();
    QCOMPARE(page.test->undoStack()->count(), 0);
    QCOMPARE(page.test->plates()->byId(plate96)->well(CWellLocation(QStringLiteral("E7"))).group().type(),
        int(CGroupData::Blank));
}

// Two sample points tell the shapes apart: a rounded square fills both, a circle only the one near
// the top, and a hexagon neither.
void QWellPlateWidgetTest::paintShapes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("outline");
    QTest::addColumn<bool>("squareCorner"); // a point near the square's corner is filled
    QTest::addColumn<bool>("nearTop"); // a point just below the square's top edge is filled
    QTest::newRow("standard: rounded square")
        << 0 << QColor(205, 255, 205) << QColor(Qt::darkGreen) << true << true;
    QTest::newRow("control: hexagon") << 1 << QColor(205, 205, 255) << QColor(Qt::darkBlue) << false << false;
    QTest::newRow("unknown: circle") << 2 << QColor(255, 205, 205) << QColor(Qt::red) << false << true;
    QTest::newRow("no group: white circle") << 3 << QColor(Qt::white) << QColor(Qt::black) << false << true;
}

void QWellPlateWidgetTest::paintShapes()
{
    QFETCH(int, type);
    QFETCH(QColor, fill);
    QFETCH(QColor, outline);
    QFETCH(bool, squareCorner);
    QFETCH(bool, nearTop);
    const QSize size(100, 100);
    const QImage image = renderCell(QVariant::fromValue(wellOfType(type)), size);
    // Square of side 80 centred on (50, 50): R = 40.
    const QPoint inside(50, 74);
    // The point lies 24 pixels below the centre: well within each of the shapes and away from the
    // middle.
    QCOMPARE(QColor(image.pixel(inside)), fill);
    // The point (18, 18) is 32 pixels from the centre each way, about 45 in a straight line. That
    // is outside a circle of radius 40 but inside the square, whose edges are at 10.
    const QColor corner = image.pixel(50 - 32, 50 - 32);
    QCOMPARE(corner == fill, squareCorner);
    // Outside the shape the background must be untouched, without even a trace of a blended edge.
    QCOMPARE(corner == QColor(Qt::magenta), !squareCorner);
    // The point (50, 13) is 37 pixels above the centre. A circle reaches 40 there, but a hexagon
    // with a flat side on top reaches only about 34.6.
    const QColor top = image.pixel(50, 50 - 37);
    QCOMPARE(top == fill, nearTop);
    QCOMPARE(top == QColor(Qt::magenta), !nearTop);
    // The edge pixels are antialiased blends of the outline with the background or the fill; of the
    // four outline colours, the expected one explains them best.
    const QList<QColor> outlines { QColor(Qt::darkGreen), QColor(Qt::darkBlue), QColor(Qt::red),
        QColor(Qt::black) };
    // Starts far above any possible value, since the squared distance between two colours is at
    // most 3 * 255 * 255 = 195075.
    double bestResidual = 1e9;
    QColor bestOutline;
    for (const QColor& candidate : outlines) {
        // Runs along one line from the left border towards the centre and so crosses the left edge
        // of the shape once.
        for (int x = 0; x < 50; ++x) {
            const QColor pixel = image.pixel(x, 62);
            // Plain background and plain fill say nothing about the outline, so just the pixels in
            // between are weighed.
            if (pixel == QColor(Qt::magenta) || pixel == fill)
                continue;
            // An edge pixel may blend the outline with the outside or with the fill, so both are
            // tried.
            for (const QColor& background : { QColor(Qt::magenta), fill }) {
                // The first vector leads from the background to the candidate, the second from the
                // background to the pixel. A true blend of the two lies on the line between them.
                const double d[3] = { double(candidate.red() - background.red()),
                    double(candidate.green() - background.green()),
                    double(candidate.blue() - background.blue()) };
                const double c[3] = { double(pixel.red() - background.red()),
                    double(pixel.green() - background.green()), double(pixel.blue() - background.blue()) };
                const double norm = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                // The share of the outline colour in the pixel, found by projection and held
                // between 0 and 1. A pixel halfway between magenta and dark green gives 0.5 for
                // dark green. Equal colours would divide by zero and count as 0.
                const double alpha
                    = norm > 0 ? qBound(0.0, (c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / norm, 1.0) : 0.0;
                // The squared distance of the pixel from the best blend; 0 means the candidate
                // explains it completely.
                double residual = 0.0;
                for (int k = 0; k < 3; ++k)
                    residual += (c[k] - alpha * d[k]) * (c[k] - alpha * d[k]);
                // Pixels with little outline in them are close to the background and would fit any
                // candidate, so they have no say.
                if (alpha > 0.3 && residual < bestResidual) {
                    bestResidual = residual;
                    bestOutline = candidate;
                }
            }
        }
    }
    QCOMPARE(bestOutline, outline);
}

// Status 1 has a green mark and 2 a red one; 0 and 5 show none, which the data expresses by an
// invalid colour. A replicate number of 0 means that no number is drawn.
void QWellPlateWidgetTest::paintNumberAndStatus_data()
{
    QTest::addColumn<int>("replicate");
    QTest::addColumn<int>("runStatus");
    QTest::addColumn<QColor>("statusColour"); // invalid: no icon
    QTest::newRow("no number, no status") << 0 << 0 << QColor();
    QTest::newRow("number and measured") << 7 << 1 << QColor(0x2e, 0x9d, 0x3a);
    QTest::newRow("empty scan") << 12 << 2 << QColor(0xd9, 0x34, 0x2b);
    QTest::newRow("other status") << 3 << 5 << QColor();
}

void QWellPlateWidgetTest::paintNumberAndStatus()
{
    QFETCH(int, replicate);
    QFETCH(int, runStatus);
    QFETCH(QColor, statusColour);
    const QSize size(60, 60);
    const QImage image = renderCell(QVariant::fromValue(wellOfType(0, replicate, runStatus)), size);
    // Counts dark pixels in the middle 20 by 20. The fill is light, and the outline runs near 6
    // and 54 in this cell, so darkness there can come from the number alone.
    int dark = 0;
    for (int y = 20; y < 40; ++y) {
        for (int x = 20; x < 40; ++x)
            dark += QColor(image.pixel(x, y)).lightness() < 100 ? 1 : 0;
    }
    QCOMPARE(dark > 0, replicate > 0);
    const QRectF box = QRunWellPlateDataDelegate::statusIconBox(QRect(QPoint(0, 0), size));
    // The smallest distance to the expected colour within the icon box, starting above the
    // possible maximum of 765. Without an expected colour the value is not used.
    int best = 1000;
    for (int y = int(box.top()); y < int(box.bottom()); ++y) {
        for (int x = int(box.left()); x < int(box.right()); ++x)
            best = qMin(best, statusColour.isValid() ? distance(image.pixel(x, y), statusColour) : 0);
    }
    if (statusColour.isValid()) {
        // Some tolerance is needed, since a small icon may consist largely of blended pixels.
        QVERIFY2(best < 40, qPrintable(QString::number(best)));
    } else {
        // Nothing drawn in the box beyond the shape itself.
        for (int y = int(box.top()); y < int(box.bottom()); ++y) {
            // The box is (60 - 48) / 2 = 6 pixels wide and touches the shape on its left. Just its
            // last three columns are checked, to stay clear of the outline.
            for (int x = int(box.right()) - 3; x < int(box.right()); ++x)
                QCOMPARE(QColor(image.pixel(x, y)), QColor(Qt::magenta));
        }
    }
}

void QWellPlateWidgetTest::paintSelectionAndNonWells()
{
    const QImage selected = renderCell(QVariant::fromValue(wellOfType(2)), QSize(50, 50), true);
    // A pixel in the corner lies outside the circle, so it shows the highlight behind the shape.
    QCOMPARE(QColor(selected.pixel(1, 1)), QColor(0, 120, 215));
    const QImage text = renderCell(QStringLiteral("not a well"), QSize(50, 50));
    // A value that is no well leaves the cell unpainted; every seventh pixel each way is sampled.
    for (int y = 0; y < 50; y += 7) {
        for (int x = 0; x < 50; x += 7)
            QCOMPARE(QColor(text.pixel(x, y)), QColor(Qt::magenta));
    }
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QVariant::fromValue(CWellData()), Qt::EditRole);
    model.setData(model.index(1, 0), QStringLiteral("x"), Qt::EditRole);
    QRunWellPlateDataDelegate delegate;
    QStyleOptionViewItem option;
    // The fixed size applies to cells that hold a well. Other values get a different size hint.
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(40, 40));
    QVERIFY(delegate.sizeHint(option, model.index(1, 0)) != QSize(40, 40));
}

// The icon side is half the width left beside the shape, held between 2 and 16: (40 - 32) / 2 = 4,
// (20 - 16) / 2 = 2, and (200 - 48) / 2 = 76, which is cut to 16.
void QWellPlateWidgetTest::geometry_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("iconSide");
    // side: the smaller of 80% of width and height; icon: the free box at the top right, 2..16.
    QTest::newRow("square 40") << QSize(40, 40) << 32.0 << 4.0;
    QTest::newRow("narrow, side follows width") << QSize(20, 60) << 16.0 << 2.0;
    QTest::newRow("wide, icon capped at 16") << QSize(200, 60) << 48.0 << 16.0;
}

void QWellPlateWidgetTest::geometry()
{
    QFETCH(QSize, cell);
    QFETCH(double, side);
    QFETCH(double, iconSide);
    // The cell does not start at the origin, so a calculation that forgets the cell's position
    // gives a wrong centre.
    const QRect rect(QPoint(10, 20), cell);
    const QRectF square = QRunWellPlateDataDelegate::shapeSquare(rect);
    QCOMPARE(square.width(), side);
    QCOMPARE(square.height(), side);
    QCOMPARE(square.center(), QPointF(10 + cell.width() / 2.0, 20 + cell.height() / 2.0));
    const QRectF icon = QRunWellPlateDataDelegate::statusIconBox(rect);
    QCOMPARE(icon.width(), iconSide);
    // The icon ends flush with the cell's right edge at 10 + width, while QRect::right() would
    // give one less.
    QCOMPARE(icon.right(), double(10 + cell.width()));
    QCOMPARE(icon.top(), 20.0);
}

// Each text selects a branch in the test; "selection set" is the one left for the final else.
// "model taken" clicks like the first row, but on a widget that had a model for a while.
void QWellPlateWidgetTest::withoutTest_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("click") << "click";
    QTest::newRow("drag") << "drag";
    QTest::newRow("double click") << "double click";
    QTest::newRow("keys") << "keys";
    QTest::newRow("group and clear") << "group and clear";
    QTest::newRow("selection set") << "selection set";
    QTest::newRow("model given and taken away") << "model taken";
}

// A map made without a test builds none for a stand-in; it shows empty, and input and its own
// actions leave it as it is.
void QWellPlateWidgetTest::withoutTest()
{
    QFETCH(QString, input);
    // Checked before a recorder is made, because its constructor writes into the hook table.
    QVERIFY(ObjectRecorder::hooksKnown());
    std::unique_ptr<QWellPlateWidget> widget;
    {
        // Stands just around the construction of the widget, which is declared outside and
        // outlives the block. The document that one case builds later is therefore not counted.
        const ObjectRecorder recorder;
        widget = std::make_unique<QWellPlateWidget>();
        QCOMPARE(recorder.aliveOf("CTest"), 0);
        QCOMPARE(recorder.aliveOf("QPlateMapModel"), 0);
    }
    QVERIFY(!widget->model());
    QSharedPointer<CTest> test;
    if (input == QLatin1String("model taken")) {
        test = build();
        // Here the map does get a document, and loses it again at once; from then on it has to
        // behave like one that never had a model.
        widget->setModel(new QPlateMapModel(test, plate96, widget.get()));
        widget->setModel(nullptr);
        QVERIFY(!widget->model());
    }
    widget->resize(720, 480);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    // Made after the model was taken away, so it counts signals caused by the input below and not
    // by that change.
    QSignalSpy changed(widget.get(), &QWellPlateWidget::selectionChanged);

    QPlateTableView* view = widget->tableView();
    QWidget* viewport = view->viewport();
    const QPoint middle = viewport->rect().center();
    if (input == QLatin1String("click") || input == QLatin1String("model taken")) {
        // A plain click and then one with Shift, which in a filled table would select everything
        // between the two points.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, middle);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    } else if (input == QLatin1String("drag")) {
        ViewInput::dragPoints(view, QPoint(5, 5), middle, Qt::AltModifier);
    } else if (input == QLatin1String("double click")) {
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, middle);
    } else if (input == QLatin1String("keys")) {
        view->setFocus();
        // Shift with Down would extend a selection and Ctrl with A would select everything; an
        // empty table offers neither a cell to work on.
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    } else if (input == QLatin1String("group and clear")) {
        widget->groupSelectedWells(CGroupData::Standard);
        widget->resetSelectedWells();
        widget->clearSelection();
    } else {
        // Both harmless-looking extremes: a list whose one index is invalid, and an empty list.
        widget->setSelectedIndices({ QModelIndex() });
        widget->setSelectedIndices({});
    }
    ViewInput::releaseModifiers(viewport);
    // Grabbing makes the widget paint itself, so drawing without a model is covered too.
    QVERIFY(!widget->grab().isNull());

    QVERIFY(widget->selectedIndexes().isEmpty());
    QVERIFY(widget->selectedLocations().isEmpty());
    QVERIFY(!widget->anchorIndex().isValid());
    QVERIFY(!widget->groupDialog()->isVisible());
    // Stricter than an empty selection at the end: a selection made and dropped on the way would
    // have sent a signal.
    QCOMPARE(changed.count(), 0);
    // Applies to the case that had a document: its undo stack shows that nothing reached it after
    // the model was taken away.
    if (test)
        QCOMPARE(test->undoStack()->count(), 0);
}

QTEST_MAIN(QWellPlateWidgetTest)
#include "tst_qwellplatewidget.moc"
