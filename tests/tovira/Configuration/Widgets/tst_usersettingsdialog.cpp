/*
 * Runs the user settings dialog against a settings file and checks its controls, the stored
 * values, the change signals and the restart notice. The usual path is to plant a raw value, build
 * a CUserConfigurationFile and a UserSettingsDialog over it, change controls with setValue() or
 * the mouse, and finish with OK, Apply, Cancel or Escape. Results are read from the configuration
 * object, from signal spies or from the raw file again. The tests share that file, so init()
 * deletes it before each test and data row. Where a restart notice may appear, a NoticeAnswerer
 * must be alive before the button is clicked.
 */
#include "../../common/ViewInput.h"
#include "CInstrumentConfigurationFile.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "FlagRuleTableView.h"
#include "FlagRuleUI.h"
#include "FlagRuleValueDelegate.h"
#include "SecurityPolicy.h"
#include "UserSettingsDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Gives direct access to the user-scope INI file, past CUserConfigurationFile, so that tests can
// plant odd values and see exactly what was stored. The names set in initTestCase() decide which
// file this is.
QSettings rawSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
}

QAbstractButton* standardButton(UserSettingsDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
}

// Looks a widget up by name and type, so one with the right name but another class is not found
// either. The warning puts the name in the test log before the caller meets the null pointer.
template <typename T = QWidget> T* control(UserSettingsDialog& dialog, const QString& name)
{
    T* widget = dialog.findChild<T*>(name);
    if (!widget)
        qWarning() << "no control" << name;
    return widget;
}

// Answers every "Restart Required" notice while it lives and counts them.
class NoticeAnswerer : public QObject
{
public:
    // A modal box that runs its own event loop keeps the click that raised it from returning, so
    // the test could not answer it afterwards. The timer still fires inside that loop and presses
    // OK from there.
    NoticeAnswerer()
    {
        connect(&m_poll, &QTimer::timeout, this, [this]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Title and text are read before the click, since pressing OK closes the box and may
            // destroy it.
            titles << box->windowTitle();
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start(5);
    }
    QStringList titles;
    QStringList texts;

private:
    QTimer m_poll;
};

// Check boxes and radio buttons give a bool, spin boxes their number. A name that is not found, or
// a widget of another kind, gives an invalid QVariant.
QVariant valueOf(UserSettingsDialog& dialog, const QString& name)
{
    QWidget* widget = control(dialog, name);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->isChecked();
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return spin->value();
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget))
        return spin->value();
    return {};
}

// Sets the state from code, which emits toggled or valueChanged but not clicked. Passing true to a
// radio button also unchecks the others in its group, and a number beyond a spin box's range is
// clamped. If the widget is missing, nothing is set and the test goes on.
void setValue(UserSettingsDialog& dialog, const QString& name, const QVariant& value)
{
    QWidget* widget = control(dialog, name);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setChecked(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        spin->setValue(value.toInt());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget))
        spin->setValue(value.toDouble());
}

} // namespace

class TestUserSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void controlsShowStoredValues_data();
    void controlsShowStoredValues();
    void okStoresControls_data();
    void okStoresControls();
    void okWithoutChangeWritesAndSignalsToolbarOnly();
    void applyThenCancelKeepsAppliedValues();
    void cancelRestoresEveryControlAndTheRules();
    void restartNoticeFollowsToggles_data();
    void restartNoticeFollowsToggles();
    void darkChoiceWaitsForRestart();
    void analysisControlsBoundTheirValues_data();
    void analysisControlsBoundTheirValues();
    void emptiedRuleListStaysEmptyAfterRestart();
    void appliedRuleReflagsOpenTestAtOnce();
    void pageListChoosesPageAndRendersAutoFlag();
};

