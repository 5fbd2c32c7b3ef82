/*
 * Connects a tree of experiments, curves and groups to the form's actions. Clicks, activations and
 * changes of the current row end in handleClick, which turns the row's depth into three names and
 * emits them. The slots that change data hand a row to the model given through setModel. While a
 * context menu runs, m_menuIndex holds its row, and Rename and the optimise actions prefer that
 * row to the selection. Whether Remove and Rename are enabled depends both on setEditable and on
 * the controller that watches the selection.
 */
#include "ExperimentAnalysisListWidget.h"

#include "CExperimentData.h"
#include "CTest.h"
#include "MaxCharacterLimitDelegate.h"
#include "QExperimentsTreeModel.h"
#include "QTestDataListController.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "ui_ExperimentAnalysisListWidget.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

namespace {

// Names come from files and users; in a menu entry "&" would become a shortcut mark.
QString quotedForMenu(const QString& name)
{
    QString escaped = name;
    // Doubling makes Qt draw one plain ampersand: the name A&B becomes "A&&B" and the menu shows
    // "A&B".
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

ExperimentAnalysisListWidget::ExperimentAnalysisListWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ExperimentAnalysisListWidget>())
{
    m_ui->setupUi(this);
    m_ui->actionCreate_New_Experiment->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/Plus-48.png")));
    m_ui->actionRemove_Experiment->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/Minus-48.png")));
    m_ui->actionNew_Relative_Potency_Experiment->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/Line Chart-48.png")));
    // Even for a null model the view creates a selection model over an internal empty one; without
    // this call the controller below would be given a null pointer.
    m_ui->treeView->setModel(nullptr);
    // The view does not take ownership of its delegate, so the parent argument is what gets it
    // deleted.
    m_ui->treeView->setItemDelegate(new MaxCharacterLimitDelegate(m_ui->treeView));
    m_controller = new QTestDataListController(m_ui->treeView->selectionModel(), this);
    m_controller->addAction(m_ui->actionRemove_Experiment);
    m_ui->m_newExperimentButton->setDefaultAction(m_ui->actionCreate_New_Experiment);
    // setMenu takes no ownership, so the button is made the parent and deletes the menu with
    // itself.
    auto* newMenu = new QMenu(m_ui->m_experimentActionButton);
    newMenu->addAction(m_ui->actionCreate_New_Experiment);
    newMenu->addAction(m_ui->actionNew_Relative_Potency_Experiment);
    m_ui->m_experimentActionButton->setMenu(newMenu);
    // Has to follow setDefaultAction, which copies the action's own text to the button.
    m_ui->m_newExperimentButton->setText(tr("Add Experiment"));
    m_ui->m_removeExperimentButton->setDefaultAction(m_ui->actionRemove_Experiment);
    // Uses m_controller, so it must come after the controller is created. With nothing selected
    // yet, Remove and Rename start disabled.
    setEditable(true);
    setFocusProxy(m_ui->treeView);
    m_optimizeIcon = ResourceIcons::icon(QStringLiteral(":/resources/icons8-fantasy-48.png"));
}

// Defined here, where the form class is complete, because unique_ptr needs the full type to delete
// it.
ExperimentAnalysisListWidget::~ExperimentAnalysisListWidget() = default;

QTreeView* ExperimentAnalysisListWidget::treeView() const
{
    return m_ui->treeView;
}
QAction* ExperimentAnalysisListWidget::createExperimentAction() const
{
    return m_ui->actionCreate_New_Experiment;
}
QAction* ExperimentAnalysisListWidget::newRelativePotencyExperimentAction() const
{
    return m_ui->actionNew_Relative_Potency_Experiment;
}
QAction* ExperimentAnalysisListWidget::removeAction() const
{
    return m_ui->actionRemove_Experiment;
}
QAction* ExperimentAnalysisListWidget::renameAction() const
{
    return m_ui->actionRename_Experiment;
}
QAction* ExperimentAnalysisListWidget::autoFitAction() const
{
    return m_ui->actionAuto_Fit_Curve;
}
QAction* ExperimentAnalysisListWidget::optimizeCurveFitAction() const
{
    return m_ui->actionOptimize_Curve_Fit;
}
QAction* ExperimentAnalysisListWidget::optimizeOutliersAction() const
{
    return m_ui->actionOptimize_Outliers;
}

// A selection model is tied to one item model, so the controller and the currentChanged connection
// are set up again after each switch. A null model is accepted and leaves the tree empty.
void ExperimentAnalysisListWidget::setModel(QExperimentsTreeModel* model)
{
    m_model = model;
    // On a switch the view creates a new selection model and leaves the old one to its caller, so
    // the old pointer must be fetched before setModel and deleted after it.
    QItemSelectionModel* previous = m_ui->treeView->selectionModel();
    m_ui->treeView->setModel(model);
    delete previous;
    QItemSelectionModel* selection = m_ui->treeView->selectionModel();
    m_controller->setSelectionModel(selection);
    if (model) {
        // Opens the parent of newly added rows so that they show at once. With the view as
        // context, the connection ends when either object is destroyed.
        connect(model, &QAbstractItemModel::rowsInserted, m_ui->treeView,
            [view = m_ui->treeView](const QModelIndex& parent) { view->expand(parent); });
    }
    if (selection) {
        // Covers moves by keyboard or code, for which no clicked signal comes.
        connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { handleClick(current); });
    }
    // rowsInserted reports later rows; those already in the model are opened here.
    m_ui->treeView->expandAll();
}

