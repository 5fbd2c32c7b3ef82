/*
 * Lets a user pick a curve of one experiment in a tree and see its values in one of two tables,
 * for one analyte or for the fit of each. The tree selection is reduced to a curve index, which
 * goes to both table models at once, so either page can be brought to the front without a refresh.
 * Copying a fit and optimising change nothing directly: they build undo commands and hand them to
 * the test. Rows added to or removed from the tree model, or a reset of it, switch between the
 * editor and the start page and put a selection back.
 */
#include "QStandardCurveTableWidget.h"

#include "CAnalytes.h"
#include "CCurveFit.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CheckBoxDelegate.h"
#include "ColorPickerDelegate.h"
#include "Commands.h"
#include "CurveFitPickerDelegate.h"
#include "DecimalNumberDelegate.h"
#include "DisplayFormatProxyModel.h"
#include "MultiAnalyteCurveDataModel.h"
#include "OptimizeOptionsDialog.h"
#include "QStandardCurveTreeModel.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "SingleAnalyteCurveDataModel.h"
#include "ui_QStandardCurveTableWidget.h"

#include <QHeaderView>
#include <QUndoCommand>

// The base class is built from test->experiments() before test is moved into m_test. The parameter
// is null after that move, so the body has to use m_test.
QStandardCurveTableWidget::QStandardCurveTableWidget(
    int experimentId, QSharedPointer<CTest> test, QStandardCurveTreeModel* treeModel, QWidget* parent)
    : GenericTestDataWidget(experimentId, test->experiments(), parent)
    , m_ui(std::make_unique<Ui::QStandardCurveTableWidget>())
    , m_treeModel(treeModel)
    , m_test(std::move(test))
{
    // Has to run before any other use of m_ui. It also connects the on_..._clicked and
    // on_..._triggered slots by object name, which is why no connect call for them appears here:
    // renaming a button or action in the form silently cuts its slot off.
    m_ui->setupUi(this);
    m_ui->m_singleOptimizeButton->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-fantasy-48.png")));
    m_ui->m_singleSetAllAnalytesButton->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/copy.png")));
    m_ui->m_singleSetAllCurvesButton->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/copy.png")));
    m_ui->m_multiOptimizeButton->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-fantasy-48.png")));
    m_ui->actionSet_for_All_Analytes->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/copy.png")));
    m_ui->actionSet_for_All_Curves->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/copy.png")));
    m_ui->m_startHere->setExperimentId(experimentId);
    m_ui->m_startHere->setTest(m_test);
    m_ui->m_startHereText->viewport()->setCursor(Qt::ArrowCursor);

    QTreeView* tree = m_ui->treeView;
    tree->setModel(m_treeModel);
    // A view doesn't take ownership of its delegates, so the tree is made their parent.
    auto* colours = new ColorPickerDelegate(tree);
    colours->setColors(CExperimentData::defaultPalette);
    tree->setItemDelegateForColumn(QStandardCurveTreeModel::ColorColumn, colours);
    tree->setItemDelegateForColumn(QStandardCurveTreeModel::VisibleColumn, new CheckBoxDelegate(tree));
    tree->header()->setSectionResizeMode(QStandardCurveTreeModel::NameColumn, QHeaderView::Interactive);
    tree->header()->setSectionResizeMode(QStandardCurveTreeModel::ColorColumn, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(QStandardCurveTreeModel::VisibleColumn, QHeaderView::Stretch);
    tree->expandAll();
    tree->resizeColumnToContents(QStandardCurveTreeModel::NameColumn);
    connect(m_treeModel, &QAbstractItemModel::rowsInserted, tree,
        [tree] { tree->resizeColumnToContents(QStandardCurveTreeModel::NameColumn); });

    m_singleModel = new SingleAnalyteCurveDataModel(experimentId, m_test, this);
    m_multiModel = new MultiAnalyteCurveDataModel(experimentId, m_test, this);
    // The single-analyte table sees its model through this proxy, while the multi-analyte table
    // uses its model directly. Indexes taken from the first view therefore belong to the proxy and
    // not to m_singleModel.
    auto* proxy = new DisplayFormatProxyModel(m_test, this);
    proxy->setSourceModel(m_singleModel);
    m_ui->m_singleAnalyteTable->setModel(proxy);
    m_ui->m_multiAnalyteTable->setModel(m_multiModel);

    // A test without analytes shows no properties until one is chosen.
    const QList<int> analyteIds = m_test->analytes()->ids();
    m_analyteId = analyteIds.isEmpty() ? -1 : analyteIds.first();
    m_singleModel->setAnalyteId(m_analyteId);

    m_numberDelegate = new DecimalNumberDelegate(true, this);
    m_ui->m_singleAnalyteTable->setItemDelegateForColumn(1, m_numberDelegate);
    auto* singleFit = new CurveFitPickerDelegate(this);
    auto* multiFit = new CurveFitPickerDelegate(this);
    // Both editors share the same two actions, so one handler and one enabled state serve both
    // tables.
    for (CurveFitPickerDelegate* delegate : { singleFit, multiFit }) {
        delegate->addAction(m_ui->actionSet_for_All_Analytes);
        delegate->addAction(m_ui->actionSet_for_All_Curves);
    }
    // In the single-analyte table the fit is one row of column 1. A row delegate takes precedence
    // over a column delegate, so this cell gets the fit picker although the column has the number
    // delegate.
    m_ui->m_singleAnalyteTable->setItemDelegateForRow(SingleAnalyteCurveDataModel::FitRow, singleFit);
    m_ui->m_multiAnalyteTable->setItemDelegateForColumn(1, multiFit);

    // The selection model exists only once setModel has run, and another setModel call would
    // replace it and lose this connection.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &QStandardCurveTableWidget::onCurveSelectionChanged);
    connect(
        m_treeModel, &QAbstractItemModel::rowsRemoved, this, &QStandardCurveTableWidget::toggleHelpScreen);
    connect(
        m_treeModel, &QAbstractItemModel::rowsInserted, this, &QStandardCurveTableWidget::toggleHelpScreen);
    connect(m_treeModel, &QAbstractItemModel::modelReset, this, &QStandardCurveTableWidget::toggleHelpScreen);
    m_ui->m_singleAnalyteTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_treeModel, &QStandardCurveTreeModel::curvesChanged, this,
        &QStandardCurveTableWidget::updateCurveDataLabel);

    m_optimizeDialog = new OptimizeOptionsDialog(this);
    connect(m_optimizeDialog, &QDialog::accepted, this, &QStandardCurveTableWidget::onOptimizeDialogAccepted);

    // The connections above report later changes only, so the page and the selected curve are set
    // once by hand.
    toggleHelpScreen();

    // No policy counts as no permission. The check is made once, when the widget is built.
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    if (!policy || !policy->hasPermission(SecurityPolicy::EditLayout)) {
        for (QAction* action : { m_ui->actionSet_for_All_Analytes, m_ui->actionSet_for_All_Curves })
            action->setEnabled(false);
        for (QWidget* button : { static_cast<QWidget*>(m_ui->m_singleOptimizeButton),
                 static_cast<QWidget*>(m_ui->m_singleSetAllAnalytesButton),
                 static_cast<QWidget*>(m_ui->m_singleSetAllCurvesButton),
                 static_cast<QWidget*>(m_ui->m_multiOptimizeButton) })
            button->setEnabled(false);
    }
}