void TestUserSettingsDialog::initTestCase()
{
    // Registers the two types by name so that Qt can carry them in a QVariant, as queued
    // connections and signal spies do.
    qRegisterMetaType<FlagDataRule>("FlagDataRule");
    qRegisterMetaType<ColumnSetting>("ColumnSetting");
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Widgets made later take the C locale, so 2.5 has a decimal point and the numbers typed or
    // compared as text do not depend on the machine.
    QLocale::setDefault(QLocale::c());
}

void TestUserSettingsDialog::init()
{
    QFile::remove(rawSettings().fileName());
}

// A row stores one raw value under key and names the control that should reflect it. The "fresh"
// rows have an empty key and store nothing, so they record the defaults, such as 20 for the
// recovery bias and the CV limit.
void TestUserSettingsDialog::controlsShowStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("shown");
    const QVariant none;
    QTest::newRow("fresh theme") << "" << none << "m_lightRadioButton" << QVariant(true);
    QTest::newRow("fresh icon text") << "" << none << "m_showIconTextCheckBox" << QVariant(true);
    QTest::newRow("fresh recovery bias") << "" << none << "m_recoveryBiasSpinBox" << QVariant(20);
    QTest::newRow("fresh CV limit") << "" << none << "m_cVLimitSpinBox" << QVariant(20);
    QTest::newRow("fresh LoD") << "" << none << "m_lodCoefficientDoubleSpinBox" << QVariant(2.5);
    QTest::newRow("fresh MDD") << "" << none << "m_minDCSpinBox" << QVariant(2.5);
    QTest::newRow("fresh below LoD") << "" << none << "m_showBelowLoDCheckBox" << QVariant(false);
    QTest::newRow("fresh units") << "" << none << "m_showUnitsCheckbox" << QVariant(false);
    QTest::newRow("fresh Excel columns") << "" << none << "m_excelAskMeRadioButton" << QVariant(true);
    QTest::newRow("fresh text columns") << "" << none << "m_textAskMeRadioButton" << QVariant(true);
    QTest::newRow("fresh Excel analytes")
        << "" << none << "m_excelChooseAnalytesRadioButton" << QVariant(true);
    QTest::newRow("fresh PDF analytes") << "" << none << "m_pdfChooseAnalytesRadioButton" << QVariant(true);
    QTest::newRow("fresh warnings") << "" << none << "m_includeWarningsCheckbox" << QVariant(true);
    QTest::newRow("fresh replicates") << "" << none << "m_includeReplicatesCheckbox" << QVariant(true);
    QTest::newRow("fresh logging") << "" << none << "m_enableNimbroLogCheckBox" << QVariant(false);
    QTest::newRow("dark") << "DarkMode" << QVariant(true) << "m_darkRadioButton" << QVariant(true);
    QTest::newRow("no icon text") << "ShowIconText" << QVariant(false) << "m_showIconTextCheckBox"
                                  << QVariant(false);
    QTest::newRow("recovery bias") << "DefaultLLoQRecoveryBias" << QVariant(35) << "m_recoveryBiasSpinBox"
                                   << QVariant(35);
    QTest::newRow("CV limit") << "DefaultLLoQCVLimit" << QVariant(12) << "m_cVLimitSpinBox" << QVariant(12);
    QTest::newRow("LoD") << "LoDCoeff" << QVariant(3.5) << "m_lodCoefficientDoubleSpinBox" << QVariant(3.5);
    QTest::newRow("MDD") << "MDDCoeff" << QVariant(1.5) << "m_minDCSpinBox" << QVariant(1.5);
    QTest::newRow("below LoD") << "ShowResultsBelowLod" << QVariant(true) << "m_showBelowLoDCheckBox"
                               << QVariant(true);
    QTest::newRow("units") << "ShowUnitsInResultsTable" << QVariant(true) << "m_showUnitsCheckbox"
                           << QVariant(true);
    QTest::newRow("Excel as displayed") << "ReportColumnOptions/Excel" << QVariant("AsDisplayed")
                                        << "m_excelAsDisplayedRadioButton" << QVariant(true);
    QTest::newRow("Excel all columns") << "ReportColumnOptions/Excel" << QVariant("AllColumns")
                                       << "m_excelAllColumnsRadioButton" << QVariant(true);
    // A text that is none of the options falls back to asking, the same as a missing entry.
    QTest::newRow("text not an option")
        << "ReportColumnOptions/Text" << QVariant("Sometimes") << "m_textAskMeRadioButton" << QVariant(true);
    QTest::newRow("text all columns") << "ReportColumnOptions/Text" << QVariant("AllColumns")
                                      << "m_textAllColumnsRadioButton" << QVariant(true);
    QTest::newRow("PDF all analytes")
        << "AskForAnalyteSettings/PDF" << QVariant(false) << "m_pdfAllAnalytesRadioButton" << QVariant(true);
    // The text "false" must work like the boolean in the row above, because an INI file keeps
    // booleans as text.
    QTest::newRow("Excel all analytes") << "AskForAnalyteSettings/Excel" << QVariant("false")
                                        << "m_excelAllAnalytesRadioButton" << QVariant(true);
    // The setting and the box are opposites: PdfHideFlags true must leave "include warnings"
    // unchecked.
    QTest::newRow("flags hidden") << "PdfHideFlags" << QVariant(true) << "m_includeWarningsCheckbox"
                                  << QVariant(false);
    QTest::newRow("no replicates") << "PdfIncludeReplicates" << QVariant(false)
                                   << "m_includeReplicatesCheckbox" << QVariant(false);
    QTest::newRow("logging") << "EnableNimbroLogFile" << QVariant(true) << "m_enableNimbroLogCheckBox"
                             << QVariant(true);
}

