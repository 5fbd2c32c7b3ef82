/*
 * Shows the excluded wells of a test on two stacked pages, one table for single-analyte mode and
 * one for multi-analyte mode, and restores them on request. Each table reads its own source model
 * through its own filter proxy. The page on show is the only record of the mode, so switching
 * pages also decides which proxy a filter value reaches and which model a restore goes to. A
 * restore walks the proxy's rows and hands the matching cells, as source indexes, to the source
 * model.
 */
#include "ExcludedWellsWidget.h"
#include "ui_ExcludedWellsWidget.h"

#include "AnalyteFilterProxyModel.h"
#include "CTest.h"
#include "CustomDataRole.h"
#include "MultiAnalyteExcludedWellsModel.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "SingleAnalyteExcludedWellsModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QToolBar>

ExcludedWellsWidget::ExcludedWellsWidget(QSharedPointer<CTest> test, QWidget* parent)
    : ToolbarListenerWidget(parent)
    , m_ui(std::make_unique<Ui::ExcludedWellsWidget>())
    , m_test(std::move(test))
{
    // Must come first: it creates the tables and the action used below, and connects the
    // on_actionRestore_All_triggered slot by its name, so renaming the action or the slot breaks
    // that link.
    m_ui->setupUi(this);
    m_ui->actionRestore_All->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-trash-undo-480.png")));

    m_singleModel = new SingleAnalyteExcludedWellsModel(m_test, m_ui->m_singleAnalyteTable);
    m_singleProxy = new AnalyteFilterProxyModel(m_ui->m_singleAnalyteTable);
    m_singleProxy->setSourceModel(m_singleModel);
    m_ui->m_singleAnalyteTable->setModel(m_singleProxy);
    // Needs the model set beforehand, since the header has no section to address until the table
    // has columns.
    m_ui->m_singleAnalyteTable->horizontalHeader()->setSectionResizeMode(
        SingleAnalyteExcludedWellsModel::excludeColumn, QHeaderView::ResizeToContents);
    m_ui->m_singleAnalyteTable->sortByColumn(2, Qt::AscendingOrder);

    m_multiModel = new MultiAnalyteExcludedWellsModel(m_test, m_ui->m_multiAnalyteTable);
    m_multiProxy = new AnalyteFilterProxyModel(m_ui->m_multiAnalyteTable);
    m_multiProxy->setSourceModel(m_multiModel);
    m_ui->m_multiAnalyteTable->setModel(m_multiProxy);
    m_ui->m_multiAnalyteTable->sortByColumn(2, Qt::AscendingOrder);
}

ExcludedWellsWidget::~ExcludedWellsWidget() = default;

QTableView* ExcludedWellsWidget::singleAnalyteTable() const
{
    return m_ui->m_singleAnalyteTable;
}

QTableView* ExcludedWellsWidget::multiAnalyteTable() const
{
    return m_ui->m_multiAnalyteTable;
}

QAction* ExcludedWellsWidget::restoreAllAction() const
{
    return m_ui->actionRestore_All;
}

bool ExcludedWellsWidget::isSingleAnalyteMode() const
{
    return m_ui->stackedWidget->currentWidget() == m_ui->m_singleAnalytePage;
}

void ExcludedWellsWidget::switchToSingleAnalyteMode()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->m_singleAnalytePage);
}

void ExcludedWellsWidget::switchToMultiAnalyteMode()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->m_multiAnalytePage);
}

QStringList ExcludedWellsWidget::filterValues()
{
    return { QStringLiteral("Exclude"), QStringLiteral("Reason") };
}

void ExcludedWellsWidget::applyFilterValue(const QString& value)
{
    // Only the proxy of the page on show is changed; the other keeps its last filter across a mode
    // switch.
    if (isSingleAnalyteMode())
        m_singleProxy->setAnalyteRowFilter(value);
    else
        m_multiProxy->setStatisticRowFilter(value);
}

void ExcludedWellsWidget::populateToolBar(QToolBar* toolBar)
{
    toolBar->show();
    toolBar->addAction(m_ui->actionRestore_All);
}

void ExcludedWellsWidget::populateEditMenu(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_ui->actionRestore_All);
}

QString ExcludedWellsWidget::title()
{
    return QStringLiteral("Excluded Wells");
}

void ExcludedWellsWidget::on_actionRestore_All_triggered()
{
    // A test without a policy is treated like a missing permission: nothing is restored.
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    if (!policy || !policy->hasPermission(SecurityPolicy::ExcludeData))
        return;
    // Only the rows the filter shows take part.
    QModelIndexList cells;
    if (isSingleAnalyteMode()) {
        for (int row = 0; row < m_singleProxy->rowCount(); ++row) {
            const QModelIndex cell
                = m_singleProxy->index(row, SingleAnalyteExcludedWellsModel::excludeColumn);
            // The models expect their own indexes, while proxy rows are shifted by sorting and
            // filtering, hence the mapping.
            if (cell.data(Qt::CheckStateRole).toInt() == Qt::Checked)
                cells.append(m_singleProxy->mapToSource(cell));
        }
        m_singleModel->restoreWells(cells);
        return;
    }
    // Cells count one by one here: a row with three analytes, two of them excluded, adds two
    // indexes. Columns before the first analyte are skipped.
    for (int column = MultiAnalyteExcludedWellsModel::firstAnalyteColumn;
         column < m_multiProxy->columnCount(); ++column) {
        for (int row = 0; row < m_multiProxy->rowCount(); ++row) {
            const QModelIndex cell = m_multiProxy->index(row, column);
            if (cell.data(ExcludedRole).toBool())
                cells.append(m_multiProxy->mapToSource(cell));
        }
    }
    m_multiModel->restoreWells(cells);
}
