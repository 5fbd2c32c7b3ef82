/*
 * Presents a test's raw signals in two tables, one per mode; filters, exclusion and exports act on
 * the table of the current mode. Each table ends a chain of data model, display format proxy,
 * filter proxy and view. buildTables makes both chains together on first use, so methods that work
 * on a proxy, model or header call it first, directly or through viewOnShow. The mode has no field
 * of its own: it is the current page of the stacked widget. Exports ask for options, then for a
 * target, and then take column titles and sort order from the header of the current view.
 */
#include "RawDataWidget.h"
#include "ui_RawDataWidget.h"

#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTestCsvReportWriter.h"
#include "CUserConfigurationFile.h"
#include "CheckBoxDelegate.h"
#include "ColumnSetting.h"
#include "DecimalNumberDelegate.h"
#include "DisplayFormatProxyModel.h"
#include "MultiAnalyteRawDataExcelReportWriter.h"
#include "MultiAnalyteRawDataModel.h"
#include "QSplitterController.h"
#include "RawDataCsvReportWriter.h"
#include "ReportColumnLayout.h"
#include "ReportFileExport.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "SingleAnalyteRawDataExcelWriter.h"
#include "SingleAnalyteRawDataTableModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

#include <memory>

RawDataWidget::RawDataWidget(QSharedPointer<CTest> test, QWidget* parent)
    : ToolbarListenerWidget(parent)
    , m_ui(std::make_unique<Ui::RawDataWidget>())
    , m_test(std::move(test))
{
    // setupUi also connects slots named after form objects, which is how the
    // on_action..._triggered slots come to run. Renaming an action or its slot breaks that link
    // without a compile error.
    m_ui->setupUi(this);
    m_ui->actionExclude_Flagged->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-flag-2-48-x.png")));
    m_ui->actionExport_to_CSV->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/CSV-48.png")));
    m_ui->actionExport_to_TXT->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/TXT-48.png")));
    m_ui->actionExport_to_Excel->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-microsoft-excel-48.png")));
    m_ui->actionHide_Right_Panel->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-right-navigation-toolbar-48.png")));

    // QSplitter treats the sizes as weights when they do not add up to its width: 800 and 260 in a
    // splitter 2120 wide give roughly 1600 and 520, as far as minimum sizes allow.
    m_ui->m_leftRightSplitter->setSizes({ 800, m_rightPanelWidth });
    m_splitterController = new QSplitterController(this);
    m_splitterController->setHorizontalSplitter(m_ui->m_leftRightSplitter);
    // Alt+2 works while the page is on show, also before the window lists the action.
    addAction(m_ui->actionHide_Right_Panel);
}

// The tables and their models are made when the page is first shown or first needed.
void RawDataWidget::buildTables()
{
    // The pointer doubles as the mark that the tables exist. Callers may run this as often as they
    // like: later calls return here, so filters and header state are kept.
    if (m_singleModel)
        return;

    m_singleModel = new SingleAnalyteRawDataTableModel(m_test, this);
    m_multiModel = new MultiAnalyteRawDataModel(m_test, this);
    auto* singleFormat = new DisplayFormatProxyModel(m_test, this);
    singleFormat->setSourceModel(m_singleModel);
    auto* multiFormat = new DisplayFormatProxyModel(m_test, this);
    multiFormat->setSourceModel(m_multiModel);

    // The Flag cell of a single-analyte row carries its analyte; the first analyte cell of a
    // multi-analyte row its raw signal name.
    m_singleProxy = new AnalyteFilterProxyModel(this);
    m_singleProxy->setSourceModel(singleFormat);
    m_singleProxy->setAnalyteColumn(0);
    m_multiProxy = new AnalyteFilterProxyModel(this);
    m_multiProxy->setSourceModel(multiFormat);
    m_multiProxy->setStatisticColumn(m_multiModel->statisticColumn());
    // The headers get their sections from the models, so the models must be set before the
    // per-section settings and the layout restore below.
    m_ui->m_singleAnalyteView->setModel(m_singleProxy);
    m_ui->m_multiAnalyteView->setModel(m_multiProxy);

    // Views do not own their delegates, so each delegate is given its view as parent.
    m_ui->m_singleAnalyteView->setItemDelegate(new DecimalNumberDelegate(m_ui->m_singleAnalyteView));
    m_ui->m_multiAnalyteView->setItemDelegate(new DecimalNumberDelegate(m_ui->m_multiAnalyteView));
    // A negative excludeColumn gets no check box delegate. The number is a column of the data
    // model but is used as a column of the view, so the proxies between them must keep the column
    // numbering.
    if (m_singleModel->excludeColumn() >= 0)
        m_ui->m_singleAnalyteView->setItemDelegateForColumn(
            m_singleModel->excludeColumn(), new CheckBoxDelegate(m_ui->m_singleAnalyteView));
    m_ui->m_multiAnalyteView->setItemDelegateForColumn(
        m_multiModel->excludeColumn(), new CheckBoxDelegate(m_ui->m_multiAnalyteView));

    for (QTableView* view : { m_ui->m_singleAnalyteView, m_ui->m_multiAnalyteView }) {
        QHeaderView* header = view->horizontalHeader();
        // Column 3 is also the default sort column that both export paths give to
        // ReportColumnLayout, so change them together. It is set before restoreColumnLayout, which
        // lets a saved sort column replace it in the single-analyte view.
        header->setSortIndicator(3, Qt::AscendingOrder);
        header->setSectionsMovable(true);
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }

    restoreColumnLayout();
}