void TestUserSettingsDialog::controlsShowStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, control);
    QFETCH(QVariant, shown);
    if (!key.isEmpty()) {
        QSettings raw = rawSettings();
        raw.setValue(key, stored);
    }
    CUserConfigurationFile config;
    // loadSettings() is not called first here, so the dialog must come up with the stored values
    // without it.
    UserSettingsDialog dialog(&config);
    QCOMPARE(valueOf(dialog, control), shown);
}

// A row changes one control, starting from a fresh file, and names the key and the text expected
// afterwards. No row touches the theme or logging, as those raise a notice that okStoresControls()
// has nothing to answer.
void TestUserSettingsDialog::okStoresControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::newRow("Excel all columns")
        << "m_excelAllColumnsRadioButton" << QVariant(true) << "ReportColumnOptions/Excel"
        << "AllColumns";
    QTest::newRow("Excel as displayed")
        << "m_excelAsDisplayedRadioButton" << QVariant(true) << "ReportColumnOptions/Excel"
        << "AsDisplayed";
    QTest::newRow("text ask me") << "m_textAskMeRadioButton" << QVariant(true) << "ReportColumnOptions/Text"
                                 << "AskMe";
    // The sense flips on the way to the file: the box switched off is stored as PdfHideFlags true.
    QTest::newRow("warnings off") << "m_includeWarningsCheckbox" << QVariant(false) << "PdfHideFlags"
                                  << "true";
    QTest::newRow("replicates off") << "m_includeReplicatesCheckbox" << QVariant(false)
                                    << "PdfIncludeReplicates"
                                    << "false";
    QTest::newRow("PDF all analytes")
        << "m_pdfAllAnalytesRadioButton" << QVariant(true) << "AskForAnalyteSettings/PDF"
        << "false";
    QTest::newRow("Excel all analytes")
        << "m_excelAllAnalytesRadioButton" << QVariant(true) << "AskForAnalyteSettings/Excel"
        << "false";
    QTest::newRow("icon text off") << "m_showIconTextCheckBox" << QVariant(false) << "ShowIconText"
                                   << "false";
    QTest::newRow("below LoD") << "m_showBelowLoDCheckBox" << QVariant(true) << "ShowResultsBelowLod"
                               << "true";
    QTest::newRow("units") << "m_showUnitsCheckbox" << QVariant(true) << "ShowUnitsInResultsTable"
                           << "true";
    QTest::newRow("recovery bias") << "m_recoveryBiasSpinBox" << QVariant(45) << "DefaultLLoQRecoveryBias"
                                   << "45";
    QTest::newRow("CV limit") << "m_cVLimitSpinBox" << QVariant(7) << "DefaultLLoQCVLimit"
                              << "7";
    QTest::newRow("LoD") << "m_lodCoefficientDoubleSpinBox" << QVariant(4.2) << "LoDCoeff"
                         << "4.2";
    // The double 1.0 turns into the text 1 without a decimal part, while the 4.2 above stays 4.2.
    QTest::newRow("MDD") << "m_minDCSpinBox" << QVariant(1.0) << "MDDCoeff"
                         << "1";
}

