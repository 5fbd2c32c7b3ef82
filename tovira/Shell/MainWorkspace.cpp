/*
 * Runs the main window around at most one open test. A file is read on a pool thread while a
 * nested event loop keeps the window alive; loadTestIntoAnalysisArea() then drops the old test and
 * builds the pages for the new one. The page on show fills the tool bar and menus through
 * ToolbarListener and receives the analyte or filter value. updateActions() derives the enabled
 * states from the test, the lock, the permission and the undo stack, so it has to run after a
 * change to one of them. While the window is locked, page changes are put off until the login.
 */
#include "MainWorkspace.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "CornerLogoWidget.h"
#include "CurveFittingApi.h"
#include "ExcelDataTypeDialog.h"
#include "ExcludedWellsWidget.h"
#include "FilterComboBoxWidget.h"
#include "InactivityTimer.h"
#include "InstrumentSettingsDialog.h"
#include "LogFileCleaner.h"
#include "QAboutDialog.h"
#include "QShowHideColumnWidget.h"
#include "QTestInfoWidget.h"
#include "RawDataWidget.h"
#include "ReportFileExport.h"
#include "ResourceIcons.h"
#include "ResultsFactory.h"
#include "ResultsWidget.h"
#include "SaveAnalysisDialog.h"
#include "SecurityPolicy.h"
#include "TestFileKinds.h"
#include "ToolbarListener.h"
#include "UserSettingsDialog.h"
#include "WorkspaceLock.h"
#include "ui_MainWorkspace.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBox>
#include <QUndoStack>

#include <utility>

namespace {

const QString invalidFileText
    = QStringLiteral("The file specified doesn't seem to be valid. Please try again with a different file.");

// Null mime data and data without URLs both give an empty list, so the drag and drop handlers need
// to look at the count alone.
QList<QUrl> droppedUrls(const QMimeData* data)
{
    return data && data->hasUrls() ? data->urls() : QList<QUrl>();
}

} // namespace

// Returns early with m_configured still false when the configuration cannot be used. The interface
// and m_lock do not exist then, so a caller has to ask isConfigured() before showing the window,
// as LoginLoop::run() does.
MainWorkspace::MainWorkspace(QSharedPointer<SecurityPolicy> policy, const QString& file, QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWorkspace>())
    , m_securityPolicy(std::move(policy))
{
    if (!loadConfigurationInformation())
        return;
    m_configured = true;
    LogFileCleaner::manageLogFiles();

    // Set before setupAnalysisPanel(), which reaches updateActions() through clearAnalysisArea()
    // and reads this flag there.
    m_analysisAllowed = m_securityPolicy->hasPermission(SecurityPolicy::AnalyzeData);
    qInfo() << "Analysis only mode = " << true;
    qInfo() << "Setting up user interface";
    m_ui->setupUi(this);
    m_lock = new WorkspaceLock(m_securityPolicy, this);
    // The window is the application's event filter and hands the input on itself.
    m_lock->inactivityTimer()->setWatchesApplication(false);
    connect(m_lock, &WorkspaceLock::locked, this, [this] { showLockedState(true); });
    connect(m_lock, &WorkspaceLock::unlocked, this, [this] { showLockedState(false); });
    setupAnalysisPanel();
    // Has to come before openFile() below, which may run the Excel data type dialog created here.
    initializeCommonDialogs();

    // Without a command line file the URL is empty and openFile() returns false at once; the
    // result is dropped, so no message appears.
    if (!m_securityPolicy->isSecure())
        openFile(QUrl::fromLocalFile(file));

    qDebug() << "Setting up logout/lock actions";
    const bool loginRequired = m_securityPolicy->isLoginRequired();
    m_ui->actionLogout->setVisible(loginRequired);
    m_ui->actionLock_Workspace->setVisible(loginRequired);
    startInactivityTimer(InactivityTimer::timeoutFromMinutes(m_securityPolicy->screenTimeoutMinutes()));
    updateWindowTitle();
    qInfo() << "Done creating main workspace.";
    // Otherwise a right click would bring up the main window's own menu for hiding tool bars,
    // whose visibility is set by loading, clearing and locking.
    m_ui->m_actionsToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_ui->m_analyteToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
}

// Defined here, where ui_MainWorkspace.h supplies the complete Ui type that deleting m_ui
// requires.
MainWorkspace::~MainWorkspace() = default;

// Returns false just when the curve fitting engine does not start. A last used folder that is
// empty, invalid or gone is no failure: the policy's default location replaces it and is written
// back at once.
bool MainWorkspace::loadConfigurationInformation()
{
    m_userConfiguration = QSharedPointer<CUserConfigurationFile>::create();
    m_userConfiguration->loadSettings();
    const QUrl lastUsed = m_userConfiguration->lastUsedSaveDirectory();
    if (!lastUsed.isValid() || lastUsed.isEmpty() || !m_securityPolicy->fileExists(lastUsed)) {
        const QUrl location = m_securityPolicy->defaultSaveLocation();
        qInfo() << "Using default save URL: " << location;
        m_userConfiguration->setLastUsedSaveUrl(location);
        m_userConfiguration->writeSettings();
    }

    m_instrumentConfiguration = QSharedPointer<CInstrumentConfigurationFile>::create();
    m_instrumentConfiguration->loadSettings();
    qInfo().noquote() << QStringLiteral("alg_config.json location is ")
            + m_instrumentConfiguration->algorithmConfigFileLocation();

    // The engine is started once on the window's own configuration to see that it can start; each
    // test brings its own bridge on the same configuration.
    if (CurveFittingApi(m_instrumentConfiguration, m_userConfiguration).isInitialized())
        return true;
    qCritical() << "Nimbro was not initialized!";
    // Shown without a parent because the constructor has not set up the window yet.
    QMessageBox::critical(nullptr, tr("Configuration Error"),
        QGuiApplication::applicationDisplayName()
            + tr(" has detected a configuration error and will now close. You may need to reinstall the "
                 "application."),
        QMessageBox::Ok);
    return false;
}

