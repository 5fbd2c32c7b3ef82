/*
 * Wraps a generated form with a tab for columns and one for analytes, and forwards each question
 * to the widget on the matching tab. The tabs exist only after setupUi, so unwanted ones are
 * removed after it.
 */
#include "ReportOptionsDialog.h"

#include "ui_ReportOptionsDialog.h"

ReportOptionsDialog::ReportOptionsDialog(bool showColumnOptions, bool showAnalytes, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ReportOptionsDialog>())
{
    m_ui->setupUi(this);
    // removeTab does not delete the page, so the getters that read it still work when its tab is
    // left out.
    if (!showColumnOptions)
        m_ui->m_optionsTabWidget->removeTab(m_ui->m_optionsTabWidget->indexOf(m_ui->m_columnOptionsTab));
    // The index is looked up afresh because the removal above may have shifted it.
    if (!showAnalytes)
        m_ui->m_optionsTabWidget->removeTab(m_ui->m_optionsTabWidget->indexOf(m_ui->m_analytesTab));
}

ReportOptionsDialog::~ReportOptionsDialog() = default;

void ReportOptionsDialog::setTest(QSharedPointer<CTest> test)
{
    m_ui->m_analytesTab->setTest(std::move(test));
}

bool ReportOptionsDialog::asDisplayed() const
{
    return m_ui->m_columnOptionsTab->asDisplayed();
}

bool ReportOptionsDialog::dontAskAgain() const
{
    return m_ui->m_columnOptionsTab->dontAskAgain();
}

QStringList ReportOptionsDialog::selectedAnalytes() const
{
    return m_ui->m_analytesTab->selectedAnalytes();
}
