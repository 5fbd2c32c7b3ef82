/*
 * Shows one experiment's curves above its results tree, with a tool box at the right, in a
 * single-analyte or a multi-analyte mode. m_singleAnalyteMode decides which chart page and which
 * tree are on show, and showResultsOrHelp() puts help messages in their place when curves or
 * paired groups are lacking. A results tree can be built late: the host hands over a builder, and
 * the first showing, a mode switch or a request for the header runs it once. User edits go to the
 * test as commands, and the signals of its data managers bring the page back in step.
 */
#include "AnalyzeExperimentWidget.h"

#include "AbstractExperimentResultsTreeModel.h"
#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "ChartFitFailures.h"
#include "ColumnSetting.h"
#include "ColumnWidthFitter.h"
#include "Commands.h"
#include "CurveFitFailureText.h"
#include "CustomDataRole.h"
#include "DecimalNumberDelegate.h"
#include "ExpandedTreeNodeWatcher.h"
#include "ImportStandardCurveDialog.h"
#include "MultiAnalyteCurveWidget.h"
#include "QCopyableTreeView.h"
#include "QCurveDroppableWidget.h"
#include "QSplitterController.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"
#include "QStandardCurveSeries.h"
#include "QStandardCurveTreeModel.h"
#include "ResourceIcons.h"
#include "SampleGroupSeries.h"
#include "SecurityPolicy.h"
#include "StandardCurve.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

#include <utility>

namespace {

// The results tree under a view's proxies.
AbstractExperimentResultsTreeModel* resultsTreeOf(QAbstractItemModel* model)
{
    // Goes down one proxy layer per round. A proxy without a source gives null, and since a cast
    // of null is null, both the loop and the function then end with null.
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model))
        model = proxy->sourceModel();
    return qobject_cast<AbstractExperimentResultsTreeModel*>(model);
}

// The tree of the mode not on show holds back its changes, so that an edit sorts and measures the
// rows of the tree on show only; the other catches up when it is shown.
void holdHiddenTree(AnalyteFilterProxyModel* single, AnalyteFilterProxyModel* multi, bool singleShown)
{
    // The tree going out of sight is held before the other is released. Either may be missing
    // while its table is not built, and is then passed over.
    if (AbstractExperimentResultsTreeModel* tree = resultsTreeOf(singleShown ? multi : single))
        tree->setChangesHeld(true);
    if (AbstractExperimentResultsTreeModel* tree = resultsTreeOf(singleShown ? single : multi))
        tree->setChangesHeld(false);
}

const QString resultsViewPrefix = QStringLiteral("Results View: ");
// The rows a results column's width is first measured on: those on show (zero); the fitter measures
// rows scrolled or expanded into sight as they come.
constexpr int resultsWidthSample = 0;

QVBoxLayout* bareLayout(QWidget* owner, const QString& name)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setObjectName(name);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel* messageLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAcceptDrops(true);
    CurveFitFailureText::styleMessageLabel(label);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

QCopyableTreeView* resultsTree(const QString& name, QWidget* parent)
{
    auto* view = new QCopyableTreeView(true, parent);
    // The name is part of the wiring: connectSlotsByName() pairs it with the slot
    // on_<name>_customContextMenuRequested, so renaming a tree here silently cuts off its context
    // menu.
    view->setObjectName(name);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setAlternatingRowColors(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The last column keeps its own width instead of being stretched over the free space, which
    // would override a width measured from its contents.
    view->header()->setStretchLastSection(false);
    return view;
}

} // namespace

// The page's widgets and actions, made as a designer form would make them.
struct AnalyzeExperimentWidget::Form
{
    // These pointers do not own anything. The widgets and actions are children of the page,
    // directly or through other widgets, and Qt deletes them with it.
    QSplitter* m_leftRightSplitter = nullptr;
    QSplitter* m_verticalSplitter = nullptr;
    QStackedWidget* m_chartStackedWidget = nullptr;
    QCurveDroppableWidget* m_chartPage = nullptr;
    QStandardCurveChartView* m_chartView = nullptr;
    QLabel* m_chartFitMsgLabel = nullptr;
    QCurveDroppableWidget* m_chartMsgPage = nullptr;
    QLabel* m_chartMsgLabel = nullptr;
    QStackedWidget* m_tableStackedWidget = nullptr;
    QCurveDroppableWidget* m_singlePage = nullptr;
    QCopyableTreeView* m_table = nullptr;
    QCurveDroppableWidget* m_multiPage = nullptr;
    QCopyableTreeView* m_multiTable = nullptr;
    QCurveDroppableWidget* m_tableMsgPage = nullptr;
    QLabel* m_tableMsgLabel = nullptr;
    QToolBox* m_toolBoxWidget = nullptr;

    QAction* actionZoom_In = nullptr;
    QAction* actionZoom_Out = nullptr;
    QAction* actionFlag_Wells = nullptr;
    QAction* actionShow_Curve = nullptr;
    QAction* actionShow_Results = nullptr;
    QAction* actionSplit = nullptr;
    QAction* actionImport_External_Curve = nullptr;
    QAction* actionHide_Replicates = nullptr;
    QAction* actionShow_Replicates = nullptr;
    QAction* actionHide_Right_Panel = nullptr;
    // One action per row of the exports table, in its order.
    QList<QAction*> exportActions;

    // The constructor gives the experiment id and the test to the pages in this list, so a new
    // drop page must be added here to get them.
    QList<QCurveDroppableWidget*> dropPages() const
    {
        return { m_chartMsgPage, m_chartPage, m_singlePage, m_multiPage, m_tableMsgPage };
    }