void MainWorkspace::setupAnalysisPanel()
{
    qInfo() << "Setting up Analysis Tab";
    // Entries listed here survive a page change. on_m_analysisWorkspace_currentChanged() strips
    // other entries from the Edit, View, Import and Export menus, apart from the current undo and
    // redo actions, so a new fixed entry in one of those menus belongs in this list.
    m_contextSensitiveActions = { m_ui->actionAnalysis, m_ui->actionRaw_Data, m_ui->actionQC,
        m_ui->actionTest_Info, m_ui->actionSwitch_to_Single_Analyte, m_ui->actionSwitch_to_Multi_Analyte };

    m_analyteModeGroup = new QActionGroup(this);
    m_analyteModeGroup->setExclusive(true);
    m_analyteModeGroup->addAction(m_ui->actionSwitch_to_Single_Analyte);
    m_analyteModeGroup->addAction(m_ui->actionSwitch_to_Multi_Analyte);

    m_filterCombo = new FilterComboBoxWidget(m_ui->m_analyteToolbar);
    connect(
        m_filterCombo, &FilterComboBoxWidget::filterValueChanged, this, &MainWorkspace::filterValueChanged);
    m_ui->m_analyteToolbar->addWidget(m_filterCombo);

    // Called once by hand, since the signal connected next reports later changes and not the
    // present setting. The recent files below follow the same pattern.
    configureToolbarDisplayPrefs();
    connect(m_userConfiguration.data(), &CUserConfigurationFile::toolbarPreferencesChanged, this,
        &MainWorkspace::configureToolbarDisplayPrefs);

    configureRecentlyOpenedFiles(m_userConfiguration->recentlyOpenedFiles());
    connect(m_userConfiguration.data(), &CUserConfigurationFile::recentlyOpenedFilesChanged, this,
        &MainWorkspace::configureRecentlyOpenedFiles);

    // These have to be set before clearAnalysisArea(), whose call of updateActions() uses both
    // without a null check.
    m_undoAction = m_ui->actionUndo;
    m_redoAction = m_ui->actionRedo;
    addAction(m_ui->actionEnter_Filter_Text);
    clearAnalysisArea();
    connect(m_ui->actionTemplate, &QAction::triggered, this, &MainWorkspace::newTemplate);
    m_ui->m_analysisWorkspace->setCornerWidget(new CornerLogoWidget, Qt::BottomRightCorner);
    qInfo() << "Done setting up Analysis Area";
}

// The dialogs are made once with the window as parent and shown again at each use. As they are
// modal, a plain show() is enough to block the window behind them.
void MainWorkspace::initializeCommonDialogs()
{
    qDebug() << "Creating common dialogs";
    m_userSettingsDialog = new UserSettingsDialog(m_userConfiguration.data(), this);
    m_userSettingsDialog->setModal(true);
    m_instrumentSettingsDialog = new InstrumentSettingsDialog(m_instrumentConfiguration.data(), this);
    m_instrumentSettingsDialog->setModal(true);
    m_aboutDialog = new QAboutDialog(this);
    m_aboutDialog->setModal(true);
    m_saveAnalysisDialog = new SaveAnalysisDialog(this);
    m_saveAnalysisDialog->setModal(true);
    m_excelDataTypeDialog = new ExcelDataTypeDialog(this);
    m_excelDataTypeDialog->setModal(true);
}

// Asks which page is on show, whereas isLocked() asks the lock itself.
bool MainWorkspace::isLockPageShown() const
{
    return m_ui->m_mainStackedWidget->currentWidget() == m_ui->m_lockScreen;
}

// Casts sideways from the page's QWidget to its ToolbarListener part. The result is null when no
// tab is left and when the page is no listener, so callers have to check it.
ToolbarListener* MainWorkspace::currentListener() const
{
    return dynamic_cast<ToolbarListener*>(m_ui->m_analysisWorkspace->currentWidget());
}

// ---- Window title and enabled states

void MainWorkspace::updateWindowTitle()
{
    QString filePart;
    bool modified = false;
    if (m_test) {
        filePart = m_test->fileName();
        if (filePart.isEmpty()) {
            filePart = m_test->isTemplate()
                ? tr("Untitled Template")
                : tr("Untitled Test Results (") + m_test->sourceFileName() + QLatin1Char(')');
            // A test without a file name exists nowhere on disk yet, so the title marks it as
            // modified whatever isModified() says.
            modified = true;
        } else {
            modified = m_test->isModified();
        }
    }
    QStringList parts;
    if (m_securityPolicy->isLoginRequired())
        parts << m_securityPolicy->userName() + QStringLiteral(" (") + m_securityPolicy->userInfo()
                + QLatin1Char(')');
    if (!filePart.isEmpty())
        parts << filePart;
    // With a login and a modified file the title becomes "user (info), file[*]". Without a login
    // the first part falls away, and without a test the second; both missing leave an empty title.
    QString title = parts.join(QStringLiteral(", "));
    if (modified)
        title += QStringLiteral("[*]");
    // Qt replaces the [*] with its modified mark while windowModified is set, and warns if the
    // mark is set on a title without the placeholder. The title therefore goes first.
    setWindowTitle(title);
    setWindowModified(modified);
}