void RawDataWidget::showEvent(QShowEvent* event)
{
    buildTables();
    ToolbarListenerWidget::showEvent(event);
}

// Defined here, where the Ui type is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
RawDataWidget::~RawDataWidget() = default;

// Tests with the same data type share one saved layout; a data type "Abc" gives the key
// "RawDataAbc".
QString RawDataWidget::layoutKey(const QSharedPointer<CTest>& test)
{
    return QStringLiteral("RawData") + test->dataType();
}

// Applies the saved layout to the single-analyte view only. Entries are found by column title, so
// a column whose title has no entry gets no settings of its own. Without a user configuration or
// saved entries the defaults from buildTables stand.
void RawDataWidget::restoreColumnLayout()
{
    const QSharedPointer<CUserConfigurationFile> user = m_test->userConfiguration();
    if (!user)
        return;
    const ColumnSettingMap saved = user->headerState(layoutKey(m_test));
    if (saved.isEmpty())
        return;
    QTableView* view = m_ui->m_singleAnalyteView;
    QHeaderView* header = view->horizontalHeader();
    const int columns = view->model()->columnCount();
    // The loop counts logical columns, but moveSection takes visual positions.
    // header->visualIndex(i) converts at each step, since earlier passes may have shifted the
    // column. With 8 columns a saved position 7 is applied and 8 is not, though the hidden state
    // and sort order of that entry still are.
    for (int i = 0; i < columns; ++i) {
        const QString title = view->model()->headerData(i, Qt::Horizontal).toString();
        const auto entry = saved.constFind(title);
        if (entry == saved.cend())
            continue;
        // A position from the settings file is used only where the header has it.
        if (entry->visualIndex() >= 0 && entry->visualIndex() < columns)
            header->moveSection(header->visualIndex(i), entry->visualIndex());
        header->setSectionHidden(i, entry->isHidden());
        if (entry->isSortSection())
            header->setSortIndicator(i, entry->sortOrder());
    }
}

QTableView* RawDataWidget::singleAnalyteView() const
{
    return m_ui->m_singleAnalyteView;
}

QTableView* RawDataWidget::multiAnalyteView() const
{
    return m_ui->m_multiAnalyteView;
}

QToolBox* RawDataWidget::toolBox() const
{
    return m_ui->toolBox;
}

bool RawDataWidget::isSingleAnalyteMode() const
{
    return m_ui->m_stackedWidget->currentWidget() == m_ui->m_singleAnalytePage;
}

// Builds the tables first, so that an export started before the page was ever shown still finds a
// header with columns.
QTableView* RawDataWidget::viewOnShow()
{
    buildTables();
    return isSingleAnalyteMode() ? m_ui->m_singleAnalyteView : m_ui->m_multiAnalyteView;
}

QAction* RawDataWidget::excludeFlaggedAction() const
{
    return m_ui->actionExclude_Flagged;
}

QAction* RawDataWidget::exportToCsvAction() const
{
    return m_ui->actionExport_to_CSV;
}