QStandardCurveTableWidget::~QStandardCurveTableWidget() = default;

// Appends a curve: the insert position is the current number of top-level rows.
void QStandardCurveTableWidget::addRow()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->m_curveEditor);
    m_treeModel->insertRows(m_treeModel->rowCount(), 1);
}

void QStandardCurveTableWidget::nameChanged(int index)
{
    GenericTestDataWidget::nameChanged(index);
}

void QStandardCurveTableWidget::setAnalyteId(int analyteId)
{
    m_analyteId = analyteId;
    m_singleModel->setAnalyteId(analyteId);
}

// Relies on names() and idAt() using the same order, since the position found in one is used in
// the other. An unknown name gives -1, the value that also stands for a test without analytes.
void QStandardCurveTableWidget::lookUpAnalyte(const QString& name)
{
    const CAnalytes* analytes = m_test->analytes();
    const int position = int(analytes->names().indexOf(name));
    setAnalyteId(position < 0 ? -1 : analytes->idAt(position));
}

void QStandardCurveTableWidget::setAnalyteName(QString analyteName)
{
    lookUpAnalyte(analyteName);
}

void QStandardCurveTableWidget::switchToSingleAnalyteMode()
{
    m_ui->m_curveTableStackedWidget->setCurrentWidget(m_ui->m_singleAnalytePage);
    m_singleAnalyteMode = true;
}