void MainWorkspace::updateActions()
{
    // Everything below is worked out afresh from the present state, so the method may be called at
    // any time and repeatedly once setupAnalysisPanel() has set the undo and redo actions.
    const bool locked = isLocked();
    // Behind the lock page only locking, logging out and leaving are offered.
    const bool testOnShow = m_test && !locked;
    const bool mayOpen = m_analysisAllowed && !locked;

    m_ui->actionOpen->setEnabled(mayOpen);
    m_ui->actionTemplate->setEnabled(mayOpen);
    m_ui->menuOpen_RecentFile->setEnabled(mayOpen);
    m_ui->menuOpen_RecentFile->menuAction()->setEnabled(mayOpen);
    m_ui->actionSave->setEnabled(testOnShow);
    m_ui->actionSave_As->setEnabled(testOnShow);
    m_ui->actionClose->setEnabled(testOnShow);
    // testOnShow implies a test, so m_test is not dereferenced when it is null.
    m_ui->actionExport_Template->setEnabled(testOnShow && !m_test->isTemplate());
    // The page on show turns Import and Export on when it fills them; a submenu and its entry are
    // turned off together, so that the page enabling the menu enables its entry.
    if (!testOnShow) {
        for (QMenu* menu : { m_ui->menuImport, m_ui->menuExport }) {
            menu->setEnabled(false);
            menu->menuAction()->setEnabled(false);
        }
    }
    for (QMenu* menu : { m_ui->menuEdit, m_ui->menuSettings, m_ui->menuHelp })
        menu->setEnabled(!locked);
    m_undoAction->setEnabled(testOnShow && m_undoStack && m_undoStack->canUndo());
    m_redoAction->setEnabled(testOnShow && m_undoStack && m_undoStack->canRedo());

    QWidget* page = m_ui->m_analysisWorkspace->currentWidget();
    const QList<std::pair<QAction*, QWidget*>> pages { { m_ui->actionAnalysis, m_resultsPage },
        { m_ui->actionRaw_Data, m_rawDataPage }, { m_ui->actionQC, m_excludedWellsPage },
        { m_ui->actionTest_Info, m_testInfoPage } };
    for (const auto& [action, itsPage] : pages) {
        action->setEnabled(testOnShow);
        // Without a test the current page and the four page pointers are all null; comparing them
        // alone would check every entry.
        action->setChecked(page && page == itsPage);
    }
    const bool isMulti = m_analyteMode == MultiAnalyte;
    m_ui->actionSwitch_to_Single_Analyte->setEnabled(testOnShow);
    m_ui->actionSwitch_to_Multi_Analyte->setEnabled(testOnShow);
    // Without a test neither mode is checked.
    m_ui->actionSwitch_to_Single_Analyte->setChecked(m_test && !isMulti);
    m_ui->actionSwitch_to_Multi_Analyte->setChecked(m_test && isMulti);
}

// Frames a read: openFile() turns input off before its nested loop, and loadTestIntoAnalysisArea()
// turns it on again once the old pages are gone and before the new ones are made. The calls are
// not counted, so a single call with false undoes any number with true.
void MainWorkspace::disableWorkspace(bool disabled)
{
    m_ui->m_analysisWorkspace->setDisabled(disabled);
    m_ui->menubar->setDisabled(disabled);
    // A lock that fell during a read keeps the tool bars off.
    m_ui->m_actionsToolbar->setDisabled(disabled || isLocked());
    m_ui->m_analyteToolbar->setDisabled(disabled || isLocked());
}

void MainWorkspace::configureToolbarDisplayPrefs()
{
    const Qt::ToolButtonStyle style
        = m_userConfiguration->showIconText() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    m_ui->m_actionsToolbar->setToolButtonStyle(style);
    m_ui->m_analyteToolbar->setToolButtonStyle(style);
}

// ---- Undo and redo

void MainWorkspace::updateUndoRedo()
{
    // Without a stack the present actions stay in the menu, and updateActions() keeps them
    // disabled.
    if (!m_undoStack)
        return;
    // Actions made by the stack follow it in text and enabled state, and they are bound to that
    // one stack. Each newly loaded test therefore needs a new pair.
    QAction* undo = m_undoStack->createUndoAction(m_ui->menuEdit);
    QAction* redo = m_undoStack->createRedoAction(m_ui->menuEdit);
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);
    undo->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/Undo-48.png")));
    redo->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/Redo-48.png")));
    // Each new action is inserted before the one it replaces, and the old one is removed
    // afterwards, which keeps the places in the menu.
    m_ui->menuEdit->insertAction(m_undoAction, undo);
    m_ui->menuEdit->insertAction(m_redoAction, redo);
    m_ui->menuEdit->removeAction(m_undoAction);
    m_ui->menuEdit->removeAction(m_redoAction);
    // The first call deletes the actions that came from the form. Code that runs after a test was
    // loaded has to use m_undoAction and m_redoAction, not m_ui->actionUndo and m_ui->actionRedo.
    m_undoAction->deleteLater();
    m_redoAction->deleteLater();
    m_undoAction = undo;
    m_redoAction = redo;
    // After the actions' own connections, so that the window's rules have the last word.
    connect(m_undoStack, &QUndoStack::canUndoChanged, this, &MainWorkspace::updateActions);
    connect(m_undoStack, &QUndoStack::canRedoChanged, this, &MainWorkspace::updateActions);
}

// ---- Pages, analyte mode and filter

void MainWorkspace::showAnalysisPage(QWidget* page)
{
    // The page pointers are null while no test is open; then just the check marks are put right.
    if (page)
        m_ui->m_analysisWorkspace->setCurrentWidget(page);
    // A triggered entry has toggled itself; the page on show decides.
    updateActions();
}

void MainWorkspace::on_actionAnalysis_triggered()
{
    showAnalysisPage(m_resultsPage);
}

void MainWorkspace::on_actionTest_Info_triggered()
{
    showAnalysisPage(m_testInfoPage);
}

void MainWorkspace::on_actionRaw_Data_triggered()
{
    showAnalysisPage(m_rawDataPage);
}

void MainWorkspace::on_actionQC_triggered()
{
    showAnalysisPage(m_excludedWellsPage);
}

void MainWorkspace::on_m_analysisWorkspace_currentChanged()
{
    // Behind the lock page the page's tool bar, menus and actions wait for the login.
    if (isLocked()) {
        // showLockedState(false) runs this slot once more for whatever page is then on show, so
        // several changes behind the lock page are made up for by one pass.
        m_pageChangePending = true;
        return;
    }
    m_ui->m_actionsToolbar->clear();
    for (QMenu* menu : { m_ui->menuEdit, m_ui->menuView, m_ui->menuImport, m_ui->menuExport }) {
        for (QAction* action : menu->actions()) {
            // What remains are the fixed entries and the current undo and redo pair. The rest came
            // from the previous page and would pile up with each change of tab.
            if (!m_contextSensitiveActions.contains(action) && action != m_undoAction
                && action != m_redoAction)
                menu->removeAction(action);
        }
    }
    updateActions();

    ToolbarListener* listener = currentListener();
    if (!listener)
        return;
    listener->populateToolBar(m_ui->m_actionsToolbar);
    listener->populateEditMenu(m_ui->menuEdit);
    listener->populateViewMenu(m_ui->menuView);
    listener->populateExportMenu(m_ui->menuExport);
    listener->populateImportMenu(m_ui->menuImport);
    // During loading the combo box may not hold the new test's analytes yet.
    // loadTestIntoAnalysisArea() calls this slot again after clearing the flag, and that pass
    // applies the value.
    if (m_loadingTest)
        return;
    QString value;
    if (m_analyteMode == MultiAnalyte) {
        m_filterCombo->setFilterValues(listener->filterValues());
        // In multi-analyte mode each page title remembers its own value; a page seen for the first
        // time takes over what the combo box shows.
        value = m_filterValues.value(listener->title(), m_filterCombo->filterValue());
        m_filterCombo->setFilterValue(value);
        listener->switchToMultiAnalyteMode();
    } else {
        listener->switchToSingleAnalyteMode();
        // In single-analyte mode the pages share one analyte, so the combo box keeps its list and
        // value when the page changes.
        value = m_filterCombo->filterValue();
    }
    listener->applyFilterValue(value);
}

