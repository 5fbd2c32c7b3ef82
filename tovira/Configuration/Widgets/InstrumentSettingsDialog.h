#pragma once

#include <QDialog>

#include <memory>

class CInstrumentConfigurationFile;

namespace Ui {
class InstrumentSettingsDialog;
}

// The installation's settings ("Application Settings"): instrument, run order, quadrant
// files and PDF flags. Reads the configuration when built and after every Cancel; OK
// stores the controls and writes the file.
class InstrumentSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InstrumentSettingsDialog(
        CInstrumentConfigurationFile* configuration = nullptr, QWidget* parent = nullptr);
    ~InstrumentSettingsDialog() override;

    void readSettings();

public slots:
    void reject() override;

private slots:
    void on_m_serverFileBrowseButton_clicked();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_m_algorithmConfigurationFileBrowseButton_clicked();
    void on_m_lastUsedConfigurationFileDirectoryBrowseButton_clicked();

private:
    std::unique_ptr<Ui::InstrumentSettingsDialog> m_ui;
    CInstrumentConfigurationFile* m_configuration;
};
