/*
 * Shows the instrument configuration in a dialog and writes it back on OK. readSettings() loads
 * the configuration into the fields, the browse buttons change only the fields, and
 * on_buttonBox_accepted() moves the fields into the configuration and has it written. A path is
 * split between a field's text and its tool tip, so the two have to be set together. Rejecting the
 * dialog reads the settings again before it closes.
 */
#include "InstrumentSettingsDialog.h"
#include "ui_InstrumentSettingsDialog.h"

#include "CInstrumentConfigurationFile.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The configuration holds some of its switches as these texts rather than as bool; readSettings()
// compares with the same constants that boolText() writes.
const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");

QString boolText(bool value)
{
    return value ? trueText : falseText;
}

// An existing file is shown by its name, with its folder in the tool tip; a missing one
// leaves the field as it was.
void showFile(QLineEdit* edit, const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return;
    // For "/opt/run/alg.json" the text is "alg.json" and the tool tip "/opt/run"; pathOf() joins
    // them again with a slash.
    edit->setText(info.fileName());
    edit->setToolTip(info.absolutePath());
}

// Unlike a file, a folder has its whole path in the tool tip: "/data/cfg" shows "cfg" with the tip
// "/data/cfg". The OK handler therefore reads the tool tip alone.
void showDirectory(QLineEdit* edit, const QString& path)
{
    const QDir dir(path);
    // The empty path needs its own test, because QDir takes it as the current folder, which
    // exists.
    if (path.isEmpty() || !dir.exists())
        return;
    edit->setText(dir.dirName());
    edit->setToolTip(dir.absolutePath());
}

// A field that never showed a file (the configured one was missing) keeps the configured
// path, so that OK does not turn it into "/".
QString pathOf(const QLineEdit* edit, const QString& configured)
{
    // Both parts have to be empty for the configured path to be kept.
    if (edit->toolTip().isEmpty() && edit->text().isEmpty())
        return configured;
    return edit->toolTip() + QLatin1Char('/') + edit->text();
}

void chooseFile(QWidget* parent, QLineEdit* edit, const QString& caption, const QString& filter)
{
    const QString file = QFileDialog::getOpenFileName(
        parent, caption, QStringLiteral("."), filter, nullptr, QFileDialog::DontUseCustomDirectoryIcons);
    // A cancelled dialog returns an empty name and leaves the field alone.
    if (file.isEmpty())
        return;
    // The configuration is not touched here; the choice takes effect only when the dialog is
    // accepted.
    const QFileInfo info(file);
    edit->setText(info.fileName());
    edit->setToolTip(info.path());
}

} // namespace

InstrumentSettingsDialog::InstrumentSettingsDialog(
    CInstrumentConfigurationFile* configuration, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::InstrumentSettingsDialog>())
    , m_configuration(configuration)
{
    m_ui->setupUi(this);
    // The fields have to exist before they are filled, so this follows setupUi().
    readSettings();
    // Removing a tab only hides its page and does not delete it, so widgets on it can still be
    // read and set.
    for (QWidget* tab : { m_ui->m_configTab, m_ui->m_setupTestTab })
        m_ui->m_tabWidget->removeTab(m_ui->m_tabWidget->indexOf(tab));
}

InstrumentSettingsDialog::~InstrumentSettingsDialog() = default;

void InstrumentSettingsDialog::readSettings()
{
    // Without a configuration the form keeps the values from its design, and OK just closes the
    // dialog.
    if (!m_configuration)
        return;
    CInstrumentConfigurationFile* config = m_configuration;
    // Loading comes before the getters, so that the fields show the loaded settings.
    config->loadSettings();
    // Only the exact text "true" checks the box; any other text leaves it unchecked.
    m_ui->m_instrumentPresentCheckBox->setChecked(config->instrumentExists() == trueText);
    m_ui->m_logToFileCheckBox->setChecked(config->logMessagesToFile() == trueText);
    showFile(m_ui->m_serverExeLocationLineEdit, config->serverLocation());
    showFile(m_ui->m_algorithmConfigurationFileLocationLineEdit, config->algorithmConfigFileLocation());
    showDirectory(
        m_ui->m_lastUsedConfigurationFileDirectoryLineEdit, config->focusAndWellScanConfigFileLocation());
    // For the file type below, only "csv" selects the CSV button; any other value falls back to
    // text output.
    m_ui->m_quadrantFileBox->setChecked(config->writeQuadrantFiles());
    (config->quadrantFileType() == QLatin1String("csv") ? m_ui->m_outputCsvButton : m_ui->m_outputTxtButton)
        ->setChecked(true);
    // The run order below works the same way: anything but OrderWellId selects the raster button.
    m_ui->m_resizePlateCheckbox->setChecked(config->allow96WellPlate());
    (config->runOrderType() == CInstrumentConfigurationFile::OrderWellId ? m_ui->m_runOrderWellIdButton
                                                                         : m_ui->m_runOrderRasterButton)
        ->setChecked(true);
    m_ui->m_hideFlagsCheckbox->setChecked(config->pdfHideFlags());
}