void QStandardCurveTableWidget::switchToMultiAnalyteMode()
{
    m_ui->m_curveTableStackedWidget->setCurrentWidget(m_ui->m_multiAnalytePage);
    m_singleAnalyteMode = false;
}

void QStandardCurveTableWidget::applyFilterValue(const QString& value)
{
    lookUpAnalyte(value);
}

void QStandardCurveTableWidget::selectFirstCurve()
{
    const QModelIndex first = m_treeModel->index(0, 0);
    if (first.isValid())
        m_ui->treeView->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
}

// Turns the selection into a curve index. A selected sample group counts as its curve: row 2 below
// curve 1 gives index 1, not 2.
void QStandardCurveTableWidget::onCurveSelectionChanged()
{
    const QModelIndexList selected = m_ui->treeView->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        // Set before selectFirstCurve because that call changes the selection and so enters this
        // slot again. In an empty tree nothing is selected, and both models are given index 0.
        m_selectedCurveIndex = 0;
        selectFirstCurve();
    } else {
        const QModelIndex first = selected.first();
        m_selectedCurveIndex = first.parent().isValid() ? first.parent().row() : first.row();
    }
    m_singleModel->setCurveIndex(m_selectedCurveIndex);
    m_multiModel->setCurveIndex(m_selectedCurveIndex);
}

// Runs after the tree gains or loses rows. The last call is needed even when the selection
// survives: if curve 1 is selected and curve 0 is removed, the same curve is now row 0, yet no
// selectionChanged is sent for the move.
void QStandardCurveTableWidget::toggleHelpScreen()
{
    m_ui->stackedWidget->setCurrentWidget(
        m_treeModel->rowCount() > 0 ? m_ui->m_curveEditor : static_cast<QWidget*>(m_ui->m_startHere));
    if (!m_ui->treeView->selectionModel()->hasSelection())
        selectFirstCurve();
    onCurveSelectionChanged();
}

void QStandardCurveTableWidget::updateCurveDataLabel() { }

// Reads the fit back from the text shown in the table in use and converts it to an option. The
// output is written only on success, so on false the caller's value is unchanged.
bool QStandardCurveTableWidget::chosenFit(int* fit) const
{
    QString text;
    if (m_singleAnalyteMode) {
        text = m_singleModel->index(SingleAnalyteCurveDataModel::FitRow, 1).data(Qt::DisplayRole).toString();
    } else {
        // The fit cell of the row whose editor was used, whichever column is current.
        const QModelIndex current = m_ui->m_multiAnalyteTable->currentIndex();
        // With the current cell in row 2, column 3, this reads row 2, column 1. No current cell
        // gives an empty text.
        text = current.isValid() ? current.siblingAtColumn(1).data(Qt::DisplayRole).toString() : QString();
    }
    CCurveFit::FitOption option = CCurveFit::FourPL;
    if (!CCurveFit::fitOptionNamed(text, &option)) {
        qWarning().noquote() << QStringLiteral("No fit to copy: ") + text;
        return false;
    }
    *fit = option;
    return true;
}

// Callers must have checked that the experiment exists and that curveIndex is in range. If the
// curve has entries for analytes 1 and 7 and the test has analytes 1 and 2, the result holds 1, 2
// and 7, all set to fit.
QMap<int, int> QStandardCurveTableWidget::fitMapForAll(int curveIndex, int fit) const
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    CCurveFitMap fitMap = experiment->curves().at(curveIndex).fitMap();
    for (auto it = fitMap.begin(); it != fitMap.end(); ++it)
        it.value() = fit;
    const QList<int> analyteIds = m_test->analytes()->ids();
    for (int analyteId : analyteIds)
        fitMap.insert(analyteId, fit);
    return fitMap;
}