void TestUserSettingsDialog::okStoresControls()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    QFETCH(QString, written);
    CUserConfigurationFile config;
    config.loadSettings();
    UserSettingsDialog dialog(&config);
    dialog.show();
    setValue(dialog, control, value);
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rawSettings().value(key).toString(), written);
}

// OK writes the file even when no control was touched. The toolbar signal is expected once all the
// same, the other four not at all.
void TestUserSettingsDialog::okWithoutChangeWritesAndSignalsToolbarOnly()
{
    {
        QSettings raw = rawSettings();
        raw.setValue(QStringLiteral("ReportColumnOptions/Excel"), QStringLiteral("NotAnOption"));
    }
    CUserConfigurationFile config;
    config.loadSettings();
    UserSettingsDialog dialog(&config);
    dialog.show();
    QCOMPARE(valueOf(dialog, QStringLiteral("m_excelAskMeRadioButton")), QVariant(true));
    // Only a write of the file can carry this into it.
    config.addRecentlyOpenedFile(QUrl::fromLocalFile(QStringLiteral("/data/plate1.ozr")));

    // The spies start after loading and after the dialog is built, so signals from those steps are
    // not counted.
    QSignalSpy toolbar(&config, &CUserConfigurationFile::toolbarPreferencesChanged);
    QSignalSpy rules(&config, &CUserConfigurationFile::autoFlagRulesChanged);
    QSignalSpy analysis(&config, &CUserConfigurationFile::analysisParametersChanged);
    QSignalSpy belowLod(&config, &CUserConfigurationFile::showResultsBelowLodChanged);
    QSignalSpy units(&config, &CUserConfigurationFile::showUnitsInResultsChanged);
    NoticeAnswerer notices;
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);

    QCOMPARE(toolbar.count(), 1);
    QCOMPARE(rules.count(), 0);
    QCOMPARE(analysis.count(), 0);
    QCOMPARE(belowLod.count(), 0);
    QCOMPARE(units.count(), 0);
    QVERIFY(notices.titles.isEmpty());
    QSettings raw = rawSettings();
    QCOMPARE(raw.value(QStringLiteral("RecentlyOpenedFiles")).toList().size(), 1);
    // A stored option that is no option was shown as "Ask me every time" and is stored so.
    QCOMPARE(raw.value(QStringLiteral("ReportColumnOptions/Excel")).toString(), QStringLiteral("AskMe"));
    QVERIFY(!dialog.isVisible());
}

