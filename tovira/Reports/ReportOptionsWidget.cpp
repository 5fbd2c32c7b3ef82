/*
 * Shows a generated form and reads the answers straight from its button and check box, so they are
 * current at each call.
 */
#include "ReportOptionsWidget.h"

#include "ui_ReportOptionsWidget.h"

ReportOptionsWidget::ReportOptionsWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ReportOptionsWidget>())
{
    m_ui->setupUi(this);
}

// Defined here, where the form class is complete and can be deleted.
ReportOptionsWidget::~ReportOptionsWidget() = default;

bool ReportOptionsWidget::asDisplayed() const
{
    return m_ui->m_asDisplayedButton->isChecked();
}

bool ReportOptionsWidget::dontAskAgain() const
{
    return m_ui->m_dontAskCheckBox->isChecked();
}
