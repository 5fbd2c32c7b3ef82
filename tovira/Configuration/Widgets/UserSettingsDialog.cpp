/*
 * Moves the user's settings between the configuration object and the controls of a form.
 * readSettings loads the configuration and fills the controls; applySettings goes the other way,
 * through the setters, and then writes the file. OK and Apply both store through
 * on_buttonBox_clicked, while Cancel goes through reject, which reads the configuration again to
 * drop the edits. The toggled slots set m_restartRequired when theme or logging changes;
 * readSettings clears it last, and applySettings clears it after telling the user.
 */
#include "UserSettingsDialog.h"
#include "ui_UserSettingsDialog.h"

#include "CUserConfigurationFile.h"
#include "FlagRuleUI.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Checks one of three buttons for a stored option. Any value other than AsDisplayed or AllColumns
// ends at "ask me", so an unknown number still leaves a choice selected.
void showColumnOption(int option, QRadioButton* asDisplayed, QRadioButton* allColumns, QRadioButton* askMe)
{
    if (option == CUserConfigurationFile::AsDisplayed)
        asDisplayed->setChecked(true);
    else if (option == CUserConfigurationFile::AllColumns)
        allColumns->setChecked(true);
    else
        askMe->setChecked(true);
}

// Reverse of showColumnOption. The "ask me" button need not be passed: with neither of the other
// two checked, the answer is AskMe.
CUserConfigurationFile::ReportColumnOption columnOption(
    const QRadioButton* asDisplayed, const QRadioButton* allColumns)
{
    if (allColumns->isChecked())
        return CUserConfigurationFile::AllColumns;
    if (asDisplayed->isChecked())
        return CUserConfigurationFile::AsDisplayed;
    return CUserConfigurationFile::AskMe;
}

// A true ask selects the button that lets the user choose; false selects the one for all analytes.
void showAnalyteChoice(bool ask, QRadioButton* allAnalytes, QRadioButton* letMeChoose)
{
    (ask ? letMeChoose : allAnalytes)->setChecked(true);
}

} // namespace

