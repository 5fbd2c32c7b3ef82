/*
 * Builds the editing page for one plate or quadrant and keeps its plate map and two well tables
 * working on the same data. Each table reads a source model through a display-format proxy and
 * then a filter proxy, while the map has its own model over the same test. Selecting wells on the
 * map highlights their rows in the visible table, and focusing a table clears the map selection.
 * The selection and the edit permission together decide which actions are enabled. Pasting and
 * renumbering go to the test as commands, and clipboard actions are routed by whichever view has
 * focus.
 */
#include "PlateEditorWidget.h"
#include "ui_PlateEditorWidget.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "DecimalNumberDelegate.h"
#include "DisplayFormatProxyModel.h"
#include "MultiAnalytePlateTableModel.h"
#include "PlateFilterProxyModel.h"
#include "QPlateMapModel.h"
#include "QPlateTableView.h"
#include "QSplitterController.h"
#include "QWellPlateWidget.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "SingleAnalytePlateTableModel.h"
#include "ViewClipboard.h"
#include "WellClipboard.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTableView>
#include <QToolBar>

// The base class is initialised before the members, so it can still read test->plates() before the
// pointer is moved into m_test. From then on the parameter is empty, and the body must use m_test.
PlateEditorWidget::PlateEditorWidget(
    int plateId, QSharedPointer<CTest> test, QWidget* parent, const CWellLocation::LocationType& locationType)
    : GenericTestDataWidget(plateId, test->plates(), parent)
    , m_test(std::move(test))
    , m_locationType(locationType)
    , m_ui(std::make_unique<Ui::PlateEditorWidget>())
{
    m_ui->setupUi(this);
    m_ui->actionGroup_As_Standard->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/standard_curve.png")));
    m_ui->actionGroup_As_Control->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/control.png")));
    m_ui->actionGroup_As_Unknown->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/unknown.png")));
    m_ui->actionClear_Wells->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/Delete-48.png")));
    m_ui->actionCut->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/cut.png")));
    m_ui->actionCopy->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/copy.png")));
    m_ui->actionPaste->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/paste.png")));
    m_ui->actionHide_Replicates->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/Sort Right-48.png")));
    m_ui->actionShow_Replicates->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/Sort Down-48.png")));
    m_ui->actionHide_Right_Panel->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-right-navigation-toolbar-48.png")));
    m_ui->actionRenumber_Replicates->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/Circled 1-48.png")));

    // hasFocus() on a page also reports the focus of its proxy. The copy and paste handlers depend
    // on this when they ask a page, not its table, whether it is focused.
    m_ui->m_multiAnalytePage->setFocusProxy(m_ui->m_multiAnalyteTable);
    // The permission is read once, here, and a test without a security policy leaves the page
    // read-only. updateButtonState() reuses the stored answer.
    m_editable
        = m_test->securityPolicy() && m_test->securityPolicy()->hasPermission(SecurityPolicy::EditLayout);
    m_ui->m_singleAnalytePage->setFocusProxy(m_ui->m_singleAnalyteTable);

    m_singleAnalyteModel = new SingleAnalytePlateTableModel(m_test, plateId, this, locationType);
    m_multiAnalyteModel = new MultiAnalytePlateTableModel(plateId, m_test, locationType, this);

    // Each chain runs from table model to format proxy to filter proxy to view. Filtering is
    // therefore the last step, and row numbers in a view are those of the filter, not of the table
    // model.
    auto* singleFormat = new DisplayFormatProxyModel(m_test, this);
    singleFormat->setSourceModel(m_singleAnalyteModel);
    auto* multiFormat = new DisplayFormatProxyModel(m_test, this);
    multiFormat->setSourceModel(m_multiAnalyteModel);
    m_singleAnalyteFilter = new PlateFilterProxyModel(false, false, this);
    m_singleAnalyteFilter->setSourceModel(singleFormat);
    m_multiAnalyteFilter = new PlateFilterProxyModel(false, false, this);
    m_multiAnalyteFilter->setSourceModel(multiFormat);
    m_singleAnalyteFilter->setShowUngrouped(false);
    m_multiAnalyteFilter->setShowUngrouped(false);

    m_ui->m_singleAnalyteTable->setModel(m_singleAnalyteFilter);
    m_ui->m_singleAnalyteTable->resizeColumnsToContents();
    m_ui->m_multiAnalyteTable->setModel(m_multiAnalyteFilter);
    m_ui->m_multiAnalyteTable->resizeColumnsToContents();
    m_ui->m_singleAnalyteTable->sortByColumn(2, Qt::AscendingOrder);
    m_ui->m_multiAnalyteTable->sortByColumn(2, Qt::AscendingOrder);

    // A view does not take ownership of its delegate, so the page is made the parent and deletes
    // it.
    m_ui->m_singleAnalyteTable->setItemDelegate(new DecimalNumberDelegate(this));
    m_ui->m_multiAnalyteTable->setItemDelegate(new DecimalNumberDelegate(true, this));
    // Widths again with the delegates, so values with their units fit on one line.
    m_ui->m_singleAnalyteTable->resizeColumnsToContents();
    m_ui->m_multiAnalyteTable->resizeColumnsToContents();

    m_plateMapModel = new QPlateMapModel(m_test, plateId, this, locationType);
    m_ui->m_plateMap->setModel(m_plateMapModel);

    // The plate map's size hint would leave the tool box no room to show its pages.
    m_ui->m_toolBoxWidget->setMinimumWidth(240);
    m_ui->m_leftRightSplitter->setStretchFactor(0, 5);
    m_ui->m_leftRightSplitter->setStretchFactor(1, 1);
    m_splitterController = new QSplitterController(this);
    m_splitterController->setHorizontalSplitter(m_ui->m_leftRightSplitter);
    m_splitterController->setVerticalSplitter(m_ui->m_verticalSplitter);

    connect(
        m_ui->m_plateMap, &QWellPlateWidget::selectionChanged, this, &PlateEditorWidget::updateButtonState);
    connect(m_ui->m_plateMap, &QWellPlateWidget::selectionChanged, this,
        &PlateEditorWidget::highlightSelectedWellInTable);
    CPlates* plates = m_test->plates();
    connect(plates, &CTestDataManager::dataChanged, this, &PlateEditorWidget::nameChanged);
    connect(plates, &CTestDataManager::dataChanged, this, &PlateEditorWidget::updateButtonState);
    connect(plates, &CPlates::plateSizeChanged, this, &PlateEditorWidget::plateSizeChanged);
    // setModel() gives a view a new selection model, so these connections have to come after the
    // models are set. Setting another model later would leave them attached to the old selection
    // model.
    connect(m_ui->m_multiAnalyteTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &PlateEditorWidget::updateButtonState);
    connect(m_ui->m_singleAnalyteTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &PlateEditorWidget::updateButtonState);

    m_ui->m_singleAnalyteTable->installEventFilter(this);
    m_ui->m_multiAnalyteTable->installEventFilter(this);

    // Until the first selection change the well actions stand enabled, as far as
    // permitted.
    m_ui->actionRenumber_Replicates->setEnabled(m_editable);
    for (QAction* action : { m_ui->actionGroup_As_Standard, m_ui->actionGroup_As_Control,
             m_ui->actionGroup_As_Unknown, m_ui->actionClear_Wells, m_ui->actionCut, m_ui->actionPaste })
        action->setEnabled(m_editable);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
PlateEditorWidget::~PlateEditorWidget() = default;

// Joins name and quadrant into one key, so pages for different quadrants of the same plate differ.
// A plate named "A1" with a location type whose value is 2 gives "A1Quad2".
QString PlateEditorWidget::editorKey(const QString& plateName, CWellLocation::LocationType locationType)
{
    return plateName + QStringLiteral("Quad") + QString::number(int(locationType));
}

QToolBox* PlateEditorWidget::toolBoxWidget() const
{
    return m_ui->m_toolBoxWidget;
}

QWellPlateWidget* PlateEditorWidget::plateMap() const
{
    return m_ui->m_plateMap;
}

// Leaves one active selection: when a table takes focus, the map gives up its own. The event is
// only observed and still goes to the base class, so the table handles its focus as usual.
bool PlateEditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn
        && (watched == m_ui->m_singleAnalyteTable || watched == m_ui->m_multiAnalyteTable)) {
        m_ui->m_plateMap->clearSelection();
        updateButtonState();
    }
    return GenericTestDataWidget::eventFilter(watched, event);
}