    void setupUi(QWidget* page)
    {
        page->setWindowTitle(QStringLiteral("Form"));
        page->resize(893, 505);
        QVBoxLayout* pageLayout = bareLayout(page, QStringLiteral("verticalLayout_5"));

        m_leftRightSplitter = new QSplitter(Qt::Horizontal, page);
        m_leftRightSplitter->setObjectName(QStringLiteral("m_leftRightSplitter"));
        // Dragging cannot shrink the left side or the tool box to nothing. The vertical splitter
        // keeps Qt's default, which allows it, because Show Curve and Show Table set one of its
        // halves to zero.
        m_leftRightSplitter->setChildrenCollapsible(false);
        pageLayout->addWidget(m_leftRightSplitter);

        m_verticalSplitter = new QSplitter(Qt::Vertical, m_leftRightSplitter);
        m_verticalSplitter->setObjectName(QStringLiteral("m_verticalSplitter"));

        const QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_chartStackedWidget = new QStackedWidget(m_verticalSplitter);
        m_chartStackedWidget->setObjectName(QStringLiteral("m_chartStackedWidget"));
        m_chartStackedWidget->setSizePolicy(expanding);
        m_chartStackedWidget->setAcceptDrops(true);

        m_chartPage = dropPage(QStringLiteral("m_chartPage"), m_chartStackedWidget);
        m_chartView = new QStandardCurveChartView(m_chartPage);
        m_chartView->setObjectName(QStringLiteral("m_chartView"));
        m_chartView->setContextMenuPolicy(Qt::CustomContextMenu);
        // The view refuses drops so that a drag over the plot is offered to the page around it,
        // which takes them.
        m_chartView->setAcceptDrops(false);
        m_chartView->setSizePolicy(expanding);
        // Above the chart: why a curve of the analyte on show has no fit.
        m_chartFitMsgLabel = messageLabel(QStringLiteral("m_chartFitMsgLabel"), QString(), m_chartPage);
        // Hidden until showFitFailures() has a sentence to put in it.
        m_chartFitMsgLabel->setVisible(false);
        m_chartFitMsgLabel->setContextMenuPolicy(Qt::CustomContextMenu);
        QVBoxLayout* chartLayout = bareLayout(m_chartPage, QStringLiteral("verticalLayout"));
        chartLayout->setSpacing(0);
        chartLayout->addWidget(m_chartFitMsgLabel);
        chartLayout->addWidget(m_chartView);
        m_chartStackedWidget->addWidget(m_chartPage);

        m_chartMsgPage = dropPage(QStringLiteral("m_chartMsgPage"), m_chartStackedWidget);
        m_chartMsgLabel = messageLabel(QStringLiteral("m_chartMsgLabel"),
            QStringLiteral("Add a standard curve to this experiment to see the standard curve plot."),
            m_chartMsgPage);
        QVBoxLayout* chartMessageLayout = bareLayout(m_chartMsgPage, QStringLiteral("verticalLayout_4"));
        chartMessageLayout->setSpacing(0);
        chartMessageLayout->addWidget(m_chartMsgLabel);
        m_chartStackedWidget->addWidget(m_chartMsgPage);

        m_tableStackedWidget = new QStackedWidget(m_verticalSplitter);
        m_tableStackedWidget->setObjectName(QStringLiteral("m_tableStackedWidget"));
        m_tableStackedWidget->setSizePolicy(expanding);
        // Draws a thin line above each row that has children, which parts the groups of rows; a
        // selected row goes without it.
        m_tableStackedWidget->setStyleSheet(
            QStringLiteral("QTreeView::item:has-children:!selected { border-top: 1px solid palette(mid); }"));

        m_singlePage = dropPage(QStringLiteral("m_singlePage"), m_tableStackedWidget);
        m_table = resultsTree(QStringLiteral("m_table"), m_singlePage);
        QSizePolicy tablePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        tablePolicy.setHorizontalStretch(10);
        m_table->setSizePolicy(tablePolicy);
        QVBoxLayout* singleLayout = bareLayout(m_singlePage, QStringLiteral("verticalLayout_2"));
        singleLayout->setSpacing(0);
        singleLayout->addWidget(m_table);
        m_tableStackedWidget->addWidget(m_singlePage);

        m_multiPage = dropPage(QStringLiteral("m_multiPage"), m_tableStackedWidget);
        m_multiPage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_multiTable = resultsTree(QStringLiteral("m_multiTable"), m_multiPage);
        bareLayout(m_multiPage, QStringLiteral("verticalLayout_7"))->addWidget(m_multiTable);
        m_tableStackedWidget->addWidget(m_multiPage);

        m_tableMsgPage = dropPage(QStringLiteral("m_tableMsgPage"), m_tableStackedWidget);
        m_tableMsgLabel = messageLabel(QStringLiteral("m_tableMsgLabel"),
            QStringLiteral("Pair a sample group to this curve to see results."), m_tableMsgPage);
        bareLayout(m_tableMsgPage, QStringLiteral("verticalLayout_3"))->addWidget(m_tableMsgLabel);
        m_tableStackedWidget->addWidget(m_tableMsgPage);

        m_toolBoxWidget = new QToolBox(m_leftRightSplitter);
        m_toolBoxWidget->setObjectName(QStringLiteral("m_toolBoxWidget"));
        m_toolBoxWidget->setMinimumSize(260, 0);
        m_toolBoxWidget->setAutoFillBackground(true);

        actionZoom_In = newAction(page, QStringLiteral("actionZoom_In"), tr("Zoom In"), {},
            QStringLiteral("+"), QStringLiteral(":/resources/Zoom In-48.png"));
        actionZoom_Out = newAction(page, QStringLiteral("actionZoom_Out"), tr("Zoom Out"), {},
            QStringLiteral("-"), QStringLiteral(":/resources/Zoom Out-48.png"));
        actionFlag_Wells = newAction(page, QStringLiteral("actionFlag_Wells"), tr("Toggle Exclude"),
            tr("Excludes the selected wells, or includes them if already excluded."), QStringLiteral("O"),
            QStringLiteral(":/resources/toggle-outlier.png"));
        actionShow_Curve = newAction(page, QStringLiteral("actionShow_Curve"), tr("Show Curve"),
            tr("Show Curve"), QStringLiteral("Alt+3"), QStringLiteral(":/resources/std-curve-plot.png"));
        actionShow_Results
            = newAction(page, QStringLiteral("actionShow_Results"), tr("Show Table"), tr("Show Table"),
                QStringLiteral("Alt+5"), QStringLiteral(":/resources/icons8-more-details-48.png"));
        actionSplit = newAction(page, QStringLiteral("actionSplit"), tr("Split"), tr("Split Curve and Table"),
            QStringLiteral("Alt+4"), QStringLiteral(":/resources/icons8-split-vertical-48.png"));
        actionImport_External_Curve
            = newAction(page, QStringLiteral("actionImport_External_Curve"), tr("Import External Curve..."));
        actionHide_Replicates = newAction(page, QStringLiteral("actionHide_Replicates"),
            tr("Hide Replicates"), {}, {}, QStringLiteral(":/resources/Sort Right-48.png"));
        actionShow_Replicates = newAction(page, QStringLiteral("actionShow_Replicates"),
            tr("Show Replicates"), {}, {}, QStringLiteral(":/resources/Sort Down-48.png"));
        actionHide_Right_Panel = newAction(page, QStringLiteral("actionHide_Right_Panel"),
            tr("Toggle Right Panel"), tr("Toggle Right Panel"), QStringLiteral("Alt+2"),
            QStringLiteral(":/resources/icons8-right-navigation-toolbar-48.png"));
        // The position in this list is the link between an action and its entry: the connections,
        // the enabling and the menus all use one index for both lists.
        for (const ExperimentExports::Entry& entry : ExperimentExports::entries()) {
            exportActions << newAction(page, QString::fromLatin1(entry.objectName), entry.label(),
                entry.toolTipText(), {}, entry.icon ? QString::fromLatin1(entry.icon) : QString());
        }

        // The help pages are the starting state; showResultsOrHelp() makes the real choice at the
        // end of the constructor.
        m_chartStackedWidget->setCurrentWidget(m_chartMsgPage);
        m_tableStackedWidget->setCurrentWidget(m_tableMsgPage);
    }