// Without a configuration the dialog still opens, but its controls keep the form's own values and
// readSettings and applySettings do nothing.
UserSettingsDialog::UserSettingsDialog(CUserConfigurationFile* configuration, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::UserSettingsDialog>())
    , m_configuration(configuration)
{
    // Also connects the on_<object>_<signal> slots by name, so renaming a widget or such a slot
    // breaks its connection without a compile error.
    m_ui->setupUi(this);
    // All four headings take the display label's font, made heavier, so they look alike whatever
    // the form gives the other three.
    QFont heading = m_ui->m_displayLabel->font();
    heading.setWeight(QFont::DemiBold);
    for (QLabel* label :
        { m_ui->m_displayLabel, m_ui->m_analysisLabel, m_ui->m_reportsLabel, m_ui->m_loggingLabel })
        label->setFont(heading);
    // Connected before the first row is selected, so that this selection already brings up its
    // page. The list's rows and the stacked pages must stay in the same order, since the row
    // number is used as the page index.
    connect(m_ui->m_settingsList, &QListWidget::currentRowChanged, m_ui->stackedWidget,
        &QStackedWidget::setCurrentIndex);
    m_ui->m_settingsList->setCurrentRow(0);
    if (m_configuration)
        readSettings();
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
UserSettingsDialog::~UserSettingsDialog() = default;

// The editor belongs to this dialog's form, so the pointer is good only as long as the dialog
// lives.
FlagRuleUI* UserSettingsDialog::flagRuleEditor() const
{
    return m_ui->m_autoFlagPage;
}

void UserSettingsDialog::readSettings()
{
    if (!m_configuration)
        return;
    CUserConfigurationFile* config = m_configuration;
    // Must come first: every control below is filled from what this call leaves in the
    // configuration object.
    config->loadSettings();

    (config->pendingDarkMode() ? m_ui->m_darkRadioButton : m_ui->m_lightRadioButton)->setChecked(true);

    m_ui->m_autoFlagPage->setDefaultRuleMap(config->defaultAutoFlagRules());
    m_ui->m_autoFlagPage->setRuleMap(config->autoFlagRules());

    m_ui->m_showIconTextCheckBox->setChecked(config->showIconText());
    m_ui->m_enableNimbroLogCheckBox->setChecked(config->pendingEnableNimbroLogFile());
    // Spin boxes hold a value within their range, so a stored number outside it is shown, and on
    // OK written back, as the nearest limit.
    m_ui->m_minDCSpinBox->setValue(config->mddCoeff());
    m_ui->m_lodCoefficientDoubleSpinBox->setValue(config->loDCoeff());

    // A report kind missing from the map counts as AskMe.
    const QMap<QString, CUserConfigurationFile::ReportColumnOption> columns = config->reportColumnOptions();
    showColumnOption(columns.value(CUserConfigurationFile::reportKindExcel, CUserConfigurationFile::AskMe),
        m_ui->m_excelAsDisplayedRadioButton, m_ui->m_excelAllColumnsRadioButton,
        m_ui->m_excelAskMeRadioButton);
    showColumnOption(columns.value(CUserConfigurationFile::reportKindText, CUserConfigurationFile::AskMe),
        m_ui->m_textAsDisplayedRadioButton, m_ui->m_textAllColumnsRadioButton, m_ui->m_textAskMeRadioButton);

    // The setting says hide, the box says include, so the value is inverted here and again in
    // applySettings: pdfHideFlags false shows a checked box, and a checked box stores false.
    m_ui->m_includeWarningsCheckbox->setChecked(!config->pdfHideFlags());
    m_ui->m_includeReplicatesCheckbox->setChecked(config->pdfIncludeReplicates());

    // A kind without an entry defaults to true, which selects the button for choosing the
    // analytes.
    const QMap<QString, bool> analytes = config->askForAnalyteSettings();
    showAnalyteChoice(analytes.value(CUserConfigurationFile::reportKindPdf, true),
        m_ui->m_pdfAllAnalytesRadioButton, m_ui->m_pdfChooseAnalytesRadioButton);
    showAnalyteChoice(analytes.value(CUserConfigurationFile::reportKindExcel, true),
        m_ui->m_excelAllAnalytesRadioButton, m_ui->m_excelChooseAnalytesRadioButton);

    m_ui->m_showBelowLoDCheckBox->setChecked(config->showResultsBelowLod());
    m_ui->m_showUnitsCheckbox->setChecked(config->showUnitsInResultsTable());
    m_ui->m_recoveryBiasSpinBox->setValue(config->defaultLLoQRecoveryBias());
    m_ui->m_cVLimitSpinBox->setValue(config->defaultLLoQCVLimit());

    // Setting the controls may have toggled the theme or logging box.
    m_restartRequired = false;
}

// Stores every control, changed or not, and leaves the dialog open; closing it is left to
// on_buttonBox_accepted. A new control needs a line here and one in readSettings, or its edits are
// lost.
void UserSettingsDialog::applySettings()
{
    if (!m_configuration)
        return;
    CUserConfigurationFile* config = m_configuration;
    config->setDarkMode(m_ui->m_darkRadioButton->isChecked());
    config->setAutoFlagRules(m_ui->m_autoFlagPage->ruleMap());
    config->setShowIconText(m_ui->m_showIconTextCheckBox->isChecked());
    config->setEnableNimbroLogFile(m_ui->m_enableNimbroLogCheckBox->isChecked());
    config->setShowResultsBelowLod(m_ui->m_showBelowLoDCheckBox->isChecked());
    config->setShowUnitsInResultsTable(m_ui->m_showUnitsCheckbox->isChecked());
    config->setReportColumnOption(CUserConfigurationFile::reportKindExcel,
        columnOption(m_ui->m_excelAsDisplayedRadioButton, m_ui->m_excelAllColumnsRadioButton));
    config->setReportColumnOption(CUserConfigurationFile::reportKindText,
        columnOption(m_ui->m_textAsDisplayedRadioButton, m_ui->m_textAllColumnsRadioButton));
    config->setPdfHideFlags(!m_ui->m_includeWarningsCheckbox->isChecked());
    config->setPdfIncludeReplicates(m_ui->m_includeReplicatesCheckbox->isChecked());
    config->setAskForAnalyteSettings(
        CUserConfigurationFile::reportKindPdf, m_ui->m_pdfChooseAnalytesRadioButton->isChecked());
    config->setAskForAnalyteSettings(
        CUserConfigurationFile::reportKindExcel, m_ui->m_excelChooseAnalytesRadioButton->isChecked());
    // Four numbers in a row, so the order matters: recovery bias, CV limit, LoD coefficient, then
    // the coefficient that readSettings takes from mddCoeff.
    config->setAnalysisParameters(m_ui->m_recoveryBiasSpinBox->value(), m_ui->m_cVLimitSpinBox->value(),
        m_ui->m_lodCoefficientDoubleSpinBox->value(), m_ui->m_minDCSpinBox->value());
    // Comes after all setters, so that the file receives the complete set.
    config->writeSettings(QString());

    if (m_restartRequired) {
        QMessageBox::information(this, QStringLiteral("Restart Required"),
            QStringLiteral("Some changes will take affect after restart"), QMessageBox::Ok);
        // Cleared so that Apply followed by OK does not show the same notice twice.
        m_restartRequired = false;
    }
}

// Escape and the window's close button arrive here too, so they discard edits just as Cancel does.
// Settings already stored with Apply are kept, since the reload reads them back.
void UserSettingsDialog::reject()
{
    readSettings();
    QDialog::reject();
}

// The button box emits clicked before accepted, so on OK the settings are stored before the dialog
// closes. Other buttons store nothing.
void UserSettingsDialog::on_buttonBox_clicked(QAbstractButton* button)
{
    const QDialogButtonBox::StandardButton which = m_ui->buttonBox->standardButton(button);
    if (which == QDialogButtonBox::Ok || which == QDialogButtonBox::Apply)
        applySettings();
}

void UserSettingsDialog::on_buttonBox_accepted()
{
    accept();
}

void UserSettingsDialog::on_buttonBox_rejected()
{
    reject();
}

// The light and dark buttons exclude each other, so choosing light also toggles this one and a
// single slot covers both directions.
void UserSettingsDialog::on_m_darkRadioButton_toggled(bool)
{
    m_restartRequired = true;
}

// Runs for changes made by code as well as by the user, which is why readSettings resets the flag
// at its end.
void UserSettingsDialog::on_m_enableNimbroLogCheckBox_toggled(bool)
{
    m_restartRequired = true;
}
