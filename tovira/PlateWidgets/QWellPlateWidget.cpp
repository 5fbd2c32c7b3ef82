/*
 * Shows a plate model in a table view and lets the user group or clear the selected wells. The
 * widget keeps its own list of selected indexes, fed by the selection model's signals, because the
 * order of selection matters and Qt's ranges do not record it. Grouping passes that list to a
 * modal dialog, and accepting the dialog runs one command on the test. Each new model brings a new
 * selection model, so the connections are made again after the switch.
 */
#include "QWellPlateWidget.h"
#include "ui_QWellPlateWidget.h"

#include "CTest.h"
#include "Commands.h"
#include "DecimalNumberDelegate.h"
#include "EditReplicatesDialog.h"
#include "QPlateMapModel.h"
#include "QRunWellPlateDataDelegate.h"

#include <QHeaderView>

QWellPlateWidget::QWellPlateWidget(QWidget* parent)
    : QWidget(parent)
    , m_groupDialog(nullptr)
    , m_ui(std::make_unique<Ui::QWellPlateWidget>())
{
    m_ui->setupUi(this);

    m_ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_ui->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_ui->tableView->setItemDelegate(new QRunWellPlateDataDelegate(this));
    m_ui->tableView->viewport()->setAttribute(Qt::WA_MouseTracking);
    setFocusProxy(m_ui->tableView);

    m_groupDialog = new EditReplicatesDialog(this);
    m_groupDialog->setModal(true);
    connect(m_groupDialog, &QDialog::accepted, this, &QWellPlateWidget::groupDialogAccepted);
    makeModelConnections();
}

QWellPlateWidget::~QWellPlateWidget()
{
    // A model without a parent belongs to this widget. The view is detached first so that it does
    // not hold a deleted model while the base class destroys the child widgets.
    if (m_model && !m_model->parent()) {
        m_ui->tableView->setModel(nullptr);
        delete m_model;
    }
}

QPlateTableView* QWellPlateWidget::tableView() const
{
    return m_ui->tableView;
}

void QWellPlateWidget::makeModelConnections()
{
    // The constructor calls this before a model is set, when both pointers are null and nothing is
    // connected.
    if (QItemSelectionModel* selection = m_ui->tableView->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
            &QWellPlateWidget::handleSelectionChanged);
    if (m_model)
        connect(m_model, &QAbstractItemModel::modelReset, this, &QWellPlateWidget::clearSelection);
}

void QWellPlateWidget::setModel(QPlateMapModel* model)
{
    // The view does not delete a selection model it replaces, so the old one is fetched before the
    // switch and deleted after it.
    QItemSelectionModel* oldSelectionModel = m_ui->tableView->selectionModel();
    QPlateMapModel* oldModel = m_model;
    m_ui->tableView->setModel(model);
    m_model = model;
    // These indexes point into the previous model and mean nothing in the new one.
    m_selectedIndexes.clear();
    m_groupDialog->setConcentrationsDelegate(new DecimalNumberDelegate(true, this));
    delete oldSelectionModel;
    if (oldModel && oldModel != model && !oldModel->parent())
        delete oldModel;
    makeModelConnections();
}

QList<CWellLocation> QWellPlateWidget::selectedLocations() const
{
    return m_model ? m_model->locationsForIndexes(m_selectedIndexes) : QList<CWellLocation>();
}

QModelIndex QWellPlateWidget::anchorIndex() const
{
    const QItemSelectionModel* selectionModel = m_ui->tableView->selectionModel();
    const QItemSelection selection = selectionModel ? selectionModel->selection() : QItemSelection();
    if (selection.isEmpty())
        return QModelIndex();
    // This is the corner of the first range, which need not be the top left of the whole selection
    // when there are several ranges.
    return selection.first().topLeft();
}

bool QWellPlateWidget::tableHasFocus() const
{
    return m_ui->tableView->hasFocus();
}

void QWellPlateWidget::clearSelection()
{
    if (QItemSelectionModel* selection = m_ui->tableView->selectionModel())
        selection->clearSelection();
    // After a model reset the selection model drops its ranges without a signal, so
    // handleSelectionChanged does not run and the list has to be emptied here.
    m_selectedIndexes.clear();
}

void QWellPlateWidget::setSelectedIndices(QModelIndexList list)
{
    QItemSelectionModel* selection = m_ui->tableView->selectionModel();
    if (!selection || !m_model)
        return;
    // The list parameter is a copy, so it survives this clear even if the caller passed the
    // widget's own selection.
    selection->clearSelection();
    // Selecting the indexes one at a time sends each through handleSelectionChanged separately,
    // which keeps the order of the given list. It also emits selectionChanged for each newly
    // selected index.
    for (const QModelIndex& index : std::as_const(list))
        selection->select(index, QItemSelectionModel::Select);
    if (!list.isEmpty()) {
        selection->setCurrentIndex(m_model->index(list.last().row(), list.last().column()),
            QItemSelectionModel::Select | QItemSelectionModel::Current);
    }
}

void QWellPlateWidget::handleSelectionChanged(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    // Removing first and appending afterwards keeps the order of selection: picking A1 and B1,
    // dropping A1 and picking it again leaves B1, A1.
    const QModelIndexList gone = deselected.indexes();
    for (const QModelIndex& index : gone) {
        const auto it = std::find(m_selectedIndexes.begin(), m_selectedIndexes.end(), index);
        if (it != m_selectedIndexes.end())
            m_selectedIndexes.erase(it);
    }
    m_selectedIndexes.append(selected.indexes());
    emit selectionChanged();
}

void QWellPlateWidget::groupSelectedWells(CGroupData::GroupType type)
{
    if (m_selectedIndexes.isEmpty() || !m_model)
        return;
    const QString remembered = m_lastGroupNames.value(type);
    // Append mode offers the name last accepted for this group type. Without one, or in another
    // mode, the model proposes a name.
    const QString name = m_newGroupMode == GroupOptions::Append && !remembered.isEmpty()
        ? remembered
        : m_model->defaultGroupName(type);
    m_groupDialog->setConcentrationsModel(m_model->dilutionModel());
    const QList<CWellLocation> wells = m_model->locationsForIndexes(m_selectedIndexes);
    m_groupDialog->prepare(name, m_model->groupNames(type), type, wells, int(m_selectedIndexes.size()));
    m_groupDialog->adjustSize();
    // show() returns at once, so the work continues in groupDialogAccepted when the user confirms;
    // a cancelled dialog changes nothing here.
    m_groupDialog->show();
    m_groupDialog->raise();
    m_groupDialog->activateWindow();
}

void QWellPlateWidget::groupDialogAccepted()
{
    if (!m_model)
        return;
    // The wells come from the dialog, which received them when it was prepared, and not from the
    // current selection.
    const QList<CWellLocation> wells = m_groupDialog->wells();
    const QString name = m_groupDialog->groupName();
    const int type = m_groupDialog->groupType();
    const CReplicateData replicates = m_groupDialog->replicateData();
    m_lastGroupNames.insert(type, name);
    const QSharedPointer<CTest> test = m_model->test();
    test->executeCommand(
        Commands::groupWells(m_model->plateId(), name, CGroupData::GroupType(type), wells, replicates, test));
    clearSelection();
}

void QWellPlateWidget::resetSelectedWells()
{
    if (m_model)
        m_model->resetWells(m_selectedIndexes);
    clearSelection();
}