void MainWorkspace::on_actionSwitch_to_Single_Analyte_triggered()
{
    if (m_analyteMode == MultiAnalyte)
        switchToSingleAnalyteMode();
}

void MainWorkspace::on_actionSwitch_to_Multi_Analyte_triggered()
{
    // The combo box lists analyte names just in single-analyte mode. Running the switch a second
    // time would look up a filter value as if it were a name and lose the remembered analyte
    // position.
    if (m_analyteMode == SingleAnalyte)
        switchToMultiAnalyteMode();
}

void MainWorkspace::switchToMultiAnalyteMode()
{
    m_analyteMode = MultiAnalyte;
    updateActions();
    // Looked up before setFilterValues() below replaces the names in the combo box.
    // switchToSingleAnalyteMode() goes back to this position.
    m_analyteIndex = m_test ? m_test->analytes()->indexOfName(m_filterCombo->filterValue()) : -1;
    m_filterCombo->setLabelText(tr("Value:"));
    ToolbarListener* listener = currentListener();
    if (!listener)
        return;
    m_filterCombo->setFilterValues(listener->filterValues());
    listener->switchToMultiAnalyteMode();
    const QString title = listener->title();
    const QString value = m_filterValues.value(title, m_filterCombo->filterValue());
    m_filterCombo->setFilterValue(value);
    listener->applyFilterValue(value);
    // An empty value is not stored, because a stored one would hide the fallback to the combo
    // box's value at the next visit.
    if (!value.isEmpty())
        m_filterValues.insert(title, value);
}

void MainWorkspace::switchToSingleAnalyteMode()
{
    m_analyteMode = SingleAnalyte;
    updateActions();
    m_filterCombo->setLabelText(tr("Analyte:"));
    ToolbarListener* listener = currentListener();
    if (!listener)
        return;
    // Saved under the page's title before the analyte names replace the values, so that the next
    // switch to multi-analyte mode finds it again.
    if (!m_filterCombo->filterValue().isEmpty())
        m_filterValues.insert(listener->title(), m_filterCombo->filterValue());
    const QStringList names = m_test ? m_test->analytes()->names() : QStringList();
    m_filterCombo->setFilterValues(names);
    // The remembered position may lie beyond a shorter analyte list.
    if (m_analyteIndex < 0)
        m_analyteIndex = 0;
    // With position 4 remembered and three names left, qMin picks index 2, the last one. A
    // position of -1 has become 0 above and picks the first name, and an empty list gives an empty
    // value.
    const QString value = names.isEmpty() ? QString() : names.at(qMin(m_analyteIndex, int(names.size()) - 1));
    // While a test is loading just the combo box is filled; loadTestIntoAnalysisArea() hands the
    // value to the page afterwards.
    if (m_loadingTest) {
        m_filterCombo->setFilterValue(value);
        return;
    }
    listener->switchToSingleAnalyteMode();
    m_filterCombo->setFilterValue(value);
    listener->applyFilterValue(value);
}

// Passes the new value to the page on show. In multi-analyte mode it is also remembered under that
// page's title; the single analyte is shared by the pages and needs no such entry.
void MainWorkspace::filterValueChanged(const QString& newFilterValue)
{
    ToolbarListener* listener = currentListener();
    if (!listener || m_loadingTest)
        return;
    listener->applyFilterValue(newFilterValue);
    if (m_analyteMode == MultiAnalyte && !newFilterValue.isEmpty())
        m_filterValues.insert(listener->title(), newFilterValue);
}

void MainWorkspace::analyteNameChanged(int id)
{
    if (m_analyteMode != SingleAnalyte || !m_test)
        return;
    const CAnalyteData* analyte = m_test->analytes()->byId(id);
    if (!analyte)
        return;
    // The combo box rows are in the order of the analyte list, so the analyte's index is also its
    // row. Pages are given the name as their filter value, so it is applied again once it has been
    // renamed.
    m_filterCombo->renameFilterValue(m_test->analytes()->indexOfId(id), analyte->name());
    filterValueChanged(m_filterCombo->filterValue());
}

void MainWorkspace::on_actionEnter_Filter_Text_triggered()
{
    // The tool bar is hidden while no test is open and behind the lock page, where there is no
    // filter to type into.
    if (m_ui->m_analyteToolbar->isVisible())
        m_filterCombo->focusFilter();
}

void MainWorkspace::on_actionRovurIRI_Help_triggered()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Help/Default.htm"))));
}

// ---- Opening, loading, saving and closing