void ExperimentAnalysisListWidget::setEditable(bool editable)
{
    m_editable = editable;
    // The depths are set afresh on every call; added to earlier ones they would let a selection
    // enable Rename again after the list was made read-only.
    QAction* rename = m_ui->actionRename_Experiment;
    QAction* remove = m_ui->actionRemove_Experiment;
    m_controller->clearDisabledLevels(rename);
    m_controller->clearDisabledLevels(remove);
    if (editable) {
        // Rename is for experiments (depth 0), so curves and groups are barred; Remove has no
        // barred depth and works on any selected row.
        m_controller->setDisabledLevels(rename, { 1, 2 });
        // The selection does not change here, so both states are worked out from it directly.
        const QModelIndex selected = selectedIndex();
        remove->setEnabled(selected.isValid());
        rename->setEnabled(selected.isValid() && QExperimentsTreeModel::depthOf(selected) == 0);
        for (QAction* action :
            { m_ui->actionCreate_New_Experiment, m_ui->actionNew_Relative_Potency_Experiment,
                m_ui->actionAuto_Fit_Curve, m_ui->actionOptimize_Curve_Fit, m_ui->actionOptimize_Outliers })
            action->setEnabled(true);
        return;
    }
    m_controller->setDisabledLevels(remove, { 0, 1, 2 });
    m_controller->setDisabledLevels(rename, { 0, 1, 2 });
    // The search covers the whole object tree under this widget, so actions not named in this
    // method are switched off too.
    const QList<QAction*> actions = findChildren<QAction*>();
    for (QAction* action : actions)
        action->setEnabled(false);
}

void ExperimentAnalysisListWidget::activateRow(int row)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->index(row, 0);
    m_ui->treeView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::Select | QItemSelectionModel::Current);
    // Qt sends no currentChanged for a row that is already current, so this call announces it. A
    // newly current row is announced twice, which receivers of the signal must accept.
    handleClick(index);
}

void ExperimentAnalysisListWidget::clearSelection()
{
    m_ui->treeView->clearSelection();
}

QModelIndex ExperimentAnalysisListWidget::selectedIndex() const
{
    const QItemSelectionModel* selection = m_ui->treeView->selectionModel();
    if (!selection)
        return QModelIndex();
    const QModelIndexList indexes = selection->selectedIndexes();
    return indexes.isEmpty() ? QModelIndex() : indexes.first();
}

QString ExperimentAnalysisListWidget::selectedName() const
{
    const QModelIndex index = selectedIndex();
    return index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
}

// An invalid index leaves the previous text in place.
void ExperimentAnalysisListWidget::updateRemoveActionText(const QModelIndex& index)
{
    if (index.isValid())
        m_ui->actionRemove_Experiment->setText(
            tr("Remove") + QLatin1Char(' ') + quotedForMenu(index.data(Qt::DisplayRole).toString()));
}

