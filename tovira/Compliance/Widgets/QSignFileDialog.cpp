/*
 * Takes the signer's name from the test's policy on construction, then on accept turns the result
 * of ElectronicSignature::sign() into closing as accepted, closing as rejected or staying open.
 */
#include "QSignFileDialog.h"
#include "ui_QSignFileDialog.h"

#include "CTest.h"
#include "ElectronicSignature.h"

#include <QPushButton>

QSignFileDialog::QSignFileDialog(QSharedPointer<CTest> test, QWidget* parent)
    : QDialog(parent)
    , m_test(std::move(test))
    , m_ui(std::make_unique<Ui::QSignFileDialog>())
{
    m_ui->setupUi(this);
    m_ui->m_invalidPassLabel->hide();
    if (m_test)
        m_signerName = ElectronicSignature::signerName(m_test->securityPolicy().data());
    m_ui->m_yourNameLabel->setText(m_signerName);
}

QSignFileDialog::~QSignFileDialog() = default;

void QSignFileDialog::accept()
{
    if (!m_test)
        return;
    // Blocks a second press while sign() runs; the two outcomes without a signature enable the
    // buttons again.
    m_ui->buttonBox->setEnabled(false);
    switch (ElectronicSignature::sign(m_test.data(), m_ui->m_reEnterPasswordLineEdit->text(),
        m_ui->m_reasonForSigningComboBox->currentText(), m_signerName)) {
    // A failed save ends the dialog, whereas a refusal keeps it open for another password.
    case ElectronicSignature::SaveFailed:
        m_ui->buttonBox->setEnabled(true);
        QDialog::reject();
        return;
    case ElectronicSignature::Refused:
        m_ui->buttonBox->setEnabled(true);
        m_ui->m_invalidPassLabel->show();
        return;
    case ElectronicSignature::Signed:
        QDialog::accept();
        return;
    }
}