bool MainWorkspace::openFile(const QUrl& url)
{
    // False means that the URL is unusable or that no reader handles the file, and the caller
    // reports it. Cancelled dialogs, cancelled reads and failed reads return true, as the user
    // either chose them or has been told about them already.
    if (!url.isValid() || url.isEmpty() || !m_securityPolicy->fileExists(url))
        return false;
    const QString fileName = url.fileName();
    m_userConfiguration->setLastUsedSaveUrl(url.adjusted(QUrl::RemoveFilename));

    TestFileKinds::Reader kind = TestFileKinds::readerFor(fileName);
    if (kind == TestFileKinds::NoReader)
        return false;
    if (kind == TestFileKinds::AskExcelDataType) {
        // Closing this dialog is the user's choice and no error, so the caller must not show one.
        if (m_excelDataTypeDialog->exec() != QDialog::Accepted)
            return true;
        kind = m_excelDataTypeDialog->isGenericInput() ? TestFileKinds::GenericInputReader
                                                       : TestFileKinds::LuminexReader;
    }
    m_userConfiguration->addRecentlyOpenedFile(url);

    // release() hands the reader over to a pointer that uses deleteLater(), so that it is
    // destroyed from the event loop and not in the middle of this call's clean-up.
    QScopedPointer<ResultsFactory, QScopedPointerDeleteLater> reader(
        TestFileKinds::createReader(kind).release());
    reader->setInstrumentConfiguration(m_instrumentConfiguration);
    reader->setUserConfiguration(m_userConfiguration);
    reader->setSecurityPolicy(m_securityPolicy);

    QProgressDialog progress(this);
    progress.setLabelText(tr("Opening ") + fileName + QStringLiteral("..."));
    progress.setMinimum(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    progress.setMinimumSize(333, 100);
    progress.setSizeGripEnabled(false);
    progress.adjustSize();
    // With the dialog as context object the lambda runs in the dialog's thread, even if the reader
    // signals from the pool.
    connect(reader.data(), &ResultsFactory::progress, &progress, [&progress](int current, int maximum) {
        progress.setMaximum(maximum);
        progress.setValue(current);
    });
    ResultsFactory* running = reader.data();
    // Cancelling is a request: the reader still has to come to an end. QProgressDialog hides
    // itself when cancelled, so it is shown again, disabled, until the read is over.
    connect(&progress, &QProgressDialog::canceled, &progress, [running, &progress] {
        running->cancel();
        progress.setLabelText(tr("Cancelling..."));
        progress.setMaximum(1);
        progress.setMinimum(1);
        progress.setEnabled(false);
        progress.show();
    });

    // The page on show stays as it is while the file is read, its input off: greyed, it would be
    // drawn all over again just before it is replaced. The menus and tool bars grey out, and the
    // progress dialog comes up if the reading takes long.
    QWidget* workspace = m_ui->m_analysisWorkspace;
    workspace->setUpdatesEnabled(false);
    QFutureWatcher<void> watcher;
    QEventLoop waiting;
    connect(&watcher, &QFutureWatcher<void>::finished, &waiting, &QEventLoop::quit);
    // The finished signal is connected before the future is set, so that even a very short read
    // cannot end unnoticed.
    watcher.setFuture(reader->extractOnPool(url));
    // Greyed out while the reader runs: no input reaches the window before the loop below.
    disableWorkspace(true);
    // The nested loop keeps painting, progress and the Cancel button going while the pool thread
    // reads. Timers run in it too, so the window may become locked here; the code that follows has
    // to ask isLocked() afresh.
    if (!watcher.isFinished())
        waiting.exec();
    // A reader that throws has failed like one that leaves no test.
    bool failed = false;
    try {
        // Rethrows here what the reader threw on the pool thread.
        watcher.waitForFinished();
    } catch (...) {
        failed = true;
    }

    // Takes the progress dialog down before a message box can appear.
    progress.reset();
    const QSharedPointer<CTest> test
        = failed || reader->isCancelled() ? QSharedPointer<CTest>() : reader->test();
    // The old page is drawn again if it stays; a new one is drawn once, when it is complete. The
    // pages a new test replaces are not enabled again only to be taken down: the workspace is
    // enabled once they are gone.
    if (!test) {
        workspace->setUpdatesEnabled(true);
        disableWorkspace(false);
    }
    // A cancelled read passes by in silence and leaves the old test on show. A failed one goes in
    // as a null test, for which loadTestIntoAnalysisArea() shows the reader's message.
    if (!reader->isCancelled())
        loadTestIntoAnalysisArea(test, reader->message());
    disableWorkspace(false);
    // The loading may still have turned the test down because of its secure setting; m_test is
    // this test just when it was accepted.
    if (test && m_test == test)
        settleUndrawn();
    workspace->setUpdatesEnabled(true);
    // Over the loaded test, so that the user sees what the warning is about.
    if (test && m_test == test && !reader->warning().isEmpty())
        QMessageBox::warning(this, tr("File opened with a warning"),
            fileName + QStringLiteral("\n\n") + reader->warning(), QMessageBox::Ok);
    return true;
}

void MainWorkspace::settleUndrawn()
{
    // The layouts the new pages posted, their views' delayed item layouts, the scroll bars these
    // place and the column widths measured after the showing, each in turn, while the workspace is
    // not drawn, so that the pages are drawn once, complete. Input waits until they are.
    for (int round = 0; round < settleRounds; ++round)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWorkspace::on_actionOpen_triggered()
{
    openFileFromDialog(TestFileKinds::openDialogFilter());
}

void MainWorkspace::openFileFromDialog()
{
    openFileFromDialog(QString());
}

void MainWorkspace::openFileFromDialog(const QString& filter)
{
    // Asked before the file dialog appears. Even after Discard the old test stays open until a new
    // one has been read and accepted, so cancelling the file dialog loses nothing.
    if (!promptToSaveChanges())
        return;
    const QUrl url = m_securityPolicy->getOpenFileUrl(
        this, tr("Open File"), m_userConfiguration->lastUsedSaveDirectory(), filter);
    // An empty URL means that the dialog was cancelled and calls for no message.
    if (url.isValid() && !url.isEmpty() && !openFile(url))
        QMessageBox::critical(this, tr("Error parsing file"), invalidFileText, QMessageBox::Ok);
}

void MainWorkspace::openRecentFile(const QUrl& url)
{
    // The order of the two tests matters: if the user keeps the present test, the file is not
    // opened and its entry stays in the list. Just a failed openFile() reaches the message and the
    // removal.
    if (!promptToSaveChanges() || openFile(url))
        return;
    QMessageBox::critical(this, tr("Could not open file"),
        tr("The file specified has been deleted, moved, or is invalid. Please try again with a different "
           "file."),
        QMessageBox::Ok);
    m_userConfiguration->removeRecentlyOpenedFile(url);
}

void MainWorkspace::configureRecentlyOpenedFiles(const QList<QUrl>& urls)
{
    QMenu* menu = m_ui->menuOpen_RecentFile;
    // An entry may be rebuilt while its own trigger still runs: entries go later, not at once.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        // Entries made by menu->addAction() below have the menu as parent and are deleted. The
        // Clear List action and other actions with a different parent are just taken out, as Clear
        // List is put back at the end.
        if (action->parent() == menu)
            action->deleteLater();
    }
    for (const QUrl& url : urls) {
        QAction* entry = menu->addAction(url.toLocalFile());
        // The URL is captured by value, because the list it comes from need not outlive this call.
        connect(entry, &QAction::triggered, this, [this, url] { openRecentFile(url); });
    }
    menu->addSeparator();
    menu->addAction(m_ui->actionClear_List);
}

void MainWorkspace::on_actionClear_List_triggered()
{
    m_userConfiguration->clearRecentlyOpenedFiles();
}

void MainWorkspace::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = droppedUrls(event->mimeData());
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    // Qt sends no move or drop for a drag that is not accepted here, so the lock page, the policy
    // and the kind of file are checked at this point and not in the two handlers that follow.
    if (!isLockPageShown() && !m_securityPolicy->isSecure() && urls.size() == 1
        && TestFileKinds::isDropAccepted(urls.first().fileName()))
        event->acceptProposedAction();
}