    // Form is not a QObject and has no tr() of its own. Going through the page's keeps the texts
    // in the page's translation context.
    static QString tr(const char* text) { return AnalyzeExperimentWidget::tr(text); }

    static QCurveDroppableWidget* dropPage(const QString& name, QWidget* parent)
    {
        auto* page = new QCurveDroppableWidget(parent);
        page->setObjectName(name);
        page->setAcceptDrops(true);
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return page;
    }

    static QAction* newAction(QWidget* page, const QString& name, const QString& text,
        const QString& toolTip = {}, const QString& shortcut = {}, const QString& icon = {})
    {
        // The page must be the direct parent: action() looks through direct children only. The
        // object name counts as well, since the slots of the fixed actions are connected by it.
        auto* action = new QAction(text, page);
        action->setObjectName(name);
        // An empty argument leaves Qt's own value in place; for the tool tip that is the action's
        // text.
        if (!toolTip.isEmpty())
            action->setToolTip(toolTip);
        if (!shortcut.isEmpty())
            action->setShortcut(QKeySequence(shortcut));
        if (!icon.isEmpty())
            action->setIcon(ResourceIcons::icon(icon));
        return action;
    }
};

// The base class is initialised before the members, so test->experiments() is read before test is
// moved into m_test. From then on test is empty, and the body works with m_test. The three models
// must not be null, as the body uses them without a test.
AnalyzeExperimentWidget::AnalyzeExperimentWidget(int experimentId, QSharedPointer<CTest> test,
    QStandardCurveTreeModel* curveModel, AnalyteFilterProxyModel* singleAnalyteModel,
    AnalyteFilterProxyModel* multiAnalyteModel, QWidget* parent)
    : GenericTestDataWidget(experimentId, test->experiments(), parent)
    , m_ui(std::make_unique<Form>())
    , m_curveModel(curveModel)
    , m_test(std::move(test))
    , m_singleAnalyteModel(singleAnalyteModel)
    , m_multiAnalyteModel(multiAnalyteModel)
{
    qRegisterMetaType<ReportOptions>("AnalyzeExperimentWidget::ReportOptions");
    m_ui->setupUi(this);
    // An id that the test does not know leaves m_experimentType at its initial value.
    if (const CExperimentData* experiment = m_test->experiments()->byId(experimentId))
        m_experimentType = experiment->type();
    // The page takes over the three models it was given, so they are deleted with it and the host
    // must not delete them as well.
    m_curveModel->setParent(this);
    m_singleAnalyteModel->setParent(this);
    m_multiAnalyteModel->setParent(this);
    for (QCurveDroppableWidget* page : m_ui->dropPages()) {
        page->setExperimentId(experimentId);
        page->setTest(m_test);
    }
    m_ui->m_leftRightSplitter->setSizes({ 800, m_rightPanelWidth });
    m_panelController = new QSplitterController(this);
    m_panelController->setHorizontalSplitter(m_ui->m_leftRightSplitter);

    // The results tables, the chart and the analyte grid must all exist before showResultsOrHelp()
    // runs below, because it chooses between them and calls the chart.
    setupResultsTable();
    setupCurveChart();

    // Made inside the chart stack: a grid of charts moved in would restyle every one of its widgets.
    m_analyteGrid = new MultiAnalyteCurveWidget(experimentId, m_test, m_ui->m_chartStackedWidget);
    m_analyteGrid->setObjectName(QStringLiteral("m_analyteGrid"));
    // The grid gets its first lines here by hand, since the signals that refresh it later are not
    // yet connected.
    refreshMultiAnalyteCurveCharts();
    m_ui->m_chartStackedWidget->addWidget(m_analyteGrid);

    CPlates* plates = m_test->plates();
    CExperiments* experiments = m_test->experiments();
    CAnalytes* analytes = m_test->analytes();
    // A plate change has two effects, each with its own connection: the choice of pages here and
    // the charts of the analyte grid further down.
    connect(plates, &CTestDataManager::dataChanged, this, &AnalyzeExperimentWidget::showResultsOrHelp);
    connect(experiments, &CTestDataManager::dataChanged, this, &AnalyzeExperimentWidget::showResultsOrHelp);
    // The three curve signals refresh the charts and the exclude button but do not change pages;
    // that is left to the dataChanged signal connected above.
    connect(experiments, &CExperiments::curveInserted, this, &AnalyzeExperimentWidget::onCurveChanged);
    connect(experiments, &CExperiments::curveRemoved, this, &AnalyzeExperimentWidget::onCurveChanged);
    connect(experiments, &CExperiments::curveChanged, this, &AnalyzeExperimentWidget::onCurveChanged);
    connect(
        analytes, &CTestDataManager::nameChanged, this, &AnalyzeExperimentWidget::updateMultiAnalyteCharts);
    connect(analytes, &CAnalytes::unitsChanged, this, &AnalyzeExperimentWidget::updateMultiAnalyteCharts);
    connect(plates, &CTestDataManager::dataChanged, this, &AnalyzeExperimentWidget::updateMultiAnalyteCharts);
    // A view gets a new selection model whenever its model is set, so this connection must come
    // after setupResultsTable(), or it would listen to an object no longer in use.
    connect(m_ui->m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &AnalyzeExperimentWidget::showSelectedRowOnGraph);
    if (const QSharedPointer<CUserConfigurationFile> configuration = m_test->userConfiguration())
        connect(configuration.data(), &CUserConfigurationFile::showUnitsInResultsChanged, this,
            &AnalyzeExperimentWidget::setShowUnitsInResults);
    const QList<ExperimentExports::Entry>& exports = ExperimentExports::entries();
    for (int i = 0; i < exports.size(); ++i) {
        // The lambda keeps a reference to the entry and not a copy, so the list behind entries()
        // must live at least as long as the page.
        connect(m_ui->exportActions.at(i), &QAction::triggered, this,
            [this, &entry = exports.at(i)] { runExport(entry); });
    }
    // Finds the on_..._triggered and on_..._customContextMenuRequested slots through the object
    // names, so it has to come after the widgets and actions were made and named.
    QMetaObject::connectSlotsByName(this);

    // This filter serves the O key on the chart and is left out for a user who may not exclude
    // wells. The trees have the same filter for another purpose, their first showing.
    if (mayExcludeData())
        m_ui->m_chartView->installEventFilter(this);
    // The import copies groups into the test: a layout edit.
    m_ui->actionImport_External_Curve->setEnabled(mayEditLayout());
    showResultsOrHelp();
}