// Apply moves the point that Cancel returns to. The recovery bias goes from the default 20 to 30
// with Apply, then to 40, and Cancel brings back 30, not 20.
void TestUserSettingsDialog::applyThenCancelKeepsAppliedValues()
{
    CUserConfigurationFile config;
    config.loadSettings();
    UserSettingsDialog dialog(&config);
    dialog.show();
    setValue(dialog, QStringLiteral("m_recoveryBiasSpinBox"), 30);
    setValue(dialog, QStringLiteral("m_textAllColumnsRadioButton"), true);
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(config.defaultLLoQRecoveryBias(), 30);

    setValue(dialog, QStringLiteral("m_recoveryBiasSpinBox"), 40);
    setValue(dialog, QStringLiteral("m_showUnitsCheckbox"), true);
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(config.defaultLLoQRecoveryBias(), 30);
    QVERIFY(!config.showUnitsInResultsTable());
    QCOMPARE(valueOf(dialog, QStringLiteral("m_recoveryBiasSpinBox")), QVariant(30));
    QCOMPARE(valueOf(dialog, QStringLiteral("m_showUnitsCheckbox")), QVariant(false));
    QCOMPARE(valueOf(dialog, QStringLiteral("m_textAllColumnsRadioButton")), QVariant(true));

    // A dialog built afresh over the file shows the applied values too.
    CUserConfigurationFile reread;
    UserSettingsDialog second(&reread);
    QCOMPARE(valueOf(second, QStringLiteral("m_recoveryBiasSpinBox")), QVariant(30));
}

void TestUserSettingsDialog::cancelRestoresEveryControlAndTheRules()
{
    CUserConfigurationFile config;
    config.loadSettings();
    UserSettingsDialog dialog(&config);
    dialog.show();
    const FlagRuleMap before = config.autoFlagRules();
    QSignalSpy rules(&config, &CUserConfigurationFile::autoFlagRulesChanged);
    FlagRuleTableView* luminex = dialog.flagRuleEditor()->page(QStringLiteral("Luminex"));
    QTest::mouseClick(luminex->findChild<QAbstractButton*>(QStringLiteral("addButton")), Qt::LeftButton);
    FlagRuleTableView* generic = dialog.flagRuleEditor()->page(QStringLiteral("Generic"));
    // One page has gained a rule and another is now emptied, so the restore is tested against an
    // addition as well as a removal.
    generic->setRuleList({});
    setValue(dialog, QStringLiteral("m_darkRadioButton"), true);
    setValue(dialog, QStringLiteral("m_minDCSpinBox"), 4.0);
    QTest::keyClick(&dialog, Qt::Key_Escape);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.flagRuleEditor()->ruleMap(), before);
    QCOMPARE(config.autoFlagRules(), before);
    // The edits must have stayed in the editor without reaching the configuration, so no rule
    // signal may have been sent.
    QCOMPARE(rules.count(), 0);
    QCOMPARE(valueOf(dialog, QStringLiteral("m_lightRadioButton")), QVariant(true));
    QCOMPARE(valueOf(dialog, QStringLiteral("m_minDCSpinBox")), QVariant(2.5));
    QVERIFY(!config.pendingDarkMode());
}

void TestUserSettingsDialog::restartNoticeFollowsToggles_data()
{
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<bool>("notice");
    QTest::newRow("dark") << QStringList { "m_darkRadioButton" } << true;
    // The theme ends up light, as it began, yet a notice is expected. What counts is that the
    // buttons were toggled, not whether the value differs in the end.
    QTest::newRow("dark and back to light")
        << QStringList { "m_darkRadioButton", "m_lightRadioButton" } << true;
    QTest::newRow("logging") << QStringList { "m_enableNimbroLogCheckBox" } << true;
    QTest::newRow("other settings") << QStringList { "m_showUnitsCheckbox", "m_excelAllColumnsRadioButton" }
                                    << false;
    QTest::newRow("nothing") << QStringList() << false;
}

