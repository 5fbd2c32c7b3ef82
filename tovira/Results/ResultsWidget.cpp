/*
 * Joins a side panel of plates and experiments to a stack of pages, and relays toolbar, menu,
 * filter and mode requests to the current page. The constructor wires the lists to the stack and
 * to each other, so opening an entry from one list clears the selection in the other. setTest
 * gives the stack and both lists their test and has to run before focusFirstItem can open
 * anything. The current page is looked up anew for each request, so no pointer to it has to be
 * kept up to date.
 */
#include "ResultsWidget.h"

#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "ExperimentAnalysisListWidget.h"
#include "PlateAnalysisListWidget.h"
#include "PlateExperimentStackedWidget.h"
#include "QExperimentsTreeModel.h"
#include "QSidePanelWidget.h"
#include "QSplitterController.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "ui_ResultsWidget.h"

#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>

namespace {

// Further modifiers do not matter: Ctrl+Alt+Shift passes as well.
bool hasControlAndShift(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier);
}

} // namespace

ResultsWidget::ResultsWidget(QWidget* parent)
    : ToolbarListenerWidget(parent)
    , m_ui(std::make_unique<Ui::ResultsWidget>())
{
    m_ui->setupUi(this);
    m_ui->actionHide_Left_Panel->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-navigation-toolbar-left-48.png")));
    PlateExperimentStackedWidget* stack = m_ui->m_analysisWidgets;
    m_plateList = m_ui->m_leftSidePanel->addNewSection<PlateAnalysisListWidget>(tr("Plates"), QIcon(), 1);
    m_experimentList
        = m_ui->m_leftSidePanel->addNewSection<ExperimentAnalysisListWidget>(tr("Experiments"), QIcon(), 1);
    // The signal is overloaded, so qOverload picks the form with three arguments; the same form
    // clears the experiment list below.
    connect(m_plateList,
        qOverload<QString, CWellLocation::LocationType, QString>(
            &PlateAnalysisListWidget::showPlateMapEditor),
        stack,
        qOverload<const QString&, CWellLocation::LocationType, const QString&>(
            &PlateExperimentStackedWidget::showEditPlateWindow));
    connect(m_experimentList, &ExperimentAnalysisListWidget::showSelectedExperimentResults, stack,
        &PlateExperimentStackedWidget::showExperimentResults);
    connect(m_plateList,
        qOverload<QString, CWellLocation::LocationType, QString>(
            &PlateAnalysisListWidget::showPlateMapEditor),
        m_experimentList, &ExperimentAnalysisListWidget::clearSelection);
    connect(m_experimentList, &ExperimentAnalysisListWidget::showSelectedExperimentResults, m_plateList,
        &PlateAnalysisListWidget::clearSelection);
    // A key press goes to the focused widget before its parents, so the lists, and the stack
    // further down, are watched to catch the shortcuts there.
    m_plateList->installEventFilter(this);
    m_experimentList->installEventFilter(this);
    // The sizes act as weights: 100 and 600 in a splitter 1400 wide give roughly 200 and 1200, as
    // far as minimum sizes allow.
    m_ui->splitter->setSizes({ m_sidePanelWidth, m_pageStackWidth });
    m_splitterController = new QSplitterController(this);
    m_splitterController->setHorizontalSplitter(m_ui->splitter);
    connect(stack, &QStackedWidget::currentChanged, this, &ResultsWidget::currentChanged);
    connect(m_ui->actionHide_Left_Panel, &QAction::triggered, m_splitterController,
        &QSplitterController::toggleLeftPanelCollapsed);
    stack->installEventFilter(this);
}

ResultsWidget::~ResultsWidget() = default;

// The test must not be null, as its policy is read straight away. The stack gets it before the
// lists do, because the lists send their requests to the stack.
void ResultsWidget::setTest(QSharedPointer<CTest> test)
{
    m_test = std::move(test);
    m_ui->m_analysisWidgets->setTest(m_test);
    m_plateList->setTest(m_test);
    m_experimentList->setModel(new QExperimentsTreeModel(m_test, m_experimentList));
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    // Without a policy both lists are set to not editable.
    m_experimentList->setEditable(policy && policy->hasPermission(SecurityPolicy::EditLayout));
    m_plateList->setEditable(policy && policy->hasPermission(SecurityPolicy::EditLayout));
}