AnalyzeExperimentWidget::~AnalyzeExperimentWidget()
{
    // The chart's series hold their curve model; delete them while both still exist.
    m_ui->m_chartView->replaceChart(new QChart());
}

QToolBox* AnalyzeExperimentWidget::toolBoxWidget() const
{
    return m_ui->m_toolBoxWidget;
}

QTreeView* AnalyzeExperimentWidget::singleAnalyteView() const
{
    return m_ui->m_table;
}

QTreeView* AnalyzeExperimentWidget::multiAnalyteView() const
{
    return m_ui->m_multiTable;
}

QStandardCurveChartView* AnalyzeExperimentWidget::chartView() const
{
    return m_ui->m_chartView;
}

// Finds the export actions too, under the object names in the exports table. An unknown name gives
// null.
QAction* AnalyzeExperimentWidget::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

// A test without a security policy grants nothing: a null policy counts as a missing permission,
// here and in mayEditLayout().
bool AnalyzeExperimentWidget::mayExcludeData() const
{
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    return policy && policy->hasPermission(SecurityPolicy::ExcludeData);
}

bool AnalyzeExperimentWidget::mayEditLayout() const
{
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    return policy && policy->hasPermission(SecurityPolicy::EditLayout);
}

// Counts the entries of fitsByStandard(), and gives 0 for an experiment that the test does not
// know, which leads the page to its help messages.
int AnalyzeExperimentWidget::curveCount() const
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    return experiment ? int(experiment->fitsByStandard().size()) : 0;
}

int AnalyzeExperimentWidget::pairedGroupCount() const
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    return experiment ? int(experiment->allSampleGroups().size()) : 0;
}

// Set-up.

void AnalyzeExperimentWidget::setupResultsTable()
{
    for (auto [view, proxy] : { std::pair { m_ui->m_table, m_singleAnalyteModel },
             std::pair { m_ui->m_multiTable, m_multiAnalyteModel } }) {
        view->setModel(proxy);
        view->header()->setSectionsMovable(true);
        // Widths from the rows on show, not from every row of the table.
        view->header()->setResizeContentsPrecision(resultsWidthSample);
        // Measured on first show: by then the rows are those of the analyte or statistic on show,
        // and a view never shown costs nothing. From then on the widths follow every change.
        new ColumnWidthFitter(view);
        // A view stays in this list until it has been on show once; the event filter set next
        // waits for that moment.
        m_viewsToSize << view;
        view->installEventFilter(this);
    }
    const QSharedPointer<CUserConfigurationFile> configuration = m_test->userConfiguration();
    // Besides the units this gives both trees their number delegate, so it is needed even when no
    // configuration exists and the units stay hidden.
    setShowUnitsInResults(configuration && configuration->showUnitsInResultsTable());
    m_singleExpansion = new ExpandedTreeNodeWatcher(m_ui->m_table);
    m_singleExpansion->setKeyColumns({ 0, 2, 8, 9, 4 });
    m_multiExpansion = new ExpandedTreeNodeWatcher(m_ui->m_multiTable);
    m_multiExpansion->setKeyColumns({ 0, 2, 3 });

    const bool potency = m_experimentType == CExperimentData::RelativePotency;
    const QString message = potency
        ? QStringLiteral(
            "              Add multiple standard curves to this experiment to see relative potency results.")
        : QStringLiteral("             Pair a sample group to a standard curve to see results.");
    m_ui->m_tableMsgLabel->setText(
        QStringLiteral("<html><head/><body><p align=\"center\"><span style=\" font-size:12pt;\">") + message
        + QStringLiteral("</span></p></body></html>"));
    // A proxy that came with its source is finished at once. One without a source waits for
    // buildResultsTable(), which ends with the same step.
    for (bool single : { true, false }) {
        if ((single ? m_singleAnalyteModel : m_multiAnalyteModel)->sourceModel())
            finishResultsTable(single);
    }
}

// To be called before the first showing or mode switch that should build a table: with no builder
// set, buildResultsTable() returns without doing anything. Each builder is used at most once.
void AnalyzeExperimentWidget::setResultsChainBuilders(ResultsChainBuilder single, ResultsChainBuilder multi)
{
    m_singleChainBuilder = std::move(single);
    m_multiChainBuilder = std::move(multi);
}

void AnalyzeExperimentWidget::buildResultsTable(bool single)
{
    ResultsChainBuilder& builder = single ? m_singleChainBuilder : m_multiChainBuilder;
    if (!builder)
        return;
    // The member is emptied before the builder runs, so a second call, even one made from inside
    // the builder, finds nothing to do and the table is not built twice.
    const ResultsChainBuilder build = std::exchange(builder, ResultsChainBuilder());
    build(single ? m_singleAnalyteModel : m_multiAnalyteModel);
    finishResultsTable(single);
}

void AnalyzeExperimentWidget::finishResultsTable(bool single)
{
    QTreeView* view = single ? m_ui->m_table : m_ui->m_multiTable;
    const AnalyteFilterProxyModel* proxy = single ? m_singleAnalyteModel : m_multiAnalyteModel;
    // While sorting is on, a change of the indicator sorts the table. It is switched off so that
    // the indicator can first be set to the proxy's present column and order.
    view->setSortingEnabled(false);
    view->header()->setSortIndicator(proxy->sortColumn(), proxy->sortOrder());
    // Sorting is switched on after the indicator: the proxy keeps the order the host sorted it in.
    view->setSortingEnabled(true);
    (single ? m_singleExpansion : m_multiExpansion)->startWatching();
    // A tree just built has missed the earlier calls, when it did not exist yet, so whether it is
    // held is settled here for the current mode.
    holdHiddenTree(m_singleAnalyteModel, m_multiAnalyteModel, m_singleAnalyteMode);
    // Saved column layouts are applied to the single-analyte table alone, under one key for
    // relative potency and another for everything else.
    if (single) {
        const bool potency = m_experimentType == CExperimentData::RelativePotency;
        applyHeaderState(potency ? QStringLiteral("RelativePotency") : QStringLiteral("Quantitative"));
    }
}