void TestUserSettingsDialog::restartNoticeFollowsToggles()
{
    QFETCH(QStringList, controls);
    QFETCH(bool, notice);
    {
        // The stored dark theme toggles the buttons while the dialog fills them.
        QSettings raw = rawSettings();
        // The log box therefore comes up checked, and the click in the "logging" row turns it off.
        // Filling the box must not itself count as a toggle, which the rows that expect no notice
        // would reveal.
        raw.setValue(QStringLiteral("EnableNimbroLogFile"), true);
    }
    CUserConfigurationFile config;
    UserSettingsDialog dialog(&config);
    dialog.show();
    for (const QString& name : controls) {
        auto* button = control<QAbstractButton>(dialog, name);
        // Real clicks are used here, near the left edge where the indicator sits. With a height of
        // 20 pixels the point is (8, 10).
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    }
    NoticeAnswerer notices;
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
    QCOMPARE(notices.titles.size(), notice ? 1 : 0);
    if (notice) {
        QCOMPARE(notices.titles.constFirst(), QStringLiteral("Restart Required"));
        QCOMPARE(notices.texts.constFirst(), QStringLiteral("Some changes will take affect after restart"));
    }
    // The notice is given once per toggle.
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
    // The list is not cleared in between, so a size still at 1 means the second Apply raised no
    // further box.
    QCOMPARE(notices.titles.size(), notice ? 1 : 0);
}

// Theme and log file choices are held as pending until a restart. After OK the running values stay
// as they were, the pending getters carry the new ones, and the DarkMode key stays out of the file
// until storePendingRestartSettings() is called.
void TestUserSettingsDialog::darkChoiceWaitsForRestart()
{
    CUserConfigurationFile config;
    config.loadSettings();
    UserSettingsDialog dialog(&config);
    dialog.show();
    setValue(dialog, QStringLiteral("m_darkRadioButton"), true);
    setValue(dialog, QStringLiteral("m_enableNimbroLogCheckBox"), true);
    NoticeAnswerer notices;
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // Two settings that need a restart were changed, but a single notice covers both.
    QCOMPARE(notices.titles.size(), 1);
    QVERIFY(!config.darkMode());
    QVERIFY(config.pendingDarkMode());
    QVERIFY(!config.enableNimbroLogFile());
    QVERIFY(config.pendingEnableNimbroLogFile());
    QVERIFY(!rawSettings().contains(QStringLiteral("DarkMode")));

    // Opened again before a restart, the dialog shows the choice.
    dialog.readSettings();
    // The controls must follow the pending values here, because the running ones still say light
    // and no logging.
    QCOMPARE(valueOf(dialog, QStringLiteral("m_darkRadioButton")), QVariant(true));
    QCOMPARE(valueOf(dialog, QStringLiteral("m_enableNimbroLogCheckBox")), QVariant(true));
    config.storePendingRestartSettings();
    QCOMPARE(rawSettings().value(QStringLiteral("DarkMode")).toBool(), true);
}

// The decimals column is compared for the two double spin boxes alone. The percentage boxes hold
// whole numbers, so for them the test checks the % suffix in its place.
void TestUserSettingsDialog::analysisControlsBoundTheirValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("recovery bias") << "m_recoveryBiasSpinBox" << 0.0 << 99.0 << 1.0 << 0;
    QTest::newRow("CV limit") << "m_cVLimitSpinBox" << 0.0 << 99.0 << 1.0 << 0;
    QTest::newRow("LoD") << "m_lodCoefficientDoubleSpinBox" << 1.0 << 5.0 << 0.1 << 1;
    QTest::newRow("MDD") << "m_minDCSpinBox" << 1.0 << 5.0 << 0.1 << 1;
}