// The base handler runs first, and the object name is then built from m_name as that call leaves
// it. Code that finds a page by its editorKey() depends on the name following a rename.
void PlateEditorWidget::nameChanged(int id)
{
    GenericTestDataWidget::nameChanged(id);
    setObjectName(editorKey(m_name, CWellLocation::LocationType(m_locationType)));
}

// Selects the group's wells on the map and moves the focus there. An empty name, a plate that no
// longer exists, a Blank group or a group with no wells on this page leaves the present selection
// and focus as they are.
void PlateEditorWidget::selectWellsWithGroup(QString groupName)
{
    if (groupName.isEmpty())
        return;
    const CPlateData* plate = m_test->plates()->byId(m_id);
    if (!plate)
        return;
    const CGroupData group = plate->group(groupName);
    if (group.type() == CGroupData::Blank)
        return;
    const QModelIndexList indexes = m_plateMapModel->indexesForLocations(plate->wellsInGroup(group));
    if (indexes.isEmpty())
        return;
    m_ui->m_plateMap->setSelectedIndices(indexes);
    m_ui->m_plateMap->setFocus(Qt::OtherFocusReason);
}

void PlateEditorWidget::setRowSkip(int rowSkip)
{
    m_ui->m_plateMap->tableView()->setRowSkip(rowSkip);
}