void MainWorkspace::dragMoveEvent(QDragMoveEvent* event)
{
    const QList<QUrl> urls = droppedUrls(event->mimeData());
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    // The position is given in window coordinates and is mapped to the central stack, so that the
    // menu bar and the tool bars are no drop target.
    QWidget* stack = m_ui->m_mainStackedWidget;
    if (urls.size() == 1 && stack->isVisible()
        && stack->rect().contains(stack->mapFrom(this, event->position().toPoint())))
        event->acceptProposedAction();
}

void MainWorkspace::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = droppedUrls(event->mimeData());
    if (urls.size() != 1) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop finishes first: the save prompt and the reading must not hold the drag source.
    const QUrl url = urls.first();
    // The window is the context object, so the queued call is dropped if the window is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            if (promptToSaveChanges())
                openFile(url);
        },
        Qt::QueuedConnection);
}

// Replaces the open test, or leaves it untouched: the returns for a missing or refused test come
// before clearAnalysisArea(). That lets openFile() compare m_test with its own test to learn the
// outcome. Unsaved changes have to be settled by the caller beforehand.
void MainWorkspace::loadTestIntoAnalysisArea(QSharedPointer<CTest> test, const QString& message)
{
    if (!test) {
        QMessageBox::critical(
            this, tr("Error loading file"), message.isEmpty() ? invalidFileText : message, QMessageBox::Ok);
        return;
    }
    // The two mismatches are treated differently: a secure installation refuses a file that is not
    // secure, while the reverse case is left to the user, with No as the default answer.
    if (m_securityPolicy->isSecure() && !test->isSecure()) {
        qCritical() << "Can't open file: file is not secure, Vantro is secure";
        QMessageBox::critical(this, tr("File is not secure"), QString());
        return;
    }
    if (!m_securityPolicy->isSecure() && test->isSecure()) {
        qInfo() << "Trying to open secure file, Vantro is NOT secure";
        if (QMessageBox::warning(
                this, tr("File is secure"), QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    qInfo() << "Loading test info analysis area";
    clearAnalysisArea();
    // The new pages are made enabled, not enabled afterwards one by one.
    disableWorkspace(false);

    m_test = std::move(test);
    // From here on the test follows the policy, so a secure file that the user accepted in a
    // non-secure installation is treated as not secure.
    m_test->setSecure(m_securityPolicy->isSecure());
    // The stack comes from the test and is let go with it in clearAnalysisArea(). updateUndoRedo()
    // needs it in place.
    m_undoStack = m_test->undoStack();
    updateUndoRedo();
    // A read that finished while the window was locked stays behind the lock page until the login.
    const bool locked = isLocked();

    // Adding the first tab already changes the current page. The flag lets that fill the menus but
    // holds back filtering until the pages and the analyte list are complete.
    m_loadingTest = true;
    // A tab takes its icon, text and tool tip from the matching action, so the two cannot drift
    // apart.
    auto addPage = [this](QWidget* page, QAction* action) {
        const int index = m_ui->m_analysisWorkspace->addTab(page, action->icon(), action->text());
        m_ui->m_analysisWorkspace->setTabToolTip(index, action->toolTip());
    };
    // Pages are made inside the tabs' own stack: a finished page moved in would restyle every one of
    // its widgets under the window's style sheet.
    auto* pageStack
        = m_ui->m_analysisWorkspace->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    m_resultsPage = new ResultsWidget(pageStack);
    m_resultsPage->setTest(m_test);
    // A change of page inside the results page calls for the same refill of tool bar and menus as
    // a change of tab.
    connect(m_resultsPage, &ResultsWidget::currentChanged, this,
        &MainWorkspace::on_m_analysisWorkspace_currentChanged);
    addPage(m_resultsPage, m_ui->actionAnalysis);
    m_rawDataPage = new RawDataWidget(m_test, pageStack);
    // Without a parent: the tool box puts it in a scroll area of its own, where it takes its style once.
    auto* columns = new QShowHideColumnWidget(RawDataWidget::layoutKey(m_test), m_test);
    columns->setLayoutButtonsVisible(true);
    columns->setSingleAnalyteView(m_rawDataPage->singleAnalyteView());
    columns->setMultiAnalyteView(m_rawDataPage->multiAnalyteView());
    m_rawDataPage->toolBox()->addItem(
        columns, ResourceIcons::icon(QStringLiteral(":/resources/Edit Column-48.png")), tr("Table Columns"));
    addPage(m_rawDataPage, m_ui->actionRaw_Data);
    m_excludedWellsPage = new ExcludedWellsWidget(m_test, pageStack);
    addPage(m_excludedWellsPage, m_ui->actionQC);
    m_testInfoPage = new QTestInfoWidget(m_test, pageStack);
    addPage(m_testInfoPage, m_ui->actionTest_Info);

    // Behind the lock page the tool bars and the workspace page are left to
    // showLockedState(false).
    if (!locked) {
        for (QToolBar* bar : { m_ui->m_actionsToolbar, m_ui->m_analyteToolbar }) {
            bar->setEnabled(true);
            bar->show();
        }
        m_ui->m_mainStackedWidget->setCurrentWidget(m_ui->m_workspacePage);
    }

    // The test is the context object, which ties the connection to its lifetime and lets
    // clearAnalysisArea() cut it by naming the test as receiver.
    connect(m_ui->actionSave, &QAction::triggered, m_test.data(), [this] { saveTest(&CTest::save); });
    connect(m_ui->actionSave_As, &QAction::triggered, m_test.data(), [this] { saveTest(&CTest::saveAs); });
    connect(m_ui->actionExport_Template, &QAction::triggered, m_test.data(),
        [this] { saveTest(&CTest::saveAsTemplate); });
    connect(m_test.data(), &CTest::wasChanged, this, &MainWorkspace::updateWindowTitle);
    connect(m_test.data(), &CTest::wasSaved, this, &MainWorkspace::updateWindowTitle);
    connect(m_test->analytes(), &CTestDataManager::nameChanged, this, &MainWorkspace::analyteNameChanged);

    updateWindowTitle();
    // Not through the action, which stays disabled behind the lock page.
    on_actionAnalysis_triggered();
    m_resultsPage->focusFirstItem();
    // With m_loadingTest still set this fills the combo box with the analyte names and selects the
    // first one, as clearAnalysisArea() has put the remembered position back to -1.
    switchToSingleAnalyteMode();
    m_loadingTest = false;
    // The first experiment page takes its analyte before its results are built and sorted, so that
    // only the rows of that analyte are sorted; the showing below applies the same value again.
    if (!m_test->isTemplate() && m_test->experiments()->count() > 0 && !locked) {
        if (ToolbarListener* listener = currentListener())
            listener->applyFilterValue(m_filterCombo->filterValue());
    }
    // With the flag cleared, this pass also sets the page's mode and applies the analyte. While
    // the window is locked it just notes that the change is pending.
    on_m_analysisWorkspace_currentChanged();
    updateActions();
}

// Brings the window to its state without a test; setupAnalysisPanel() uses it for the first state
// as well. It does not ask about unsaved changes, so callers with an open test have to go through
// promptToSaveChanges() first.
void MainWorkspace::clearAnalysisArea()
{
    qInfo() << "Clear analysis workspace";
    const bool locked = isLocked();
    m_analyteIndex = -1;
    m_filterValues.clear();
    {
        // The page on show is on its way out: it is not filtered again for an empty value.
        const QSignalBlocker quiet(m_filterCombo);
        m_filterCombo->clear();
    }

    if (m_test) {
        // Cut by hand because the test can outlive this call in another shared pointer, such as
        // the one saveTest() holds while its dialog is open. A connection left behind would make
        // Save act once more for the old test.
        disconnect(m_ui->actionSave, nullptr, m_test.data(), nullptr);
        disconnect(m_ui->actionSave_As, nullptr, m_test.data(), nullptr);
        disconnect(m_ui->actionExport_Template, nullptr, m_test.data(), nullptr);
        disconnect(m_test.data(), nullptr, this, nullptr);
        disconnect(m_test->analytes(), nullptr, this, nullptr);
    }
    QTabWidget* tabs = m_ui->m_analysisWorkspace;
    // Hidden first, the page on show is not laid out again as the tab bar goes with the last tabs.
    if (QWidget* shown = tabs->currentWidget())
        shown->hide();
    while (tabs->count() > 0) {
        // The page on show goes last, so that no other page is shown (and built) on its way out.
        const int current = tabs->currentIndex();
        // With three tabs and the first on show, the indexes removed are 1, 1, 0. With the last on
        // show they are 0, 0, 0, as the shown page moves down each time.
        const int index = tabs->count() == 1 ? current : (current == 0 ? 1 : 0);
        QWidget* page = tabs->widget(index);
        tabs->removeTab(index);
        // removeTab() does not delete the page. Until deleteLater() takes effect the page still
        // exists, and its signals must no longer reach the window.
        page->disconnect();
        page->deleteLater();
    }
    // Without a test no page change is left to catch up with.
    m_pageChangePending = false;
    // The pointers, the test and the stack are cleared before updateActions() below, which works
    // out the enabled states from them and would otherwise go by the old test.
    m_resultsPage = nullptr;
    m_rawDataPage = nullptr;
    m_excludedWellsPage = nullptr;
    m_testInfoPage = nullptr;
    m_test.reset();
    m_undoStack = nullptr;

    if (!locked)
        m_ui->m_mainStackedWidget->setCurrentWidget(m_ui->m_welcomeScreen);
    updateActions();
    for (QToolBar* bar : { m_ui->m_actionsToolbar, m_ui->m_analyteToolbar }) {
        bar->setEnabled(false);
        bar->hide();
    }
}

void MainWorkspace::newTemplate()
{
    if (!promptToSaveChanges())
        return;
    qInfo() << "Creating new template file";
    auto test = QSharedPointer<CTest>::create(
        m_securityPolicy, m_instrumentConfiguration, m_userConfiguration, true);
    test->analytes()->add(QStringLiteral("Analyte 1"));
    const int plateId = test->plates()->addDefault();
    const CPlateData* plate = test->plates()->byId(plateId);
    // A Plate384 plate gets four experiments, one for each quadrant and named after it. Another
    // size, or a plate that is not found, gets one default experiment.
    if (plate && plate->plateSize() == CPlateData::Plate384) {
        for (int quadrant = 1; quadrant <= 4; ++quadrant)
            test->experiments()->add(plate->quadrantName(CWellLocation::LocationType(quadrant)));
    } else {
        test->experiments()->addDefault();
    }
    // Has to match the policy before loading: in a secure installation loadTestIntoAnalysisArea()
    // would otherwise refuse the new template as not secure.
    test->setSecure(m_securityPolicy->isSecure());
    test->setDataType(QStringLiteral("RovurIRI"));
    loadTestIntoAnalysisArea(test, QString());
}

// True means that the open test may be replaced or closed. Up to two questions are asked, first
// about unsaved changes and then about references to external standards; refusing either one stops
// the caller.
bool MainWorkspace::promptToSaveChanges()
{
    if (!m_test)
        return true;
    if (m_test->isModified()) {
        QString name = m_test->fileName();
        if (name.isEmpty())
            name = m_test->isTemplate() ? tr("Untitled Template") : tr("Untitled Test Results");
        QMessageBox::StandardButton answer;
        // Behind the lock page saving is not offered, just discarding, and Cancel is the default.
        if (isLockPageShown()) {
            answer = QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                tr("Logged on user has unsaved changes to ") + name + tr(". Discard changes and log off?"),
                QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
        } else {
            answer = QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                tr("Want to save your changes to ") + name + QLatin1Char('?'),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        }
        if (answer == QMessageBox::Save) {
            // A save that fails or is cancelled keeps the test open, so the changes are not lost.
            if (!saveTest(&CTest::save))
                return false;
        } else if (answer != QMessageBox::Discard) {
            return false;
        }
    }
    // A saved test file keeps the references; they are lost only with changes that are not saved.
    const bool keptInItsFile = !m_test->isModified() && !m_test->fileName().isEmpty();
    // After Discard the test still counts as modified, so this question follows. It also comes up
    // for an unmodified test that has no file name.
    if (!keptInItsFile && m_test->hasExternalStandardReferences()) {
        return QMessageBox::warning(this, tr("References to External Standards Will Be Lost"),
                   tr("References to external standards are not saved. Please export reports for any "
                      "experiments containing external standards before closing this file. Do you still "
                      "want to close this file?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    return true;
}

// Shared by the three save actions and the save prompt, which pass the CTest method to run, so a
// failure is reported the same way for each. True means that the method reported success.
bool MainWorkspace::saveTest(bool (CTest::*save)())
{
    // The test may be replaced while its save dialog is open; the one asked answers.
    const QSharedPointer<CTest> test = m_test;
    if (!test)
        return false;
    if ((test.data()->*save)())
        return true;
    // A cancelled dialog leaves no reason: nothing to say.
    if (test->saveError().isEmpty())
        return false;
    QMessageBox box(QMessageBox::Warning, ReportFileExport::problemTitle(), ReportFileExport::problemText(),
        QMessageBox::Ok, this);
    box.setInformativeText(
        tr("%1 was not saved: %2")
            .arg(test->failedSaveTarget().toDisplayString(QUrl::PreferLocalFile), test->saveError()));
    box.exec();
    return false;
}

void MainWorkspace::on_actionClose_triggered()
{
    if (promptToSaveChanges())
        clearAnalysisArea();
    // clearAnalysisArea() does not touch the title, so it is brought up to date here.
    updateWindowTitle();
}

// Exit, Logout and the window's own close button all end up here. m_isLoggedOut tells
// LoginLoop::run() afterwards whether to ask for another login or to end.
void MainWorkspace::closeEvent(QCloseEvent* event)
{
    if (!logout()) {
        // A close that did not happen is no logout either: the next close ends the program.
        m_isLoggedOut = false;
        event->ignore();
        return;
    }
    event->accept();
}

// The prompt comes first: if the user cancels, no settings have been written and the policy has
// not been logged out, so work simply goes on.
bool MainWorkspace::logout()
{
    if (!promptToSaveChanges())
        return false;
    m_userConfiguration->writeSettings();
    m_userConfiguration->storePendingRestartSettings();
    m_instrumentConfiguration->writeSettings();
    m_securityPolicy->logout();
    return true;
}

void MainWorkspace::on_actionExit_triggered()
{
    qInfo() << "Exit action triggered";
    m_isLoggedOut = false;
    close();
}

void MainWorkspace::on_actionLogout_triggered()
{
    // Where no login is required the flag stays false, and closing ends the program just as Exit
    // does.
    m_isLoggedOut = m_securityPolicy->isLoginRequired();
    close();
}

// ---- Settings and about

void MainWorkspace::on_actionUser_triggered()
{
    // The dialog is kept between uses, so it reads the settings again and does not show what was
    // left in it last time.
    m_userSettingsDialog->readSettings();
    m_userSettingsDialog->show();
}

void MainWorkspace::on_actionApplication_triggered()
{
    m_instrumentSettingsDialog->show();
}

void MainWorkspace::on_actionAbout_triggered()
{
    m_aboutDialog->show();
}

// ---- Lock

void MainWorkspace::startInactivityTimer(int ms)
{
    m_lock->startInactivityTimer(ms);
}

// Sees the events of the whole application while LoginLoop has it installed, so the cheap test of
// the event type comes first. Input at the lock page does not restart the count. The event itself
// is passed on to the base class.
bool MainWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseMove || type == QEvent::KeyPress) && m_lock && !isLockPageShown()
        && m_securityPolicy->isLoginRequired())
        m_lock->inactivityTimer()->noteInput(event);
    return QMainWindow::eventFilter(watched, event);
}

// Also false before the constructor has created m_lock, so it can be called during setup.
bool MainWorkspace::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

void MainWorkspace::on_actionLock_Workspace_triggered()
{
    m_lock->lockAndAskForLogin();
}

void MainWorkspace::lock()
{
    m_lock->lock();
}

// Answers the lock's locked and unlocked signals; the pages stay in place behind the lock page, so
// nothing has to be rebuilt after the login.
void MainWorkspace::showLockedState(bool locked)
{
    for (QToolBar* bar : { m_ui->m_actionsToolbar, m_ui->m_analyteToolbar }) {
        bar->setEnabled(!locked);
        bar->setVisible(!locked);
    }
    m_ui->actionLock_Workspace->setText(locked ? tr("Unlock Workspace") : tr("Lock Workspace"));
    m_ui->m_mainStackedWidget->setCurrentWidget(locked ? m_ui->m_lockScreen : m_ui->m_workspacePage);
    updateActions();
    // exchange() clears the flag before the slot runs. The slot asks isLocked() again, so the lock
    // has to count as open by the time it signals unlocked; otherwise the change would just be
    // marked as pending once more.
    if (!locked && std::exchange(m_pageChangePending, false))
        on_m_analysisWorkspace_currentChanged();
}
