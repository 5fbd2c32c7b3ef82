/*
 * Offers analyte names as checkable list entries and reads the choice back from the check marks.
 * The list items are the only store of that choice, so setting a test again discards it.
 */
#include "SelectAnalytesWidget.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "ui_SelectAnalytesWidget.h"

SelectAnalytesWidget::SelectAnalytesWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::SelectAnalytesWidget>())
{
    // Also connects the on_..._clicked slots by name, so a slot and its button must be renamed
    // together.
    m_ui->setupUi(this);
}

// Defined here because destroying m_ui needs the complete Ui type, which the header only declares.
SelectAnalytesWidget::~SelectAnalytesWidget() = default;

void SelectAnalytesWidget::setTest(QSharedPointer<CTest> test)
{
    m_test = std::move(test);
    m_ui->m_listWidget->clear();
    if (!m_test)
        return;
    for (const QString& name : m_test->analytes()->names()) {
        // Passing the list to the constructor appends the item and gives the list ownership.
        auto* item = new QListWidgetItem(name, m_ui->m_listWidget);
        item->setCheckState(Qt::Checked);
    }
}

QStringList SelectAnalytesWidget::selectedAnalytes() const
{
    QStringList names;
    for (int row = 0; row < m_ui->m_listWidget->count(); ++row) {
        const QListWidgetItem* item = m_ui->m_listWidget->item(row);
        if (item->checkState() == Qt::Checked)
            names.append(item->text());
    }
    return names;
}

void SelectAnalytesWidget::setAllItemsChecked(QListWidget* list, bool checked)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void SelectAnalytesWidget::on_m_selectAllButton_clicked()
{
    setAllItemsChecked(m_ui->m_listWidget, true);
}

void SelectAnalytesWidget::on_m_unselectAllButton_clicked()
{
    setAllItemsChecked(m_ui->m_listWidget, false);
}