void AnalyzeExperimentWidget::applyHeaderState(const QString& layoutKey)
{
    const QSharedPointer<CUserConfigurationFile> configuration = m_test->userConfiguration();
    // With no configuration, or nothing saved under the key, the map is empty and the columns stay
    // as they are.
    const ColumnSettingMap state = configuration ? configuration->headerState(layoutKey) : ColumnSettingMap();
    if (state.isEmpty())
        return;
    QHeaderView* header = m_ui->m_table->header();
    const QAbstractItemModel* model = m_ui->m_table->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        // Settings are looked up by the header text on display, so a column whose title has
        // changed no longer finds its saved place, visibility or sort.
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const auto setting = state.constFind(title);
        if (setting == state.cend()) {
            // A column without a saved setting goes to the place of its own number. Both arguments
            // of moveSection() are places on screen, hence the visualIndex() of the column as the
            // start.
            header->moveSection(header->visualIndex(column), column);
            continue;
        }
        // A saved place beyond the columns of this table (a column of another version) is clamped.
        const int place = qBound(0, setting->visualIndex(), model->columnCount() - 1);
        // Moves follow each other and shift the rest. Columns A, B, C with saved places 2, 0, 1
        // become B, C, A after the first move, and the next two find B and C already in place. A
        // saved place of 14 in a table of 10 columns was cut to 9.
        header->moveSection(header->visualIndex(column), place);
        header->setSectionHidden(column, setting->isHidden());
        // Sorting is already on when this runs, so moving the indicator also sorts the rows; no
        // separate sort call is needed.
        if (setting->isSortSection())
            header->setSortIndicator(column, setting->sortOrder());
    }
}

void AnalyzeExperimentWidget::setupCurveChart()
{
    m_curveModel->setParent(this);
    m_chart = new QStandardCurveChart();
    // Connected before the chart gets its model, so that curves added while the model is being set
    // are announced to the page too.
    connect(m_chart, &QStandardCurveChart::standardCurveAdded, this,
        &AnalyzeExperimentWidget::onStandardCuveAdded);
    m_chart->setBackgroundRoundness(0);
    m_ui->m_chartView->replaceChart(m_chart);
    m_ui->m_chartView->setContentsMargins(0, 0, 0, 0);
    const QSharedPointer<CUserConfigurationFile> configuration = m_test->userConfiguration();
    // The theme comes before the model because a Qt chart theme overwrites colours already given
    // to series; set later, it would undo those of the curves.
    if (configuration && configuration->darkMode())
        m_chart->setTheme(QChart::ChartThemeDark);
    m_chart->setModel(m_curveModel);
    // After the chart's own connection, so that the chart has its new curves when this runs.
    connect(m_curveModel, &QStandardCurveTreeModel::curvesChanged, this,
        &AnalyzeExperimentWidget::showFitFailures);
    // The sentences stand for the chart, in its place when no curve is fitted: the curve plot's
    // pictures are made from them as from the chart.
    QLabel* sentences = m_ui->m_chartFitMsgLabel;
    connect(sentences, &QWidget::customContextMenuRequested, this,
        [this, sentences](QPoint pos) { chartContextMenu()->exec(sentences->mapToGlobal(pos)); });
    // Run once by hand, since curves already in the model before the connection above gave no
    // signal to this page.
    showFitFailures();
    updateOutlierToggleButton();
}

void AnalyzeExperimentWidget::showFitFailures()
{
    // The chart's model is this page's curve model.
    const ChartFitFailures failures(m_chart);
    QLabel* label = m_ui->m_chartFitMsgLabel;
    label->setText(failures.text());
    label->setVisible(!failures.isEmpty());
    // With no curve fitted the chart would show empty axes: the sentences take its place.
    const bool chartShown = !failures.replaceChart();
    // Beside the chart the label takes no more height than its text needs. Without the chart it
    // expands over the free space, which centres the page on the sentences.
    label->setSizePolicy(QSizePolicy::Expanding, chartShown ? QSizePolicy::Maximum : QSizePolicy::Expanding);
    m_ui->m_chartView->setVisible(chartShown);
}

void AnalyzeExperimentWidget::setShowUnitsInResults(bool showUnits)
{
    for (QTreeView* view :
        { static_cast<QTreeView*>(m_ui->m_table), static_cast<QTreeView*>(m_ui->m_multiTable) }) {
        // A view does not own the delegate set on it. The old one is deleted here if this page
        // made it; the view's first, built-in delegate belongs to the view and is left alone.
        // deleteLater() covers the case that the delegate is still at work.
        QAbstractItemDelegate* previous = view->itemDelegate();
        view->setItemDelegate(new DecimalNumberDelegate(showUnits, this));
        if (previous && previous->parent() == this)
            previous->deleteLater();
    }
}

// What the page shows.

void AnalyzeExperimentWidget::showResultsOrHelp()
{
    // The counts are taken afresh on each call, so this can be run after any change of data or
    // mode.
    const int curves = curveCount();
    const int groups = pairedGroupCount();
    QWidget* resultsPage
        = m_singleAnalyteMode ? static_cast<QWidget*>(m_ui->m_singlePage) : m_ui->m_multiPage;
    QWidget* chartPage = m_singleAnalyteMode ? static_cast<QWidget*>(m_ui->m_chartPage) : m_analyteGrid;
    // The curve count makes a first choice and the experiment type may then overrule it for the
    // table. A quantitative experiment with one curve and no paired group shows its chart above
    // the table's help text; a potency experiment with one curve does the same, because it needs
    // two.
    m_ui->m_chartStackedWidget->setCurrentWidget(curves == 0 ? m_ui->m_chartMsgPage : chartPage);
    m_ui->m_tableStackedWidget->setCurrentWidget(curves == 0 ? m_ui->m_tableMsgPage : resultsPage);
    if (m_experimentType == CExperimentData::Quantitative)
        m_ui->m_tableStackedWidget->setCurrentWidget(groups == 0 ? m_ui->m_tableMsgPage : resultsPage);
    else if (m_experimentType == CExperimentData::RelativePotency)
        setTableHelpMsgVisible(curves < 2);
    if (curves > 0)
        m_chart->hideCallouts();

    const bool hasCurves = curves > 0;
    // Zooming works on the single chart only.
    m_ui->actionZoom_In->setEnabled(hasCurves && m_singleAnalyteMode);
    m_ui->actionZoom_Out->setEnabled(hasCurves && m_singleAnalyteMode);
    const QList<ExperimentExports::Entry>& exports = ExperimentExports::entries();
    // Only the exports marked as needing curves are switched here; the others keep the state they
    // have.
    for (int i = 0; i < exports.size(); ++i) {
        if (exports.at(i).enabled == ExperimentExports::WithCurves)
            m_ui->exportActions.at(i)->setEnabled(hasCurves);
    }
    // Having curves is not enough for the exclude action: it also depends on the selected points,
    // the permission and the mode, which updateOutlierToggleButton() checks.
    if (hasCurves)
        updateOutlierToggleButton();
    else
        m_ui->actionFlag_Wells->setEnabled(false);
    m_ui->actionShow_Replicates->setEnabled(groups > 0);
    m_ui->actionHide_Replicates->setEnabled(groups > 0);
}

