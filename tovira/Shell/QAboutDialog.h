#pragma once

#include <QDialog>

#include <memory>

class CreditsDialog;

namespace Ui {
class QAboutDialog;
}

// The About box: product, version with build number and date, rights notice, research-use
// statement, the credits and the product web page.
class QAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QAboutDialog(QWidget* parent = nullptr);
    ~QAboutDialog() override;

    static QString buildNumber();
    static QString buildDate();
    static QString productPage();
    // " (Build <number> <date>)"
    static QString buildText();

    CreditsDialog* creditsDialog() const { return m_creditsDialog; }

private slots:
    void openLink(const QString& link);
    void on_m_openSourceLabel_linkActivated(const QString& link);

private:
    CreditsDialog* m_creditsDialog;
    std::unique_ptr<Ui::QAboutDialog> m_ui;
};
