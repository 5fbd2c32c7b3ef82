#pragma once

#include <QDialog>

#include <memory>

class CUserConfigurationFile;
class FlagRuleUI;
class QAbstractButton;

namespace Ui {
class UserSettingsDialog;
}

// The signed-in user's settings: display, analysis, automatic flag rules, reports and
// logging. Edits the configuration object the rest of the program reads, so most changes
// reach the open views at once through its signals; theme and logging wait for a restart.
class UserSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserSettingsDialog(CUserConfigurationFile* configuration = nullptr, QWidget* parent = nullptr);
    ~UserSettingsDialog() override;

    // Reloads the configuration into the controls; called before each showing.
    void readSettings();

    FlagRuleUI* flagRuleEditor() const;

public slots:
    void reject() override;

private slots:
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_m_darkRadioButton_toggled(bool checked);
    void on_m_enableNimbroLogCheckBox_toggled(bool checked);

private:
    void applySettings();

    std::unique_ptr<Ui::UserSettingsDialog> m_ui;
    CUserConfigurationFile* m_configuration;
    bool m_restartRequired = false;
};
