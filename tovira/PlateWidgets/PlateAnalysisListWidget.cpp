/*
 * Shows the plates of a test with their groups in a tree and reports which plate, part of a plate
 * and group the user chose. A current-row change, click, activation, right click or activateRow()
 * ends in handleActivated(), which works out the names from the row's place in the tree and emits
 * showPlateMapEditor(). setTest() replaces the tree model and connects its selection;
 * setEditable() decides whether the plate actions and the context menu are available. The context
 * menu renames rows and adds groups to experiments by commands on the test, while plates are
 * created and removed through the tree model.
 */
#include "PlateAnalysisListWidget.h"
#include "ui_PlateAnalysisListWidget.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CGroupData.h"
#include "CTest.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "QPlateGroupTreeModel.h"
#include "QTestDataListController.h"
#include "QWellLocationRenderingDelegate.h"
#include "ResourceIcons.h"

#include <QMenu>
#include <QPointer>

namespace {

// Names come from input files; in a menu entry "&" would mark a shortcut.
QString menuText(QString text)
{
    // A group "A&B" becomes "A&&B" in the menu text and is displayed as "A&B".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// The remove action is handed to the controller before setEditable(), which sets the disabled
// levels for that action.
PlateAnalysisListWidget::PlateAnalysisListWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::PlateAnalysisListWidget>())
{
    m_ui->setupUi(this);
    m_ui->actionCreate_New_Plate->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/Plus-48.png")));
    m_ui->actionRemove_Plate->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/Minus-48.png")));
    m_ui->treeView->setItemDelegate(new QWellLocationRenderingDelegate(this));
    m_controller = new QTestDataListController(m_ui->treeView->selectionModel(), this);
    m_controller->addAction(m_ui->actionRemove_Plate);
    setEditable(true);
    m_ui->m_plateActionsWidget->hide();
    setFocusProxy(m_ui->treeView);
}

PlateAnalysisListWidget::~PlateAnalysisListWidget() = default;

QTreeView* PlateAnalysisListWidget::treeView() const
{
    return m_ui->treeView;
}

QAction* PlateAnalysisListWidget::removePlateAction() const
{
    return m_ui->actionRemove_Plate;
}

QAction* PlateAnalysisListWidget::renameAction() const
{
    return m_ui->actionRename;
}

QAction* PlateAnalysisListWidget::createPlateAction() const
{
    return m_ui->actionCreate_New_Plate;
}

// Builds a new model for the test and drops the old one. The view creates a new selection model in
// setModel() but deletes neither its old model nor the old selection, so both are remembered first
// and deleted once the view has let go of them.
void PlateAnalysisListWidget::setTest(QSharedPointer<CTest> test)
{
    m_test = std::move(test);
    QPlateGroupTreeModel* oldModel = m_model;
    QItemSelectionModel* oldSelection = m_ui->treeView->selectionModel();
    m_model = new QPlateGroupTreeModel(m_test, this);
    m_ui->treeView->setModel(m_model);
    delete oldSelection;
    delete oldModel;
    QItemSelectionModel* selection = m_ui->treeView->selectionModel();
    m_controller->setSelectionModel(selection);
    // Opens the parent of new rows so that added ones are visible at once. Connections to the old
    // model and selection ended with those objects, so they are made again here.
    connect(m_model, &QAbstractItemModel::rowsInserted, m_ui->treeView,
        [this](const QModelIndex& parent) { m_ui->treeView->expand(parent); });
    connect(selection, &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { handleActivated(current); });
    m_ui->treeView->expandAll();
}

void PlateAnalysisListWidget::setEditable(bool editable)
{
    m_editable = editable;
    // The levels are set afresh, so a panel made editable again enables removal on plate rows.
    m_controller->clearDisabledLevels(m_ui->actionRemove_Plate);
    // Levels count the depth in the tree, with plates at 0. An editable panel therefore allows
    // removal on plates but not on the rows below them; otherwise removal is disabled on each
    // level.
    m_controller->setDisabledLevels(
        m_ui->actionRemove_Plate, editable ? QList<int> { 1, 2 } : QList<int> { 0, 1, 2 });
    for (QAction* action : { m_ui->actionCreate_New_Plate, m_ui->actionRemove_Plate, m_ui->actionRename })
        action->setEnabled(editable);
}

void PlateAnalysisListWidget::activateRow(int row)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->index(row, 0);
    // Changing the current row already calls handleActivated() through currentChanged. The direct
    // call below covers a row that was current before, for which no signal is sent.
    m_ui->treeView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::Select | QItemSelectionModel::Current);
    handleActivated(index);
}

void PlateAnalysisListWidget::clearSelection()
{
    m_ui->treeView->clearSelection();
}

void PlateAnalysisListWidget::updateRemoveText(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Rows for a part of a plate also have a plate id, so a plate is recognised by having an id
    // and no parent.
    const bool plateRow = index.data(PlateIdRole).isValid() && !index.parent().isValid();
    m_ui->actionRemove_Plate->setText(
        plateRow ? tr("Remove ") + quoted(menuText(index.data().toString())) : QString());
}

// A row with a plate id is a plate or, below one, a part of it; other rows are groups, which sit
// under a plate or under a part. The third part of plate "P1" has row 2 and gives "P1" with
// location 3 and no group; a group "S" below it gives the same with group "S". A group directly
// under "P1" gives the whole plate.
void PlateAnalysisListWidget::handleActivated(QModelIndex index)
{
    updateRemoveText(index);
    if (!index.isValid())
        return;
    QString plateName;
    CWellLocation::LocationType location = CWellLocation::WholePlate;
    QString groupName;
    const QModelIndex parent = index.parent();
    if (index.data(PlateIdRole).isValid()) {
        if (!parent.isValid()) {
            plateName = index.data().toString();
        } else {
            plateName = parent.data().toString();
            location = CWellLocation::LocationType(index.row() + 1);
        }
    } else if (parent.isValid()) {
        groupName = index.data().toString();
        if (!parent.parent().isValid()) {
            plateName = parent.data().toString();
        } else {
            plateName = parent.parent().data().toString();
            // Here the parent's row gives the location, since the group's own row is its place
            // among the groups.
            location = CWellLocation::LocationType(parent.row() + 1);
        }
    }
    if (!plateName.isEmpty())
        emit showPlateMapEditor(plateName, location, groupName);
}