// Switches both halves of the page together, whereas setTableHelpMsgVisible() leaves the chart
// half as it is.
void AnalyzeExperimentWidget::setChartHelpMsgVisible(bool visible)
{
    QWidget* chartPage = m_singleAnalyteMode ? static_cast<QWidget*>(m_ui->m_chartPage) : m_analyteGrid;
    m_ui->m_chartStackedWidget->setCurrentWidget(visible ? m_ui->m_chartMsgPage : chartPage);
    setTableHelpMsgVisible(visible);
}

void AnalyzeExperimentWidget::setTableHelpMsgVisible(bool visible)
{
    QWidget* resultsPage
        = m_singleAnalyteMode ? static_cast<QWidget*>(m_ui->m_singlePage) : m_ui->m_multiPage;
    m_ui->m_tableStackedWidget->setCurrentWidget(visible ? m_ui->m_tableMsgPage : resultsPage);
}

void AnalyzeExperimentWidget::updateOutlierToggleButton()
{
    // The chart is tested for null because it is made after the widgets. The action then needs
    // three things at once: the permission, at least one selected point and the single-analyte
    // mode.
    const bool selected = m_chart && !m_chart->selectedPoints().isEmpty();
    m_ui->actionFlag_Wells->setEnabled(mayExcludeData() && selected && m_singleAnalyteMode);
}

void AnalyzeExperimentWidget::nameChanged(int experimentId)
{
    GenericTestDataWidget::nameChanged(experimentId);
    // The base class handles the new name first, and the object name is then put together from
    // m_name: for an experiment called Run 1 it is "Results View: Run 1".
    setObjectName(resultsViewPrefix + m_name);
}

void AnalyzeExperimentWidget::onStandardCuveAdded(QSharedPointer<QStandardCurveSeries> curve)
{
    // Called for each curve added to the chart, so a later curve also updates the button. The
    // connection holds a plain pointer, does not keep the curve alive and ends with it.
    connect(curve.data(), &QStandardCurveSeries::selectedPointsChanged, this,
        &AnalyzeExperimentWidget::updateOutlierToggleButton);
}

void AnalyzeExperimentWidget::setCurveAndSampleGroup(QString /*standardName*/, QString /*groupName*/) { }

void AnalyzeExperimentWidget::onCurveChanged(int experimentId, int /*curveIndex*/)
{
    // The manager signals for all experiments of the test, so changes to another one are dropped
    // here.
    if (experimentId != m_id)
        return;
    updateOutlierToggleButton();
    refreshMultiAnalyteCurveCharts();
}

void AnalyzeExperimentWidget::updateMultiAnalyteCharts()
{
    refreshMultiAnalyteCurveCharts();
}

void AnalyzeExperimentWidget::refreshMultiAnalyteCurveCharts()
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    if (!experiment || !m_analyteGrid)
        return;
    const QList<ExperimentCurve> curves = experiment->curves();
    QList<MultiAnalyteCurveWidget::CurveLine> lines;
    const QList<int> analyteIds = m_test->analytes()->ids();
    // The lines are grouped by analyte, with the curves in their own order inside each group: 3
    // analytes and 2 curves give 6 lines, the first two for the first analyte. An analyte without
    // an entry in a curve's fit map gets fit option 0.
    for (int analyteId : analyteIds) {
        for (const ExperimentCurve& curve : curves) {
            lines.append({ curve.standardName(), CCurveFit::FitOption(curve.fitMap().value(analyteId, 0)),
                curve.color(), analyteId });
        }
    }
    // The grid redraws only the analytes whose lines changed.
    m_analyteGrid->showCurves(lines);
}

// Table and chart.

void AnalyzeExperimentWidget::showSelectedRowOnGraph()
{
    const QItemSelectionModel* selection = m_ui->m_table->selectionModel();
    // Clearing the selection leaves the chart as it was.
    if (!selection || selection->selectedRows().isEmpty())
        return;
    const QModelIndexList indexes = selection->selectedIndexes();
    // With several rows selected, the last index decides. A row that carries no chart point is
    // passed over without touching the chart.
    const QVariant point = indexes.last().data(ChartPointRole);
    if (!point.isValid())
        return;
    const QPointF position = point.toPointF();
    // The point's y goes first and its x second, against the usual order.
    m_chart->resultsRowSelected(position.y(), position.x());
}

void AnalyzeExperimentWidget::filterColumn(int /*column*/, QString value)
{
    // A table not built yet takes the filter when it is built.
    const bool built = m_singleAnalyteModel->sourceModel();
    // Rows that the filter takes out lose their expanded state, so it is saved before the filter
    // changes and put back afterwards. The order of the three steps matters.
    if (built)
        m_singleExpansion->saveExpandedState();
    m_singleAnalyteModel->setAnalyteRowFilter(value);
    if (built)
        m_singleExpansion->restoreExpandedState();
}

void AnalyzeExperimentWidget::on_actionZoom_In_triggered()
{
    m_ui->m_chartView->zoomIn(QRect());
}

void AnalyzeExperimentWidget::on_actionZoom_Out_triggered()
{
    // Zoom Out goes through the view's reset and not through a counterpart of the zoom step above.
    m_ui->m_chartView->zoomReset();
}

void AnalyzeExperimentWidget::on_actionFlag_Wells_triggered()
{
    // The wells of each point are on the plate of the point's own sample group: a curve's controls or
    // unknowns may lie on another plate than its standard, or the standard on none (an external one).
    CPlates* plates = m_test->plates();
    QMap<int, QMap<int, QMap<CWellLocation, bool>>> selections; // plate, analyte, well
    const QList<QStandardCurveChart::Curve> curves = m_chart->curves();
    for (const QStandardCurveChart::Curve& curve : curves) {
        const int analyteId = curve->analyteId();
        const QList<SampleGroupSeries*> groups = curve->sampleGroupSeries();
        for (const SampleGroupSeries* group : groups) {
            const QList<CWellLocation> wells = group->selectedWells();
            // A group with no selected well is given -1 without a plate lookup, and the test below
            // skips it together with a group whose plate is not found.
            const int plateId = wells.isEmpty() ? -1 : plates->plateIdOfGroup(group->name());
            if (plateId < 0)
                continue;
            const CPlateData* plate = plates->byId(plateId);
            // The reference creates the entry for this plate and analyte when it is missing, so
            // wells of several groups or curves gather in one map. A well met twice is stored
            // once, with the same value.
            QMap<CWellLocation, bool>& selection = selections[plateId][analyteId];
            // Each well is turned over by its own state: with A1 excluded and A2 included, the
            // selection holds false for A1 and true for A2. All states are read before any command
            // runs, so one change cannot influence another.
            for (const CWellLocation& well : wells)
                selection.insert(well, !plate->well(well).isOutlier(analyteId));
        }
    }
    // All changes hang below one parent command, so a single undo takes back the whole toggle,
    // whatever number of plates and analytes it covers.
    QUndoCommand* parent = Commands::compositeEdit(tr("Modify Outliers"));
    // One child command is made per pair of plate and analyte: wells of one analyte on two plates
    // give two children.
    for (auto plate = selections.cbegin(); plate != selections.cend(); ++plate) {
        for (auto analyte = plate->cbegin(); analyte != plate->cend(); ++analyte)
            Commands::selectOutliers(plate.key(), analyte.value(), plates, analyte.key(), parent);
    }
    // A container without children is refused by the test and nothing is pushed.
    m_test->executeCommand(parent);
}