void TestUserSettingsDialog::analysisControlsBoundTheirValues()
{
    QFETCH(QString, control);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(int, decimals);
    CUserConfigurationFile config;
    UserSettingsDialog dialog(&config);
    dialog.show();
    // The leading :: is needed because the fetched string named control hides the function of the
    // same name.
    QWidget* widget = ::control(dialog, control);
    QCOMPARE(widget->property("minimum").toDouble(), minimum);
    QCOMPARE(widget->property("maximum").toDouble(), maximum);
    QCOMPARE(widget->property("singleStep").toDouble(), step);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget))
        QCOMPARE(spin->decimals(), decimals);
    else
        QCOMPARE(qobject_cast<QSpinBox*>(widget)->suffix(), QStringLiteral("%"));

    // Typed values beyond the range are not taken.
    auto* spin = qobject_cast<QAbstractSpinBox*>(widget);
    // Selecting the old text makes the keys replace it instead of adding to it, and Tab leaves the
    // field so that the entry is committed. The typed 150 is above both maxima, 99 and 5. Which
    // value remains is left open, as long as it lies in the range.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("150"));
    QTest::keyClick(spin, Qt::Key_Tab);
    QVERIFY(widget->property("value").toDouble() <= maximum);
    QVERIFY(widget->property("value").toDouble() >= minimum);
}