void PlateEditorWidget::setColumnSkip(int colSkip)
{
    m_ui->m_plateMap->tableView()->setColumnSkip(colSkip);
}

void PlateEditorWidget::setNewGroupMode(GroupOptions::NewGroupMode mode)
{
    m_ui->m_plateMap->setNewGroupMode(mode);
}

// Copying changes nothing, so it needs only a selected well; the other actions also need edit
// permission. Renumbering is left out because it works on the whole plate and does not depend on a
// selection.
void PlateEditorWidget::updateButtonState()
{
    const bool selected = !m_ui->m_plateMap->selectedIndexes().isEmpty();
    m_ui->actionCopy->setEnabled(selected);
    for (QAction* action : { m_ui->actionGroup_As_Standard, m_ui->actionGroup_As_Control,
             m_ui->actionGroup_As_Unknown, m_ui->actionClear_Wells, m_ui->actionCut, m_ui->actionPaste })
        action->setEnabled(selected && m_editable);
}

// A quadrant page makes sense only while its plate has 384 wells, so a change to another size
// announces that the page's data is gone. A whole-plate page suits every size, and a plate that
// can't be found emits nothing here.
void PlateEditorWidget::plateSizeChanged()
{
    if (m_locationType == CWellLocation::WholePlate)
        return;
    const CPlateData* plate = m_test->plates()->byId(m_id);
    if (plate && plate->plateSize() != CPlateData::Plate384)
        emit dataNoLongerValid();
}

void PlateEditorWidget::highlightSelectedWellInTable()
{
    // Clearing the map also arrives here, with no wells. Returning early keeps the table's
    // selection, which matters when the map was cleared because the user had just focused that
    // table.
    const QList<CWellLocation> wells = m_ui->m_plateMap->selectedLocations();
    if (wells.isEmpty())
        return;
    // Searching below the current page finds the table being shown, so the hidden one is not
    // touched.
    QTableView* table = m_ui->m_tableStackedWidget->currentWidget()->findChild<QTableView*>();
    if (!table || !table->model())
        return;
    table->clearSelection();
    // Only the last well in the list is looked up, by the text in the table's first two columns.
    // The column is counted from zero, so a well in row "B" with column 2 matches rows that show
    // "B" and "3".
    const auto type = CWellLocation::LocationType(m_locationType);
    const QString rowText(wells.last().rowLetter(type));
    const QString columnText = QString::number(wells.last().column(type) + 1);
    const QAbstractItemModel* model = table->model();
    // The loop does not stop at the first match, because a well can fill several rows. Rows
    // removed by the filter are not in this model and can't be highlighted.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == rowText
            && model->index(row, 1).data().toString() == columnText) {
            // Every row of the well, whatever modifiers the user holds (selectRow would follow them).
            table->selectionModel()->select(
                model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            table->scrollTo(model->index(row, 0), QAbstractItemView::EnsureVisible);
        }
    }
}

// Puts the selected wells on the clipboard together with the map's anchor cell; pasteWells()
// passes the anchor of its own moment when it works out the targets. The clipboard takes ownership
// of the mime data.
void PlateEditorWidget::copyWells()
{
    const QModelIndexList cells = m_ui->m_plateMap->selectedIndexes();
    if (cells.isEmpty())
        return;
    QGuiApplication::clipboard()->setMimeData(
        WellClipboard::copy(*m_plateMapModel, cells, m_ui->m_plateMap->anchorIndex()), QClipboard::Clipboard);
}

