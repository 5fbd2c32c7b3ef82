#pragma once

#include <QDialog>
#include <QSharedPointer>

#include <memory>

class CTest;

namespace Ui {
class QSignFileDialog;
}

// Signs the open test electronically: asks for the password again and a reason, and
// runs the signature through the test's security policy.
class QSignFileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QSignFileDialog(QSharedPointer<CTest> test = {}, QWidget* parent = nullptr);
    ~QSignFileDialog() override;

    QString signerName() const { return m_signerName; }

public slots:
    void accept() override;

private:
    QString m_signerName;
    QSharedPointer<CTest> m_test;
    std::unique_ptr<Ui::QSignFileDialog> m_ui;
};
