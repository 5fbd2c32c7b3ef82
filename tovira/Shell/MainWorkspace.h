#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QSharedPointer>
#include <QUrl>

#include <memory>

class CInstrumentConfigurationFile;
class CTest;
class CUserConfigurationFile;
class ExcelDataTypeDialog;
class FilterComboBoxWidget;
class InstrumentSettingsDialog;
class QAboutDialog;
class QActionGroup;
class QTestInfoWidget;
class RawDataWidget;
class ExcludedWellsWidget;
class QUndoStack;
class ResultsWidget;
class SaveAnalysisDialog;
class SecurityPolicy;
class ToolbarListener;
class UserSettingsDialog;
class WorkspaceLock;

namespace Ui {
class MainWorkspace;
}

// The program's main window: the welcome page or the analysis tabs of the open test, the menus and
// tool bars kept in step with the page on show, and the opening, saving and closing of tests.
class MainWorkspace : public QMainWindow
{
    Q_OBJECT

public:
    enum AnalyteMode { SingleAnalyte = 0, MultiAnalyte = 1 };

    MainWorkspace(QSharedPointer<SecurityPolicy> policy, const QString& file, QWidget* parent = nullptr);
    ~MainWorkspace() override;

    bool isLoggedOut() const { return m_isLoggedOut; }
    // False when the curve-fitting library could not start: the window was never set up, the user
    // was told, and the program must end with exit code 1.
    bool isConfigured() const { return m_configured; }

    QSharedPointer<CTest> test() const { return m_test; }
    QSharedPointer<CUserConfigurationFile> userConfiguration() const { return m_userConfiguration; }
    QSharedPointer<CInstrumentConfigurationFile> instrumentConfiguration() const
    {
        return m_instrumentConfiguration;
    }
    AnalyteMode analyteMode() const { return m_analyteMode; }

    // Locks the window after ms without a mouse move or key press, when the policy requires a
    // login; the constructor starts it with the policy's screen time-out.
    void startInactivityTimer(int ms);
    // Mouse moves and key presses anywhere in the program restart the inactivity timer; the entry
    // point installs the window as the application's event filter for this.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void analyteNameChanged(int id);
    void newTemplate();
    void openFileFromDialog(const QString& filter);
    void openFileFromDialog();
    // False only when nothing was attempted: an invalid or missing file, or an unknown suffix.
    bool openFile(const QUrl& url);
    void clearAnalysisArea();
    void updateUndoRedo();
    void on_actionExit_triggered();
    void on_actionUser_triggered();
    void on_actionClose_triggered();
    void on_actionAbout_triggered();
    void on_actionApplication_triggered();
    void on_actionOpen_triggered();
    void on_actionRovurIRI_Help_triggered();
    void on_actionLogout_triggered();
    void on_actionLock_Workspace_triggered();
    void on_actionAnalysis_triggered();
    void on_actionTest_Info_triggered();
    void on_actionRaw_Data_triggered();
    void on_actionQC_triggered();
    void on_m_analysisWorkspace_currentChanged();
    void on_actionSwitch_to_Single_Analyte_triggered();
    void on_actionSwitch_to_Multi_Analyte_triggered();
    // Locks without asking for the login.
    void lock();
    // The save prompt, then the configuration files and the policy's logout; false when the
    // prompt was cancelled.
    bool logout();
    void filterValueChanged(const QString& newFilterValue);
    void configureToolbarDisplayPrefs();
    void configureRecentlyOpenedFiles(const QList<QUrl>& urls);
    void switchToSingleAnalyteMode();
    void switchToMultiAnalyteMode();
    void on_actionEnter_Filter_Text_triggered();
    void on_actionClear_List_triggered();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool loadConfigurationInformation();
    void setupAnalysisPanel();
    void initializeCommonDialogs();
    void showLockedState(bool locked);
    bool isLocked() const;
    void loadTestIntoAnalysisArea(QSharedPointer<CTest> test, const QString& message);
    // Lets freshly made pages finish their layouts and queued work before they are drawn.
    static void settleUndrawn();
    static constexpr int settleRounds = 3;
    bool promptToSaveChanges();
    // Runs one of the test's save slots; a write that failed is shown with the file and the reason.
    bool saveTest(bool (CTest::*save)());
    void disableWorkspace(bool disabled);
    // Sets every action's enabled and checked state from the window's state: the open test, the
    // lock, the permission to analyse, the page on show, the analyte mode and the undo stack.
    void updateActions();
    void updateWindowTitle();
    void showAnalysisPage(QWidget* page);
    ToolbarListener* currentListener() const;
    bool isLockPageShown() const;
    void openRecentFile(const QUrl& url);

    std::unique_ptr<Ui::MainWorkspace> m_ui;
    WorkspaceLock* m_lock = nullptr;
    UserSettingsDialog* m_userSettingsDialog = nullptr;
    InstrumentSettingsDialog* m_instrumentSettingsDialog = nullptr;
    QAboutDialog* m_aboutDialog = nullptr;
    SaveAnalysisDialog* m_saveAnalysisDialog = nullptr;
    ExcelDataTypeDialog* m_excelDataTypeDialog = nullptr;
    QSharedPointer<CTest> m_test;
    QSharedPointer<CUserConfigurationFile> m_userConfiguration;
    QSharedPointer<CInstrumentConfigurationFile> m_instrumentConfiguration;
    ResultsWidget* m_resultsPage = nullptr;
    QTestInfoWidget* m_testInfoPage = nullptr;
    RawDataWidget* m_rawDataPage = nullptr;
    ExcludedWellsWidget* m_excludedWellsPage = nullptr;
    FilterComboBoxWidget* m_filterCombo = nullptr;
    QUndoStack* m_undoStack = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QActionGroup* m_analyteModeGroup = nullptr;
    bool m_analysisAllowed = false;
    bool m_isLoggedOut = false;
    bool m_configured = false;
    // A page change behind the lock page (a test loaded while locked) is caught up with at the unlock.
    bool m_pageChangePending = false;
    // While a test's pages are made, their page changes and filter values wait for one showing at the end.
    bool m_loadingTest = false;
    AnalyteMode m_analyteMode = SingleAnalyte;
    QSharedPointer<SecurityPolicy> m_securityPolicy;
    int m_analyteIndex = -1;
    QMap<QString, QString> m_filterValues;
    QList<QAction*> m_contextSensitiveActions;
};