// Needs a selection to paste at and well data on the clipboard; other formats or content that
// fails to decode end the paste before any change. The targets go to the test in a single command.
void PlateEditorWidget::pasteWells()
{
    if (m_ui->m_plateMap->selectedIndexes().isEmpty())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(WellClipboard::mimeType()))
        return;
    WellClipboard::Content content;
    if (!WellClipboard::decode(data->data(WellClipboard::mimeType()), &content))
        return;
    const QMap<CWellLocation, CWellData> targets
        = WellClipboard::pasteTargets(content, *m_plateMapModel, m_ui->m_plateMap->anchorIndex());
    m_test->executeCommand(Commands::pasteWells(m_id, targets, m_test->plates()));
}

void PlateEditorWidget::on_actionGroup_As_Standard_triggered()
{
    m_ui->m_plateMap->groupSelectedWells(CGroupData::Standard);
}

void PlateEditorWidget::on_actionGroup_As_Control_triggered()
{
    m_ui->m_plateMap->groupSelectedWells(CGroupData::Control);
}

void PlateEditorWidget::on_actionGroup_As_Unknown_triggered()
{
    m_ui->m_plateMap->groupSelectedWells(CGroupData::Unknown);
}

void PlateEditorWidget::on_actionClear_Wells_triggered()
{
    m_ui->m_plateMap->resetSelectedWells();
}

// The copy must come before the reset, since it reads the wells that the reset is about to clear.
// Without focus on the map nothing is cut, so a focused table can't cause wells to be cleared.
void PlateEditorWidget::on_actionCut_triggered()
{
    if (!m_ui->m_plateMap->tableHasFocus())
        return;
    copyWells();
    m_ui->m_plateMap->resetSelectedWells();
}

// The map is asked first and copies whole wells in its own format. A focused table instead puts
// its selection on the clipboard as tab-separated text, with the C locale passed so that numbers
// do not follow the user's regional settings.
void PlateEditorWidget::on_actionCopy_triggered()
{
    if (m_ui->m_plateMap->tableHasFocus()) {
        copyWells();
        return;
    }
    QTableView* table = nullptr;
    if (m_ui->m_singleAnalytePage->hasFocus())
        table = m_ui->m_singleAnalyteTable;
    else if (m_ui->m_multiAnalytePage->hasFocus())
        table = m_ui->m_multiAnalyteTable;
    if (table) {
        QGuiApplication::clipboard()->setText(
            copyTableSelection(table, false, false, QStringLiteral("\t"), QLocale::c()),
            QClipboard::Clipboard);
    }
}

// Follows the same focus routing as copying; with focus elsewhere, nothing is pasted.
void PlateEditorWidget::on_actionPaste_triggered()
{
    if (m_ui->m_plateMap->tableHasFocus())
        pasteWells();
    else if (m_ui->m_singleAnalytePage->hasFocus())
        pasteIntoEditableTable(m_ui->m_singleAnalyteTable);
    else if (m_ui->m_multiAnalytePage->hasFocus())
        pasteIntoEditableTable(m_ui->m_multiAnalyteTable);
}

// Both filters are switched, although one table is hidden, so that changing the analyte mode keeps
// the same choice.
void PlateEditorWidget::on_actionHide_Replicates_triggered()
{
    m_singleAnalyteFilter->setShowReplicates(false);
    m_multiAnalyteFilter->setShowReplicates(false);
}

void PlateEditorWidget::on_actionShow_Replicates_triggered()
{
    m_singleAnalyteFilter->setShowReplicates(true);
    m_multiAnalyteFilter->setShowReplicates(true);
}

void PlateEditorWidget::on_actionHide_Right_Panel_triggered()
{
    m_splitterController->toggleRightPanelCollapsed();
}

// The menu borrows the page's own actions, so their enabled state is the one set by
// updateButtonState(), and deleting the menu leaves them alive.
QMenu* PlateEditorWidget::createPlateMapMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->addAction(m_ui->actionGroup_As_Standard);
    menu->addAction(m_ui->actionGroup_As_Control);
    menu->addAction(m_ui->actionGroup_As_Unknown);
    menu->addAction(m_ui->actionClear_Wells);
    menu->addSeparator();
    menu->addAction(m_ui->actionCut);
    menu->addAction(m_ui->actionCopy);
    menu->addAction(m_ui->actionPaste);
    return menu;
}