void QStandardCurveTableWidget::on_actionSet_for_All_Analytes_triggered()
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    int fit = CCurveFit::FourPL;
    // chosenFit comes last because it logs a warning on failure, which would be noise when there
    // is no curve to change.
    if (!m_ui->treeView->selectionModel()->hasSelection() || !experiment || m_selectedCurveIndex < 0
        || m_selectedCurveIndex >= experiment->curveCount() || !chosenFit(&fit))
        return;
    const QString standardName = experiment->curves().at(m_selectedCurveIndex).standardName();
    // Name and colour are passed on as they are, so the fit map is what differs in the
    // replacement.
    m_test->executeCommand(Commands::replaceStandardCurve(m_id, m_test->experiments(), m_selectedCurveIndex,
        standardName, fitMapForAll(m_selectedCurveIndex, fit), experiment->curveColor(m_selectedCurveIndex),
        m_test->plates()->groupNames().contains(standardName)));
}

void QStandardCurveTableWidget::on_actionSet_for_All_Curves_triggered()
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    int fit = CCurveFit::FourPL;
    if (!m_ui->treeView->selectionModel()->hasSelection() || !experiment || !chosenFit(&fit))
        return;
    // The replacements are made children of one composite command, so a single undo takes back the
    // change to all curves. Their return values can be ignored because the parent owns them.
    QUndoCommand* command = Commands::compositeEdit(QStringLiteral("Set Fit for All Curves"));
    const QStringList groupNames = m_test->plates()->groupNames();
    for (int i = 0; i < experiment->curveCount(); ++i) {
        const QString standardName = experiment->curves().at(i).standardName();
        Commands::replaceStandardCurve(m_id, m_test->experiments(), i, standardName, fitMapForAll(i, fit),
            experiment->curveColor(i), groupNames.contains(standardName), command);
    }
    m_test->executeCommand(command);
}

// Goes through the action instead of calling the slot, so the button and the editor's action take
// the same path.
void QStandardCurveTableWidget::on_m_singleSetAllAnalytesButton_clicked()
{
    m_ui->actionSet_for_All_Analytes->trigger();
}

void QStandardCurveTableWidget::on_m_singleSetAllCurvesButton_clicked()
{
    m_ui->actionSet_for_All_Curves->trigger();
}

void QStandardCurveTableWidget::openOptimizeDialog()
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    if (!experiment || m_selectedCurveIndex < 0 || m_selectedCurveIndex >= experiment->curveCount())
        return;
    const QString standardName = experiment->curves().at(m_selectedCurveIndex).standardName();
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    const bool mayExclude = policy && policy->hasPermission(SecurityPolicy::ExcludeData);
    // Removing outliers needs a plate that holds the standard's group as well as the ExcludeData
    // permission. Both are looked up at each opening, as the selected curve may differ from last
    // time.
    m_optimizeDialog->setOutlierRemovalEnabled(
        m_test->plates()->plateIdOfGroup(standardName) >= 0 && mayExclude);
    m_optimizeDialog->show();
}

void QStandardCurveTableWidget::on_m_singleOptimizeButton_clicked()
{
    openOptimizeDialog();
}

void QStandardCurveTableWidget::on_m_multiOptimizeButton_clicked()
{
    openOptimizeDialog();
}

// The dialog was opened with show(), which returns at once, so experiment and curve index are
// checked again here. The curve used is the one selected now.
void QStandardCurveTableWidget::onOptimizeDialogAccepted()
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_id);
    if (!experiment || m_selectedCurveIndex < 0 || m_selectedCurveIndex >= experiment->curveCount())
        return;
    const ExperimentCurve curve = experiment->curves().at(m_selectedCurveIndex);
    const bool fit = m_optimizeDialog->optimizeFit();
    const bool outliers = m_optimizeDialog->removeOutliers();
    // Stays null when neither option was ticked, and then nothing is executed. With both ticked,
    // one combined command is used instead of two separate ones.
    QUndoCommand* command = nullptr;
    if (fit && outliers)
        command = Commands::autoFitCurve(m_id, m_test, curve.standardName(), curve.fitMap(), -1);
    else if (fit)
        command = Commands::optimizeCurveFit(m_id, m_test, curve.standardName(), curve.fitMap(), -1);
    else if (outliers)
        command = Commands::optimizeOutliers(m_id, m_test, curve.standardName(), curve.fitMap(), -1);
    if (command)
        m_test->executeCommand(command);
}