// Returns null when the panel is not editable, and an empty menu when no row was hit. The caller
// deletes the menu.
QMenu* PlateAnalysisListWidget::createContextMenu(const QModelIndex& index, QWidget* parent)
{
    if (!m_editable)
        return nullptr;
    auto* menu = new QMenu(parent);
    if (!index.isValid() || !m_test)
        return menu;

    const QString name = index.data().toString();
    m_ui->actionRename->setText(tr("Rename ") + quoted(menuText(name)));
    menu->addAction(m_ui->actionRename);

    const bool plateRow = index.data(PlateIdRole).isValid();
    if (!plateRow) {
        const CGroupData group = index.data(GroupDataRole).value<CGroupData>();
        CExperiments* experiments = m_test->experiments();
        const QList<int> experimentIds = experiments->ids();
        // The actions capture the test itself, not the member, so they keep working on the test
        // the menu was built for.
        const QSharedPointer<CTest> test = m_test;
        if (group.type() == CGroupData::Standard) {
            QMenu* standards = menu->addMenu(tr("Add as Standard Curve"));
            for (int id : experimentIds) {
                // Offers the experiments that list this group among their unused standards.
                if (!test->unusedStandardGroups(id).contains(name))
                    continue;
                QAction* action = standards->addAction(menuText(experiments->byId(id)->name()));
                connect(action, &QAction::triggered, this, [test, id, name] {
                    test->executeCommand(Commands::addStandardCurve(
                        id, test->experiments(), name, test->analytes()->defaultFitMap(), true));
                });
            }
            if (standards->isEmpty())
                delete standards->menuAction();
        }
        QMenu* samples = menu->addMenu(tr("Add as Sample Group"));
        const QColor color = CGroupData::colorForType(group.type());
        for (int id : experimentIds) {
            const CExperimentData* experiment = experiments->byId(id);
            QMenu* curves = samples->addMenu(menuText(experiment->name()));
            const QList<ExperimentCurve> curveList = experiment->curves();
            for (int c = 0; c < curveList.size(); ++c) {
                if (curveList.at(c).sampleGroups().contains(name))
                    continue;
                // The command gets c, the curve's index in the experiment, not its place in the
                // menu. If curve 0 already contains the group, the first entry stands for curve 1.
                QAction* action = curves->addAction(menuText(curveList.at(c).standardName()));
                connect(action, &QAction::triggered, this, [test, id, c, name, color] {
                    test->executeCommand(Commands::addSampleGroup(id, test->experiments(), c, name, color));
                });
            }
            // Empty submenus are removed from the inside out: once the experiments without a
            // usable curve are gone, the check below can tell whether the outer menu is empty too.
            if (curves->isEmpty())
                delete curves->menuAction();
        }
        if (samples->isEmpty())
            delete samples->menuAction();
    } else if (!index.parent().isValid()) {
        m_ui->actionRemove_Plate->setText(tr("Remove ") + quoted(menuText(name)));
    }
    return menu;
}

void PlateAnalysisListWidget::on_treeView_customContextMenuRequested(QPoint pos)
{
    const QModelIndex index = m_ui->treeView->indexAt(pos);
    handleActivated(index);
    // exec() runs its own event loop, in which the menu may be destroyed along with its parent.
    // The QPointer is then null, and deleting null does nothing.
    QPointer<QMenu> menu = createContextMenu(index, this);
    if (!menu)
        return;
    menu->exec(m_ui->treeView->viewport()->mapToGlobal(pos));
    delete menu.data();
}

void PlateAnalysisListWidget::on_actionCreate_New_Plate_triggered()
{
    if (m_model)
        m_model->insertRows(m_model->rowCount(), 1);
}

// Removes the first selected row if it is a plate. The name is read beforehand, because the index
// is no longer usable after removal, and plateRemoved() is emitted when the model reports success.
void PlateAnalysisListWidget::on_actionRemove_Plate_triggered()
{
    if (!m_model)
        return;
    const QModelIndexList selected = m_ui->treeView->selectionModel()->selectedRows(0);
    if (!selected.isEmpty()) {
        const QModelIndex index = selected.first();
        const QString name = index.data().toString();
        if (index.data(PlateIdRole).isValid() && !index.parent().isValid() && !name.isEmpty()
            && m_model->removeRows(index.row(), 1))
            emit plateRemoved(name);
    }
    const QModelIndexList remaining = m_ui->treeView->selectionModel()->selectedRows(0);
    updateRemoveText(remaining.isEmpty() ? QModelIndex() : remaining.first());
}

// Opens the editor in the tree itself, so the new name reaches the model like any other edit.
void PlateAnalysisListWidget::on_actionRename_triggered()
{
    const QModelIndexList selected = m_ui->treeView->selectionModel()->selectedRows(0);
    if (!selected.isEmpty())
        m_ui->treeView->edit(selected.first());
}

void PlateAnalysisListWidget::on_treeView_activated(QModelIndex index)
{
    handleActivated(index);
}

// Needed beside currentChanged: clicking the row that is already current sends no such change, but
// should show its plate again.
void PlateAnalysisListWidget::on_treeView_clicked(QModelIndex index)
{
    handleActivated(index);
}