// Builds the names by walking up from the row. Experiment E1 gives (E1, "", ""), its curve C1
// gives (E1, C1, "") and the group G1 below that gives (E1, C1, G1). An invalid index yields an
// empty experiment name whatever its depth is reported as, so nothing is emitted.
void ExperimentAnalysisListWidget::handleClick(QModelIndex index)
{
    updateRemoveActionText(index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QString experimentName;
    QString curveName;
    QString groupName;
    switch (QExperimentsTreeModel::depthOf(index)) {
    case 0:
        experimentName = text;
        break;
    case 1:
        experimentName = index.parent().data(Qt::DisplayRole).toString();
        curveName = text;
        break;
    default:
        experimentName = index.parent().parent().data(Qt::DisplayRole).toString();
        curveName = index.parent().data(Qt::DisplayRole).toString();
        groupName = text;
        break;
    }
    if (!experimentName.isEmpty())
        emit showSelectedExperimentResults(experimentName, curveName, groupName);
}

// setupUi connects this slot by its name; renaming it or the tree in the form breaks the link
// without a compile error.
void ExperimentAnalysisListWidget::on_treeView_activated(QModelIndex index)
{
    handleClick(index);
}

void ExperimentAnalysisListWidget::on_treeView_clicked(QModelIndex index)
{
    handleClick(index);
}

void ExperimentAnalysisListWidget::on_actionCreate_New_Experiment_triggered()
{
    if (m_model)
        m_model->addExperiment(CExperimentData::Quantitative);
}

void ExperimentAnalysisListWidget::on_actionNew_Relative_Potency_Experiment_triggered()
{
    if (m_model)
        m_model->addExperiment(CExperimentData::RelativePotency);
}

void ExperimentAnalysisListWidget::on_actionRemove_Experiment_triggered()
{
    if (!m_model)
        return;
    const QModelIndex index = selectedIndex();
    // Name and level are read before removeRow, since the index no longer stands for the row
    // afterwards.
    const QString name = selectedName();
    const bool experimentRow = index.isValid() && !index.parent().isValid();
    const bool removed = m_model->removeRow(index.row(), index.parent());
    // Curves and groups are removed without this signal; it concerns whole experiments.
    if (removed && experimentRow)
        emit experimentRemoved(name);
    // The selection may have moved to another row, whose name the action must now show.
    updateRemoveActionText(selectedIndex());
}

void ExperimentAnalysisListWidget::on_actionRename_Experiment_triggered()
{
    // The row whose menu offered Rename, so the editor opens on the name the menu showed.
    const bool fromMenu = m_menuIndex.isValid() && !m_menuIndex.parent().isValid();
    m_ui->treeView->edit(fromMenu ? QModelIndex(m_menuIndex) : selectedIndex());
}

// A valid menu row wins even if it is no curve: with the menu on experiment E1 while curve C1 is
// selected, the result is invalid and no operation runs.
QModelIndex ExperimentAnalysisListWidget::optimiseTarget() const
{
    const QModelIndex index = m_menuIndex.isValid() ? QModelIndex(m_menuIndex) : selectedIndex();
    if (!index.isValid() || QExperimentsTreeModel::depthOf(index) != 1)
        return QModelIndex();
    return index;
}

void ExperimentAnalysisListWidget::on_actionAuto_Fit_Curve_triggered()
{
    const QModelIndex curve = optimiseTarget();
    if (m_model && curve.isValid())
        m_model->autoFitCurve(curve.row(), curve.parent());
}

void ExperimentAnalysisListWidget::on_actionOptimize_Curve_Fit_triggered()
{
    const QModelIndex curve = optimiseTarget();
    if (m_model && curve.isValid())
        m_model->optimizeCurveFit(curve.row(), curve.parent());
}

void ExperimentAnalysisListWidget::on_actionOptimize_Outliers_triggered()
{
    const QModelIndex curve = optimiseTarget();
    if (m_model && curve.isValid())
        m_model->optimizeOutliers(curve.row(), curve.parent());
}

// The caller owns the menu, while the actions in it belong to the form and outlive it. The Remove
// text is not refreshed here, so handleClick must have run for the same row first.
std::unique_ptr<QMenu> ExperimentAnalysisListWidget::contextMenu(const QModelIndex& index)
{
    m_menuIndex = index;
    if (!m_editable)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    menu->addAction(m_ui->actionCreate_New_Experiment);
    menu->addAction(m_ui->actionNew_Relative_Potency_Experiment);
    if (!index.isValid())
        return menu;
    const int depth = QExperimentsTreeModel::depthOf(index);
    if (depth == 1 && m_model) {
        QMenu* optimise = menu->addMenu(m_optimizeIcon, tr("Optimize"));
        // Without a test or a policy the permission counts as missing.
        const QSharedPointer<SecurityPolicy> policy
            = m_model->test() ? m_model->test()->securityPolicy() : QSharedPointer<SecurityPolicy>();
        const bool mayExclude = policy && policy->hasPermission(SecurityPolicy::ExcludeData);
        // Auto fit and outlier optimising need both a standard on the plate and the permission; if
        // either is missing, the curve fit is offered alone.
        if (m_model->isStandardOnPlate(index.row(), index.parent()) && mayExclude) {
            optimise->addAction(m_ui->actionAuto_Fit_Curve);
            optimise->addAction(m_ui->actionOptimize_Curve_Fit);
            optimise->addAction(m_ui->actionOptimize_Outliers);
        } else {
            optimise->addAction(m_ui->actionOptimize_Curve_Fit);
        }
    }
    if (depth == 0) {
        m_ui->actionRename_Experiment->setText(
            tr("Rename") + QLatin1Char(' ') + quotedForMenu(index.data(Qt::DisplayRole).toString()));
        menu->addAction(m_ui->actionRename_Experiment);
    }
    menu->addAction(m_ui->actionRemove_Experiment);
    return menu;
}

void ExperimentAnalysisListWidget::on_treeView_customContextMenuRequested(QPoint pos)
{
    // For a scroll area the position is in viewport coordinates, which suits indexAt and is why
    // the viewport maps it to the screen.
    const QModelIndex index = m_ui->treeView->indexAt(pos);
    handleClick(index);
    if (std::unique_ptr<QMenu> menu = contextMenu(index))
        menu->exec(m_ui->treeView->viewport()->mapToGlobal(pos));
    // exec returns after the chosen action's slot has run, so the row can be dropped now; later
    // triggers by button or shortcut fall back to the selection.
    m_menuIndex = QPersistentModelIndex();
}