void TestUserSettingsDialog::emptiedRuleListStaysEmptyAfterRestart()
{
    CUserConfigurationFile config;
    config.loadSettings();
    UserSettingsDialog dialog(&config);
    dialog.show();
    FlagRuleTableView* generic = dialog.flagRuleEditor()->page(QStringLiteral("Generic"));
    auto* table = generic->findChild<QTableView*>(QStringLiteral("tableView"));
    // Row 0 is made current before each click so that the remove button has a row to work on. The
    // loop ends because each click is expected to shorten the model.
    while (table->model()->rowCount() > 0) {
        table->setCurrentIndex(table->model()->index(0, 1));
        QTest::mouseClick(
            generic->findChild<QAbstractButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
    }
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(config.autoFlagRules().value(QStringLiteral("Generic")).isEmpty());

    CUserConfigurationFile nextStart;
    nextStart.loadSettings();
    // value() gives an empty list for a missing key as well, so contains() is needed to tell a
    // list the user emptied from one that was never stored. Luminex was left alone and must still
    // equal the built-in rules.
    QVERIFY(nextStart.autoFlagRules().contains(QStringLiteral("Generic")));
    QVERIFY(nextStart.autoFlagRules().value(QStringLiteral("Generic")).isEmpty());
    QCOMPARE(nextStart.autoFlagRules().value(QStringLiteral("Luminex")),
        CUserConfigurationFile::builtInAutoFlagRules().value(QStringLiteral("Luminex")));
}

void TestUserSettingsDialog::appliedRuleReflagsOpenTestAtOnce()
{
    // The open test and the dialog work on the same configuration object, which is how an applied
    // rule can reach the test without reopening it. The dialog gets a plain pointer, but it is
    // declared later and so is destroyed before config.
    auto config = QSharedPointer<CUserConfigurationFile>::create();
    config->loadSettings();
    CTest test(
        QSharedPointer<SecurityPolicy>(), QSharedPointer<CInstrumentConfigurationFile>(), config, false);
    test.setDataType(QStringLiteral("Luminex"));
    // The starting limits are 35 and 20%: a count of 30 is below 35 and flagged, while a CV of
    // 0.15 is not above 0.20 and stays clear.
    QVERIFY(test.autoFlag(30, QStringLiteral("Count")).flagged);
    QVERIFY(!test.autoFlag(0.15, QStringLiteral("Result CV")).flagged);

    UserSettingsDialog dialog(config.data());
    dialog.show();
    FlagRuleTableView* luminex = dialog.flagRuleEditor()->page(QStringLiteral("Luminex"));
    auto* table = luminex->findChild<QTableView*>(QStringLiteral("tableView"));
    // Count < 35 becomes Count < 25 and Result CV > 20% becomes > 10%, typed into the cells.
    const auto type = [table](int row, const QString& text) {
        // Column 3 holds the limit. Row 0 is the Count rule and row 1 the Result CV rule.
        ViewInput::typeIntoCell(table, table->model()->index(row, 3), text);
    };
    type(0, QStringLiteral("25"));
    type(1, QStringLiteral("10"));
    // Typing alone must change nothing for the test: 30 is still judged against 35 until Apply.
    QVERIFY(test.autoFlag(30, QStringLiteral("Count")).flagged);

    QSignalSpy rules(config.data(), &CUserConfigurationFile::autoFlagRulesChanged);
    QTest::mouseClick(standardButton(dialog, QDialogButtonBox::Apply), Qt::LeftButton);
    // Two changed rules go out in one signal. Now 30 is no longer below 25 while 20 is, and 0.15
    // exceeds the new CV limit, as a typed 10 means 10%, or 0.10.
    QCOMPARE(rules.count(), 1);
    QVERIFY(!test.autoFlag(30, QStringLiteral("Count")).flagged);
    QVERIFY(test.autoFlag(20, QStringLiteral("Count")).flagged);
    const AutoFlagResult cv = test.autoFlag(0.15, QStringLiteral("Result CV"));
    QVERIFY(cv.flagged);
    // Checks just how the text begins and leaves open how the limit is written. On failure the
    // full text is printed.
    QVERIFY2(cv.text.startsWith(QStringLiteral("Result CV is > ")), qPrintable(cv.text));
}

void TestUserSettingsDialog::pageListChoosesPageAndRendersAutoFlag()
{
    CUserConfigurationFile config;
    config.loadSettings();
    UserSettingsDialog dialog(&config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = control<QListWidget>(dialog, QStringLiteral("m_settingsList"));
    auto* stack = control<QStackedWidget>(dialog, QStringLiteral("stackedWidget"));
    QStringList entries;
    for (int row = 0; row < list->count(); ++row)
        entries << list->item(row)->text();
    QCOMPARE(entries, (QStringList { "Display", "Analysis", "Auto-Flag", "Reports", "Logging" }));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("m_displayPage"));
    QVERIFY(list->maximumWidth() <= 100);

    const QString folder
        = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList pages { "m_displayPage", "m_analysisPage", "m_autoFlagPage", "m_reportsPage",
        "m_loggingPage" };
    // The order jumps about so that a page cannot come up just by being the next one. It ends on
    // row 2 because the steps after the loop work on the auto-flag page.
    for (int row : { 0, 3, 1, 4, 2 }) {
        // visualItemRect() is given in viewport coordinates, so the click is sent to the viewport
        // and not to the list itself.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
        QCOMPARE(stack->currentWidget()->objectName(), pages.at(row));
        // The auto-flag page gets its picture later, after its cells are checked. The other names
        // come from the entry in lower case, so Reports gives user_settings_reports.png.
        if (row != 2) {
            QApplication::processEvents();
            const QString name = QStringLiteral("user_settings_%1.png").arg(entries.at(row).toLower());
            QVERIFY(dialog.grab().save(QDir(folder).absoluteFilePath(name)));
        }
    }
    QCOMPARE(stack->currentWidget(), dialog.flagRuleEditor());

    FlagRuleTableView* luminex = dialog.flagRuleEditor()->page(QStringLiteral("Luminex"));
    auto* table = luminex->findChild<QTableView*>(QStringLiteral("tableView"));
    auto* limits = qobject_cast<FlagRuleValueDelegate*>(table->itemDelegateForColumn(3));
    QCOMPARE(limits->cellText(table->model()->index(0, 3), table->locale()), QStringLiteral("35"));
    QCOMPARE(limits->cellText(table->model()->index(1, 3), table->locale()), QStringLiteral("20%"));

    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("user_settings_auto_flag.png"));
    QVERIFY(image.save(path));
    qInfo().noquote() << "wrote" << path;

    // The page chosen last is the one shown at the next opening.
    dialog.hide();
    dialog.readSettings();
    dialog.show();
    QCOMPARE(stack->currentWidget(), dialog.flagRuleEditor());
}

// Creates the QApplication and runs the test class. The .moc include supplies the meta-object code
// for it.
QTEST_MAIN(TestUserSettingsDialog)
#include "tst_usersettingsdialog.moc"