QAction* RawDataWidget::exportToTxtAction() const
{
    return m_ui->actionExport_to_TXT;
}

QAction* RawDataWidget::exportToExcelAction() const
{
    return m_ui->actionExport_to_Excel;
}

QAction* RawDataWidget::toggleRightPanelAction() const
{
    return m_ui->actionHide_Right_Panel;
}

void RawDataWidget::switchToSingleAnalyteMode()
{
    buildTables();
    m_ui->m_stackedWidget->setCurrentWidget(m_ui->m_singleAnalytePage);
    // The tool box pages follow the mode too; a page that is not a ToolbarListener is passed over.
    for (int i = 0; i < m_ui->toolBox->count(); ++i) {
        if (auto* listener = qobject_cast<ToolbarListener*>(m_ui->toolBox->widget(i)))
            listener->switchToSingleAnalyteMode();
    }
}

void RawDataWidget::switchToMultiAnalyteMode()
{
    // Without a plate or an analyte the request is dropped before anything changes: the present
    // page stays and the tool box pages are not told, so they do not get ahead of the table.
    if (m_test->plates()->ids().isEmpty() || m_test->analytes()->ids().isEmpty())
        return;
    buildTables();
    m_ui->m_stackedWidget->setCurrentWidget(m_ui->m_multiAnalytePage);
    for (int i = 0; i < m_ui->toolBox->count(); ++i) {
        if (auto* listener = qobject_cast<ToolbarListener*>(m_ui->toolBox->widget(i)))
            listener->switchToMultiAnalyteMode();
    }
}

QStringList RawDataWidget::filterValues()
{
    return m_test->rawSignalNames();
}

// Only the proxy of the current mode takes the value. The other keeps its earlier filter, so a
// change of mode does not by itself carry the filter over.
void RawDataWidget::applyFilterValue(const QString& value)
{
    buildTables();
    if (isSingleAnalyteMode())
        m_singleProxy->setAnalyteRowFilter(value);
    else
        m_multiProxy->setStatisticRowFilter(value);
}

void RawDataWidget::populateToolBar(QToolBar* toolBar)
{
    toolBar->show();
    toolBar->addAction(m_ui->actionExclude_Flagged);
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionExport_to_TXT);
    toolBar->addAction(m_ui->actionExport_to_CSV);
    toolBar->addAction(m_ui->actionExport_to_Excel);
    toolBar->addSeparator();
    toolBar->addAction(m_ui->actionHide_Right_Panel);
}

void RawDataWidget::populateEditMenu(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_ui->actionExclude_Flagged);
}

void RawDataWidget::populateViewMenu(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_ui->actionHide_Right_Panel);
}

void RawDataWidget::populateExportMenu(QMenu* menu)
{
    // Enabled here so that the entries can be used even if the menu arrives disabled.
    menu->setEnabled(true);
    menu->addAction(m_ui->actionExport_to_TXT);
    menu->addAction(m_ui->actionExport_to_CSV);
    menu->addAction(m_ui->actionExport_to_Excel);
}

QString RawDataWidget::title()
{
    return QStringLiteral("Raw Data");
}

void RawDataWidget::on_actionExclude_Flagged_triggered()
{
    // A test without a policy counts as one without the permission. The check is made at the
    // moment of use, whatever state the action is in.
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    if (!policy || !policy->hasPermission(SecurityPolicy::ExcludeData))
        return;
    buildTables();
    // The filter in force goes along, so the model is told which analyte or signal name the table
    // is narrowed to.
    if (isSingleAnalyteMode())
        m_singleModel->removeFlagged(m_singleProxy->analyteRowFilter());
    else
        m_multiModel->removeAllFlagged(m_multiProxy->statisticRowFilter());
}

void RawDataWidget::on_actionHide_Right_Panel_triggered()
{
    m_splitterController->toggleRightPanelCollapsed();
}

// The caller must test cancelled before it uses the returned choices.
RawDataWidget::ReportChoices RawDataWidget::askReportOptions(const QString& reportKind, bool& cancelled)
{
    return ReportChoices::ask(m_test, this, reportKind, isSingleAnalyteMode(), &cancelled);
}

