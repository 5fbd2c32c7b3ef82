/*
 * Shows the credits page from the program's Qt resources; setupUi() must run first, as it creates
 * the text browser.
 */
#include "CreditsDialog.h"
#include "ui_CreditsDialog.h"

CreditsDialog::CreditsDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CreditsDialog>())
{
    m_ui->setupUi(this);
    m_ui->textBrowser->setSource(creditsPage());
}

CreditsDialog::~CreditsDialog() = default;

QUrl CreditsDialog::creditsPage()
{
    return QUrl(QStringLiteral("qrc:/html/credits.html"));
}
