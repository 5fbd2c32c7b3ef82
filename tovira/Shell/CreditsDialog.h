#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CreditsDialog;
}

// The open-source components the program is built from, with their licences.
class CreditsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CreditsDialog(QWidget* parent = nullptr);
    ~CreditsDialog() override;

    static QUrl creditsPage();

private:
    std::unique_ptr<Ui::CreditsDialog> m_ui;
};