void RawDataWidget::on_actionExport_to_CSV_triggered()
{
    bool cancelled = false;
    const ReportChoices choices = askReportOptions(QStringLiteral("Text"), cancelled);
    if (cancelled)
        return;
    // The separator depends on this widget's locale, whereas the text export passes a fixed tab.
    saveTextFile(choices.asDisplayed, QStringLiteral(".csv"), tr("CSV (Comma delimited) (*.csv)"),
        CTestCsvReportWriter::csvSeparator(locale()));
}

void RawDataWidget::on_actionExport_to_TXT_triggered()
{
    bool cancelled = false;
    const ReportChoices choices = askReportOptions(QStringLiteral("Text"), cancelled);
    if (cancelled)
        return;
    saveTextFile(choices.asDisplayed, QStringLiteral(".txt"), tr("Text File (*.txt)"), QLatin1Char('\t'));
}

void RawDataWidget::saveTextFile(
    bool asDisplayed, const QString& suffix, const QString& filter, QChar separator)
{
    ReportFileExport file(m_test, this);
    // The suggested name is built from the suffix, so ".csv" gives "RawDataExport.csv". An empty
    // URL ends the export with nothing written.
    const QUrl target = file.askSaveUrl(QStringLiteral("RawDataExport") + suffix, filter, suffix);
    if (target.isEmpty())
        return;
    ReportColumnLayout layout;
    layout.setDefaultSortColumn(3);
    // Titles, sort column and sort order come from this one header and the same asDisplayed value,
    // so they describe the same table.
    layout.setHeaderView(viewOnShow()->horizontalHeader());
    // The lambda below holds the writer by reference. That works because writeDevice has returned
    // its result before finish is entered, while the writer is still in scope.
    RawDataCsvReportWriter writer(m_test, isSingleAnalyteMode(), separator);
    writer.setColumns(layout.columnTitles(asDisplayed));
    writer.setSortColumn(layout.sortColumnTitle(asDisplayed));
    writer.setSortOrder(layout.sortOrder(asDisplayed));
    // Only a file that was written is opened.
    file.finish(
        target, file.writeDevice(target, [&writer](QIODevice* device) { return writer.write(device); }));
}

void RawDataWidget::on_actionExport_to_Excel_triggered()
{
    bool cancelled = false;
    const ReportChoices choices = askReportOptions(QStringLiteral("Excel"), cancelled);
    if (cancelled)
        return;
    // Read once, so that the analyte check and the choice of writer agree. Multi-analyte mode does
    // not use choices.analytes, so an empty list does not stop it.
    const bool single = isSingleAnalyteMode();
    // A workbook needs a sheet, and each sheet of this one is an analyte.
    if (single && choices.analytes.isEmpty()) {
        QMessageBox::warning(
            this, tr("Export to Excel"), tr("Choose at least one analyte to export."), QMessageBox::Ok);
        return;
    }
    ReportFileExport file(m_test, this);
    const QString name = QStringLiteral("RawDataExport.xlsx");
    const QUrl target = file.askSaveUrl(name, tr("Excel Workbook Files (*.xlsx)"), QStringLiteral(".xlsx"));
    if (target.isEmpty())
        return;
    ReportColumnLayout layout;
    layout.setDefaultSortColumn(3);
    layout.setHeaderView(viewOnShow()->horizontalHeader());
    const QStringList columns = layout.columnTitles(choices.asDisplayed);
    const QString sortColumn = layout.sortColumnTitle(choices.asDisplayed);
    const Qt::SortOrder order = layout.sortOrder(choices.asDisplayed);
    std::unique_ptr<AbstractExcelReportWriter> writer;
    if (single) {
        // Held as its concrete type until the analytes are set; after that only write is needed,
        // through the base pointer.
        auto singleWriter = std::make_unique<SingleAnalyteRawDataExcelWriter>(m_test);
        singleWriter->setAnalytes(choices.analytes);
        writer = std::move(singleWriter);
    } else {
        writer = std::make_unique<MultiAnalyteRawDataExcelReportWriter>(m_test);
    }
    // This writer takes a file path and not a device, hence writeThroughFile. The lambda must
    // write to the path it is handed, not to target. The outcome goes on to finish, also when
    // writing failed.
    const bool written = file.writeThroughFile(target, name, [&](const QString& path) {
        return writer->write(QUrl::fromLocalFile(path), columns, sortColumn, order);
    });
    file.finish(target, written);
}
