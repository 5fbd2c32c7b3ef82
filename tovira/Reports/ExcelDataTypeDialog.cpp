/*
 * Sets the dialog up from its form, hides m_alwaysDoThisBox, and reads the answer straight from
 * the state of the generic input box.
 */
#include "ExcelDataTypeDialog.h"

#include "ui_ExcelDataTypeDialog.h"

ExcelDataTypeDialog::ExcelDataTypeDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ExcelDataTypeDialog>())
{
    m_ui->setupUi(this);
    m_ui->m_alwaysDoThisBox->hide();
}

ExcelDataTypeDialog::~ExcelDataTypeDialog() = default;

bool ExcelDataTypeDialog::isGenericInput() const
{
    return m_ui->m_genericInputBox->isChecked();
}
