/*
 * Shows a test's file name, metadata and analytes on stacked pages picked from a list, and fills
 * them once, at the first show event.
 */
#include "QTestInfoWidget.h"

#include "AnalytesTableDelegate.h"
#include "CTest.h"
#include "RenameAnalytesTableModel.h"
#include "ui_QTestInfoWidget.h"

#include <QHeaderView>
#include <QToolBar>

QTestInfoWidget::QTestInfoWidget(QSharedPointer<CTest> test, QWidget* parent)
    : ToolbarListenerWidget(parent)
    , m_test(std::move(test))
    , m_ui(std::make_unique<Ui::QTestInfoWidget>())
{
    m_ui->setupUi(this);
    connect(m_ui->m_testInfoOptions, &QListWidget::currentRowChanged, m_ui->stackedWidget,
        &QStackedWidget::setCurrentIndex);
    // The form must supply at least one list entry, because item(0) is null for an empty list.
    m_ui->m_testInfoOptions->item(0)->setSelected(true);
}

QTestInfoWidget::~QTestInfoWidget() = default;

void QTestInfoWidget::showEvent(QShowEvent* event)
{
    if (!m_contentsBuilt)
        buildContents();
    ToolbarListenerWidget::showEvent(event);
}

void QTestInfoWidget::buildContents()
{
    // Set before the filling, so that a nested show event cannot add the fields twice.
    m_contentsBuilt = true;
    m_ui->m_testInfoHeader->addField(MetadataField(QStringLiteral("Source File Name"),
        QStringList { m_test->sourceFileName() }, TestInfoHeader::SingleLine));
    m_ui->m_testInfoHeader->addFields(m_test->metadata());

    m_ui->m_tableView->setModel(new RenameAnalytesTableModel(m_test, this));
    // A view does not take ownership of its delegate, so this widget is made the parent.
    m_ui->m_tableView->setItemDelegate(new AnalytesTableDelegate(this));
    m_ui->m_tableView->resizeColumnsToContents();
    m_ui->m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

QStringList QTestInfoWidget::filterValues()
{
    return { QStringLiteral("N/A") };
}

void QTestInfoWidget::populateToolBar(QToolBar* toolBar)
{
    // No actions are added here; RawDataWidget and ResultsWidget show the bar again in theirs.
    toolBar->hide();
}

QString QTestInfoWidget::title()
{
    return QStringLiteral("Test Info");
}