// Connected by its name when setupUi() runs, so renaming this slot or the button box would break
// the link without a compile error. The same holds for the other on_ slots.
void InstrumentSettingsDialog::on_buttonBox_accepted()
{
    if (m_configuration) {
        CInstrumentConfigurationFile* config = m_configuration;
        // The configured path is passed along as the fallback for a field that never showed a
        // file.
        const QString algorithmConfig = pathOf(
            m_ui->m_algorithmConfigurationFileLocationLineEdit, config->algorithmConfigFileLocation());
        const QString server = pathOf(m_ui->m_serverExeLocationLineEdit, config->serverLocation());
        config->setAlgorithmConfigFileLocation(algorithmConfig);
        config->setServerLocation(server);
        // A configured folder that is missing just now (an unmounted drive) is kept.
        QString directory = m_ui->m_lastUsedConfigurationFileDirectoryLineEdit->toolTip();
        // The tool tip is empty only if no existing folder was ever shown or chosen.
        if (directory.isEmpty())
            directory = config->focusAndWellScanConfigFileLocation();
        config->setFocusAndWellScanConfigFileLocation(directory);
        qDebug().noquote()
            << QStringLiteral("InstrumentSettingsDialog::on_buttonBox_accepted - config files location:  ")
                + directory;

        config->setInstrumentExists(boolText(m_ui->m_instrumentPresentCheckBox->isChecked()));
        config->setLogMessagesToFile(boolText(m_ui->m_logToFileCheckBox->isChecked()));
        config->setWriteQuadrantFiles(m_ui->m_quadrantFileBox->isChecked());
        // The text written here has to match the "csv" that readSettings() tests for.
        config->setQuadrantFileType(
            m_ui->m_outputCsvButton->isChecked() ? QStringLiteral("csv") : QStringLiteral("txt"));
        config->setAllow96WellPlate(m_ui->m_resizePlateCheckbox->isChecked());
        config->setRunOrderType(m_ui->m_runOrderWellIdButton->isChecked()
                ? CInstrumentConfigurationFile::OrderWellId
                : CInstrumentConfigurationFile::OrderRaster);
        config->setPdfHideFlags(m_ui->m_hideFlagsCheckbox->isChecked());
        qDebug().noquote()
            << QStringLiteral(
                   "InstrumentSettingsDialog::on_buttonBox_accepted - algConfig, serverLocation:  ")
                + algorithmConfig + QStringLiteral(", ") + server;
        // Writing comes after the setters, so that the stored settings contain all the fields.
        config->writeSettings(QString());
    }
    // The dialog closes as accepted even when there is no configuration to write.
    accept();
}

void InstrumentSettingsDialog::on_buttonBox_rejected()
{
    // Goes through the override below, which is also what QDialog calls for the Escape key, so
    // each way of cancelling restores the fields.
    reject();
}

void InstrumentSettingsDialog::reject()
{
    // The constructor reads the settings only once, so a dialog that is shown again depends on
    // this call to refresh its fields.
    readSettings();
    // Pending events are handled after the settings are read again and before the dialog closes.
    QCoreApplication::processEvents();
    QDialog::reject();
}

void InstrumentSettingsDialog::on_m_serverFileBrowseButton_clicked()
{
    // The filter limits the choice to *.exe files; the chosen path stays in the field until OK.
    chooseFile(this, m_ui->m_serverExeLocationLineEdit, QStringLiteral("Select Server Executable File"),
        tr("Executable Files (*.exe)"));
}

void InstrumentSettingsDialog::on_m_algorithmConfigurationFileBrowseButton_clicked()
{
    chooseFile(this, m_ui->m_algorithmConfigurationFileLocationLineEdit,
        QStringLiteral("Select Algorithm Configuration File"), tr("Configuration Files (*.json)"));
}

void InstrumentSettingsDialog::on_m_lastUsedConfigurationFileDirectoryBrowseButton_clicked()
{
    // An empty path stands for a missing configuration and leads to the same start folder as an
    // unset one.
    const QString configured
        = m_configuration ? m_configuration->focusAndWellScanConfigFileLocation() : QString();
    // The dialog opens in the configured folder if that exists, otherwise in the working folder.
    const QString start
        = !configured.isEmpty() && QDir(configured).exists() ? configured : QDir::currentPath();
    const QString dir
        = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Configuration File Directory"),
            start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseCustomDirectoryIcons);
    qDebug().noquote() << QStringLiteral("InstrumentSettingsDialog::on_m_"
                                         "lastUsedConfigurationFileDirectoryBrowseButton_clicked - dir:  ")
            + dir;
    // A cancelled dialog answers an empty name, which must not pick the working folder.
    if (!dir.isEmpty())
        showDirectory(m_ui->m_lastUsedConfigurationFileDirectoryLineEdit, dir);
}
