/*
 * Shows the form's analyte list and lets two buttons check or uncheck all of it; Qt connects the
 * slots by name, so they must match the form's button names.
 */
#include "SelectAnalytesDialog.h"

#include "SelectAnalytesWidget.h"
#include "ui_SelectAnalytesDialog.h"

SelectAnalytesDialog::SelectAnalytesDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::SelectAnalytesDialog>())
{
    m_ui->setupUi(this);
}

SelectAnalytesDialog::~SelectAnalytesDialog() = default;

void SelectAnalytesDialog::on_m_selectAllButton_clicked()
{
    SelectAnalytesWidget::setAllItemsChecked(m_ui->m_listWidget, true);
}

void SelectAnalytesDialog::on_m_unselectAllButton_clicked()
{
    SelectAnalytesWidget::setAllItemsChecked(m_ui->m_listWidget, false);
}