void AnalyzeExperimentWidget::on_actionShow_Curve_triggered()
{
    // The sizes act as shares of the splitter's height: 1 and 0 give the chart everything and
    // collapse the table, and the split action's 1 and 1 divide it evenly.
    m_ui->m_verticalSplitter->setSizes({ 1, 0 });
}

void AnalyzeExperimentWidget::on_actionShow_Results_triggered()
{
    m_ui->m_verticalSplitter->setSizes({ 0, 1 });
}

void AnalyzeExperimentWidget::on_actionSplit_triggered()
{
    m_ui->m_verticalSplitter->setSizes({ 1, 1 });
}

void AnalyzeExperimentWidget::on_actionImport_External_Curve_triggered()
{
    // The action is disabled without this permission, and the slot checks again because it can
    // also be called by other means.
    if (!mayEditLayout())
        return;
    ImportStandardCurveDialog dialog(m_test, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList names = dialog.importedGroupNames();
    // The unused standards are asked for again in each round, since every curve added may change
    // them. A name not among them is skipped, and each added curve is a command of its own.
    for (const QString& name : names) {
        if (!m_test->unusedStandardGroups(m_id).contains(name))
            continue;
        m_test->executeCommand(Commands::addStandardCurve(
            m_id, m_test->experiments(), name, m_test->analytes()->defaultFitMap(), false));
    }
}

void AnalyzeExperimentWidget::on_actionHide_Replicates_triggered()
{
    // Both trees are changed, so the choice still holds after a switch of mode.
    m_ui->m_table->collapseAll();
    m_ui->m_multiTable->collapseAll();
}

void AnalyzeExperimentWidget::on_actionShow_Replicates_triggered()
{
    m_ui->m_table->expandAll();
    m_ui->m_multiTable->expandAll();
}

void AnalyzeExperimentWidget::on_actionHide_Right_Panel_triggered()
{
    m_panelController->toggleRightPanelCollapsed();
}

// The caller owns the menu. The actions in it still belong to the page and outlive it, which lets
// the same ones appear in the menus and the tool bar.
std::unique_ptr<QMenu> AnalyzeExperimentWidget::chartContextMenu() const
{
    auto menu = std::make_unique<QMenu>();
    menu->addActions(exportActionsAt(ExperimentExports::ChartMenu));
    return menu;
}

std::unique_ptr<QMenu> AnalyzeExperimentWidget::tableContextMenu() const
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(m_ui->actionShow_Replicates);
    menu->addAction(m_ui->actionHide_Replicates);
    return menu;
}

void AnalyzeExperimentWidget::on_m_chartView_customContextMenuRequested(QPoint pos)
{
    // The menu is a temporary that lasts until exec() returns, after which it is deleted.
    chartContextMenu()->exec(m_ui->m_chartView->mapToGlobal(pos));
}

void AnalyzeExperimentWidget::on_m_table_customContextMenuRequested(QPoint pos)
{
    // A Qt item view reports this position relative to its viewport and not to its frame and
    // header, so it is mapped from the viewport.
    tableContextMenu()->exec(m_ui->m_table->viewport()->mapToGlobal(pos));
}

void AnalyzeExperimentWidget::on_m_multiTable_customContextMenuRequested(QPoint pos)
{
    tableContextMenu()->exec(m_ui->m_multiTable->viewport()->mapToGlobal(pos));
}

void AnalyzeExperimentWidget::sizeColumnsOnFirstShow(QTreeView* view)
{
    // Also ends the call for a null view, which is what the event filter passes when the object
    // shown is not a tree: null is not in the list.
    if (!m_viewsToSize.contains(view))
        return;
    // After the events of the showing, which apply the page's filter value and mode. A table that
    // is no longer on show by then (the page opened in the other mode) waits for its next showing.
    QMetaObject::invokeMethod(
        this,
        [this, view] {
            // Visibility is checked first, so a view hidden in the meantime stays in the list and
            // gets another chance. If two showings queued two calls, the second finds the view
            // already removed and stops.
            if (!view->isVisible() || !m_viewsToSize.removeOne(view))
                return;
            // From here on the page no longer needs the tree's events.
            view->removeEventFilter(this);
            // The builder runs before anything is measured; a table built earlier by a mode switch
            // is left as it is.
            buildResultsTable(view == m_ui->m_table);
            // The rows laid out and the scroll bars they need in place, the columns are fitted to the
            // viewport's final width.
            view->doItemsLayout();
            // Delivers the calls already queued for the view at once, so that work put off by the
            // layout is done before the fitter starts.
            QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
            // The fitter was made in setupResultsTable() with the view as its parent, which is why
            // it can be found among the view's direct children.
            view->findChild<ColumnWidthFitter*>(QString(), Qt::FindDirectChildrenOnly)->start();
        },
        Qt::QueuedConnection);
}

bool AnalyzeExperimentWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The show event is only noted and still goes on to the view. Once every tree has been sized
    // the list is empty and this test costs next to nothing.
    if (event->type() == QEvent::Show && !m_viewsToSize.isEmpty())
        sizeColumnsOnFirstShow(qobject_cast<QTreeView*>(watched));
    if (watched == m_ui->m_chartView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_O) {
        // The key takes the same way as the menu and tool bar, through the action. Returning true
        // keeps it from the chart view.
        m_ui->actionFlag_Wells->trigger();
        return true;
    }
    return GenericTestDataWidget::eventFilter(watched, event);
}

// The toolbar contract.

QList<ToolbarListener*> AnalyzeExperimentWidget::toolBoxListeners() const
{
    QList<ToolbarListener*> listeners;
    // The tool box is searched on each call, so pages the host adds later are reached too. Pages
    // that are not toolbar listeners are left out.
    for (int i = 0; i < m_ui->m_toolBoxWidget->count(); ++i) {
        if (auto* listener = qobject_cast<ToolbarListener*>(m_ui->m_toolBoxWidget->widget(i)))
            listeners.append(listener);
    }
    return listeners;
}

void AnalyzeExperimentWidget::switchToSingleAnalyteMode()
{
    // The mode is set first because the steps below read it: finishing a table decides by it which
    // tree to hold, and showResultsOrHelp() which pages to show.
    m_singleAnalyteMode = true;
    buildResultsTable(true);
    // Building a table already settles this, but a table built earlier is not finished again, so
    // the trees must be swapped here for the later switches.
    holdHiddenTree(m_singleAnalyteModel, m_multiAnalyteModel, true);
    showResultsOrHelp();
    for (ToolbarListener* listener : toolBoxListeners())
        listener->switchToSingleAnalyteMode();
    updateOutlierToggleButton();
}