QMenu* PlateEditorWidget::createTableMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->addAction(m_ui->actionShow_Replicates);
    menu->addAction(m_ui->actionHide_Replicates);
    return menu;
}

void PlateEditorWidget::runMenu(QMenu* menu, const QPoint& globalPos)
{
    // exec() runs its own event loop, during which the page may be closed and its child menu
    // deleted with it. The guard then turns null and the delete does nothing; a plain pointer
    // would be deleted twice. Members must not be used after exec() returns.
    QPointer<QMenu> guard(menu);
    menu->exec(globalPos);
    delete guard.data();
}

void PlateEditorWidget::on_m_plateMap_customContextMenuRequested(const QPoint& pos)
{
    runMenu(createPlateMapMenu(this), m_ui->m_plateMap->mapToGlobal(pos));
}

void PlateEditorWidget::on_m_singleAnalyteTable_customContextMenuRequested(const QPoint& pos)
{
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the table would shift the menu by the size of the headers.
    runMenu(createTableMenu(this), m_ui->m_singleAnalyteTable->viewport()->mapToGlobal(pos));
}

void PlateEditorWidget::on_m_multiAnalyteTable_customContextMenuRequested(const QPoint& pos)
{
    runMenu(createTableMenu(this), m_ui->m_multiAnalyteTable->viewport()->mapToGlobal(pos));
}

void PlateEditorWidget::on_actionRenumber_Replicates_triggered()
{
    m_test->executeCommand(Commands::renumberReplicates(m_id, m_test->plates()));
}

void PlateEditorWidget::switchToSingleAnalyteMode()
{
    m_ui->m_tableStackedWidget->setCurrentWidget(m_ui->m_singleAnalytePage);
}

// Without at least one plate and one analyte the request is ignored and the current page stays in
// front.
void PlateEditorWidget::switchToMultiAnalyteMode()
{
    if (m_test->plates()->ids().isEmpty() || m_test->analytes()->ids().isEmpty())
        return;
    m_ui->m_tableStackedWidget->setCurrentWidget(m_ui->m_multiAnalytePage);
}

// Plain literals, unlike the translated title(), so the values stay the same in every language.
QStringList PlateEditorWidget::filterValues()
{
    return { QStringLiteral("Expected Concentration"), QStringLiteral("Dilution Factor") };
}

// Reaches only the table in front, and each mode filters by a different property: analyte rows in
// one, statistic rows in the other. The hidden table keeps the filter it had.
void PlateEditorWidget::applyFilterValue(const QString& value)
{
    if (m_ui->m_tableStackedWidget->currentWidget() == m_ui->m_singleAnalytePage)
        m_singleAnalyteFilter->setAnalyteRowFilter(value);
    else
        m_multiAnalyteFilter->setStatisticRowFilter(value);
}

// Appends to a bar that may already hold entries, hence the leading separator. The same action
// objects serve toolbar, menus and context menus, so one change of state shows in all of them.
void PlateEditorWidget::populateToolBar(QToolBar* toolBar)
{
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionGroup_As_Standard);
    toolBar->addAction(m_ui->actionGroup_As_Control);
    toolBar->addAction(m_ui->actionGroup_As_Unknown);
    toolBar->addAction(m_ui->actionClear_Wells);
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionCut);
    toolBar->addAction(m_ui->actionCopy);
    toolBar->addAction(m_ui->actionPaste);
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionRenumber_Replicates);
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionShow_Replicates);
    toolBar->addAction(m_ui->actionHide_Replicates);
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionHide_Right_Panel);
}

// Takes the editing actions only; those for replicates and the right panel go to
// populateViewMenu().
void PlateEditorWidget::populateEditMenu(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_ui->actionGroup_As_Standard);
    menu->addAction(m_ui->actionGroup_As_Control);
    menu->addAction(m_ui->actionGroup_As_Unknown);
    menu->addAction(m_ui->actionClear_Wells);
    menu->addSeparator();
    menu->addAction(m_ui->actionCut);
    menu->addAction(m_ui->actionCopy);
    menu->addAction(m_ui->actionPaste);
    menu->addSeparator();
    menu->addAction(m_ui->actionRenumber_Replicates);
}

void PlateEditorWidget::populateViewMenu(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_ui->actionShow_Replicates);
    menu->addAction(m_ui->actionHide_Replicates);
    menu->addSeparator();
    menu->addAction(m_ui->actionHide_Right_Panel);
}

QString PlateEditorWidget::title()
{
    return tr("Plate");
}