void ResultsWidget::focusFirstItem()
{
    if (!m_test)
        return;
    // A test with 3 experiments opens experiment row 0. A template with 3 experiments and 2 plates
    // opens plate row 0, and with neither kind of entry nothing is opened.
    if (!m_test->isTemplate() && m_test->experiments()->count() > 0) {
        focusExperimentList(Qt::OtherFocusReason);
        return;
    }
    if (m_test->plates()->count() > 0) {
        m_plateList->setFocus(Qt::OtherFocusReason);
        m_plateList->activateRow(0);
    }
}

void ResultsWidget::focusExperimentList(Qt::FocusReason reason)
{
    // The focus moves even when no row can be opened, as with a template or a test without
    // experiments.
    m_experimentList->setFocus(reason);
    if (m_test && !m_test->isTemplate() && m_test->experiments()->count() > 0)
        m_experimentList->activateRow(0);
}

void ResultsWidget::focusPlateList()
{
    m_plateList->setFocus(Qt::ShortcutFocusReason);
    if (m_test && m_test->plates()->count() > 0)
        m_plateList->activateRow(0);
}

bool ResultsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return ToolbarListenerWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!hasControlAndShift(key))
        return ToolbarListenerWidget::eventFilter(watched, event);
    if (key->key() == Qt::Key_E)
        focusExperimentList(Qt::ShortcutFocusReason);
    else if (key->key() == Qt::Key_P)
        focusPlateList();
    // Returning true ends the event here for every key pressed with Ctrl+Shift, so the watched
    // widget does not receive it.
    return true;
}

void ResultsWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hasControlAndShift(event))
        return;
    if (event->key() == Qt::Key_P)
        focusExperimentList(Qt::ShortcutFocusReason);
    else if (event->key() == Qt::Key_E)
        focusPlateList();
}

// Null when the stack is empty or its current widget is not a ToolbarListener, so each caller
// tests the result.
ToolbarListener* ResultsWidget::currentPage() const
{
    return dynamic_cast<ToolbarListener*>(m_ui->m_analysisWidgets->currentWidget());
}

void ResultsWidget::switchToSingleAnalyteMode()
{
    if (ToolbarListener* page = currentPage())
        page->switchToSingleAnalyteMode();
}

void ResultsWidget::switchToMultiAnalyteMode()
{
    if (ToolbarListener* page = currentPage())
        page->switchToMultiAnalyteMode();
}

QStringList ResultsWidget::filterValues()
{
    ToolbarListener* page = currentPage();
    return page ? page->filterValues() : QStringList();
}

void ResultsWidget::applyFilterValue(const QString& value)
{
    if (ToolbarListener* page = currentPage())
        page->applyFilterValue(value);
}

void ResultsWidget::populateToolBar(QToolBar* toolBar)
{
    // Shown before the page is asked, so that a page can still hide the bar in its own
    // populateToolBar, as QTestInfoWidget does.
    toolBar->show();
    toolBar->addAction(m_ui->actionHide_Left_Panel);
    if (ToolbarListener* page = currentPage())
        page->populateToolBar(toolBar);
}

void ResultsWidget::populateEditMenu(QMenu* menu)
{
    if (ToolbarListener* page = currentPage())
        page->populateEditMenu(menu);
}

void ResultsWidget::populateViewMenu(QMenu* menu)
{
    // The panel action belongs to this widget, so it is added even when there is no page to add
    // more.
    menu->addAction(m_ui->actionHide_Left_Panel);
    if (ToolbarListener* page = currentPage())
        page->populateViewMenu(menu);
}

void ResultsWidget::populateExportMenu(QMenu* menu)
{
    if (ToolbarListener* page = currentPage())
        page->populateExportMenu(menu);
}

void ResultsWidget::populateImportMenu(QMenu* menu)
{
    if (ToolbarListener* page = currentPage())
        page->populateImportMenu(menu);
}

QString ResultsWidget::title()
{
    // With no page to ask, the title is empty, just as filterValues gives an empty list.
    ToolbarListener* page = currentPage();
    return page ? page->title() : QString();
}