void AnalyzeExperimentWidget::switchToMultiAnalyteMode()
{
    m_singleAnalyteMode = false;
    // Before its first use the multi-analyte tree may not exist, so it is built before its changes
    // are released and its page is put on show.
    buildResultsTable(false);
    holdHiddenTree(m_singleAnalyteModel, m_multiAnalyteModel, false);
    showResultsOrHelp();
    m_ui->actionZoom_In->setEnabled(false);
    m_ui->actionZoom_Out->setEnabled(false);
    for (ToolbarListener* listener : toolBoxListeners())
        listener->switchToMultiAnalyteMode();
    updateOutlierToggleButton();
}

QStringList AnalyzeExperimentWidget::filterValues()
{
    // In multi-analyte mode applyFilterValue() hands its value to the statistic filter unchanged,
    // so these texts have to agree with the statistic names the model uses.
    if (m_experimentType == CExperimentData::RelativePotency)
        return { QStringLiteral("Parallelism"), QStringLiteral("Relative Potency"), QStringLiteral("CI Low"),
            QStringLiteral("CI High") };
    // The response statistics carry the test's own label: with the label Signal the list has
    // Signal, Signal CV and Signal SD.
    const QString label = m_test->responseLabel();
    return { QStringLiteral("Expected"), label, label + QStringLiteral(" CV"), label + QStringLiteral(" SD"),
        QStringLiteral("Result"), QStringLiteral("Recovery"), QStringLiteral("Result CV"),
        QStringLiteral("Result SD") };
}

void AnalyzeExperimentWidget::applyFilterValue(const QString& value)
{
    if (m_singleAnalyteMode) {
        // The value is an analyte name in this mode. The 0 has no effect, as filterColumn()
        // ignores its column.
        filterColumn(0, value);
        // A name that the test does not know still filters the table, but the curve model keeps
        // the analyte it has.
        const int index = m_test->analytes()->indexOfName(value);
        const int analyteId = index >= 0 ? m_test->analytes()->idAt(index) : -1;
        // The curves of the analyte on show follow its changes: taking it again would build them anew.
        if (index >= 0 && !(m_curveModel->hasAnalyte() && m_curveModel->analyteId() == analyteId))
            m_curveModel->setAnalyteId(analyteId);
    } else {
        m_multiAnalyteModel->setStatisticRowFilter(value);
    }
    // The tool box pages get the value in both modes, after the page's own table and curves have
    // taken it.
    for (ToolbarListener* listener : toolBoxListeners())
        listener->applyFilterValue(value);
}

void AnalyzeExperimentWidget::populateToolBar(QToolBar* toolBar)
{
    // Every type other than relative potency counts as quantitative here; for potency the two
    // replicate actions are left out, as in the view menu.
    const bool quantitative = m_experimentType != CExperimentData::RelativePotency;
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionZoom_In);
    toolBar->addAction(m_ui->actionZoom_Out);
    toolBar->addAction(m_ui->actionFlag_Wells);
    toolBar->addSeparator();
    toolBar->addActions(exportActionsAt(ExperimentExports::ToolBar));
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionShow_Curve);
    toolBar->addAction(m_ui->actionShow_Results);
    toolBar->addAction(m_ui->actionSplit);
    toolBar->addSeparator();
    if (quantitative) {
        toolBar->addAction(m_ui->actionShow_Replicates);
        toolBar->addAction(m_ui->actionHide_Replicates);
    }
    toolBar->addAction(m_ui->actionHide_Right_Panel);
}

void AnalyzeExperimentWidget::populateEditMenu(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_ui->actionFlag_Wells);
}

void AnalyzeExperimentWidget::populateViewMenu(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_ui->actionZoom_In);
    menu->addAction(m_ui->actionZoom_Out);
    menu->addSeparator();
    menu->addAction(m_ui->actionShow_Curve);
    menu->addAction(m_ui->actionShow_Results);
    menu->addAction(m_ui->actionSplit);
    menu->addSeparator();
    if (m_experimentType != CExperimentData::RelativePotency) {
        menu->addAction(m_ui->actionShow_Replicates);
        menu->addAction(m_ui->actionHide_Replicates);
        menu->addSeparator();
    }
    menu->addAction(m_ui->actionHide_Right_Panel);
}

void AnalyzeExperimentWidget::populateExportMenu(QMenu* menu)
{
    // The menu is switched on whatever state it arrives in, as this page has entries for it.
    menu->setEnabled(true);
    menu->addActions(exportActionsAt(ExperimentExports::ExportMenu));
}

void AnalyzeExperimentWidget::populateImportMenu(QMenu* menu)
{
    menu->setEnabled(true);
    menu->addAction(m_ui->actionImport_External_Curve);
}

QString AnalyzeExperimentWidget::title()
{
    return QStringLiteral("Experiment");
}

QHeaderView* AnalyzeExperimentWidget::headerOnShow()
{
    // An export may ask for the columns of a table that has not been on show yet; building it
    // first gives the header its columns, order and sort.
    buildResultsTable(m_singleAnalyteMode);
    return (m_singleAnalyteMode ? m_ui->m_table : m_ui->m_multiTable)->header();
}

AnalyzeExperimentWidget::ReportOptions AnalyzeExperimentWidget::askReportOptions(
    const QString& reportKind, bool& cancelled)
{
    return ReportChoices::ask(m_test, this, reportKind, m_singleAnalyteMode, &cancelled);
}

QList<QAction*> AnalyzeExperimentWidget::exportActionsAt(int place) const
{
    QList<QAction*> actions;
    const QList<ExperimentExports::Entry>& exports = ExperimentExports::entries();
    for (int i = 0; i < exports.size(); ++i) {
        // places is a set of flags, so one entry can appear in several spots: an entry marked for
        // the tool bar and the export menu passes the test for either. It must also be offered for
        // this type of experiment.
        if ((exports.at(i).places & place) && exports.at(i).isOfferedFor(m_experimentType))
            actions << m_ui->exportActions.at(i);
    }
    return actions;
}

void AnalyzeExperimentWidget::runExport(const ExperimentExports::Entry& entry)
{
    ExperimentExports::Request request;
    // The mode is copied as it stands at the click, while the header is handed over as a function,
    // so that a table is built only if the export asks for it.
    request.singleAnalyte = m_singleAnalyteMode;
    request.header = [this] { return headerOnShow(); };
    request.chartView = m_ui->m_chartView;
    request.pageName = name();
    request.locale = locale();
    ExperimentExports(id(), m_test, this).run(entry, request);
}
