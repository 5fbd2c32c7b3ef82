/*
 * Opens plate editors and experiment results as pages of one stack, each found again by a key
 * stored as its object name. A request first looks for that key and shows the page it finds;
 * otherwise it resolves the name to an id, builds the page with its tool box, adds it and makes it
 * current. Both paths end with the wanted page current, and the closing step of a request,
 * selecting a group or a curve, relies on that. A page that reports its data as no longer valid is
 * taken out of the stack and deleted later, so the next request for it builds a new one.
 */
#include "PlateExperimentStackedWidget.h"

#include "AnalyteFilterProxyModel.h"
#include "AnalyzeExperimentWidget.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "DisplayFormatProxyModel.h"
#include "MultiAnalyteCurvePotencyModel.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "PlateEditorWidget.h"
#include "QEditMetadataWidget.h"
#include "QGroupOptionsWidget.h"
#include "QShowHideColumnWidget.h"
#include "QStandardCurveTableWidget.h"
#include "QStandardCurveTreeModel.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"
#include "SingleAnalyteCurvePotencyModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QIcon>
#include <QToolBox>
#include <QTreeView>

namespace {

// A results table's chain: the analyte filter over the display format over the data model. The
// filter proxy owns the chain.
template <typename Model, typename... Arguments>
Model* joinChain(AnalyteFilterProxyModel* filter, const QSharedPointer<CTest>& test, Arguments&&... arguments)
{
    auto* format = new DisplayFormatProxyModel(test, filter);
    // The format proxy is passed as the model's last argument, after the caller's own, so every
    // model used here must accept it in that position.
    auto* model = new Model(std::forward<Arguments>(arguments)..., format);
    format->setSourceModel(model);
    filter->setSourceModel(format);
    return model;
}

// Results rows ordered by well id, then group, fit, standard and location, as stable sorts by
// location, standard, fit, group and well id in turn order them.
void sortResults(AnalyteFilterProxyModel* filter)
{
    // The columns run from least to most significant: the last sort, by column 3, decides the
    // order, and column 2 only separates rows equal in the other four.
    filter->sortInTurn({ 2, 8, 9, 1, 3 }, Qt::AscendingOrder);
}

} // namespace

PlateExperimentStackedWidget::PlateExperimentStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
{
}

PlateExperimentStackedWidget::~PlateExperimentStackedWidget() = default;

void PlateExperimentStackedWidget::setTest(QSharedPointer<CTest> test)
{
    // Only the pointer changes here: pages already in the stack keep the test they were built
    // with.
    m_test = std::move(test);
}

QString PlateExperimentStackedWidget::experimentPageKey(const QString& experimentName)
{
    // An experiment named "Assay 1" gets the key "Results View: Assay 1".
    return QStringLiteral("Results View: ") + experimentName;
}

bool PlateExperimentStackedWidget::isLayoutEditable() const
{
    // Reads the test unchecked, so callers must have made sure that one is set. Without a policy
    // the answer is false.
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    return policy && policy->hasPermission(SecurityPolicy::EditLayout);
}

bool PlateExperimentStackedWidget::showPageIfExists(const QString& key)
{
    for (int i = 0; i < count(); ++i) {
        // The match is exact and case-sensitive, over pages of both kinds, so plate and experiment
        // keys must stay distinct.
        if (widget(i)->objectName() == key) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void PlateExperimentStackedWidget::showEditPlateWindow(const QString& plateName)
{
    showEditPlateWindow(plateName, CWellLocation::WholePlate, QString());
}

void PlateExperimentStackedWidget::showEditPlateWindow(
    const QString& plateName, CWellLocation::LocationType locationType)
{
    showEditPlateWindow(plateName, locationType, QString());
}

void PlateExperimentStackedWidget::showEditPlateWindow(
    const QString& plateName, CWellLocation::LocationType locationType, const QString& groupName)
{
    if (!m_test)
        return;
    // The location type is part of what the key is made from, not the plate name alone.
    const QString key = PlateEditorWidget::editorKey(plateName, locationType);
    if (!showPageIfExists(key)) {
        CPlates* plates = m_test->plates();
        const int index = plates->indexOfName(plateName);
        // An unknown plate name leaves the stack as it was.
        if (index < 0)
            return;
        const int plateId = plates->idAt(index);
        auto* editor = new PlateEditorWidget(plateId, m_test, nullptr, locationType);
        auto* options = new QGroupOptionsWidget(editor);
        options->setPlateEditor(editor);
        editor->toolBoxWidget()->addItem(options,
            ResourceIcons::icon(QStringLiteral(":/resources/Settings-48.png")), tr("Editor Options"));
        editor->toolBoxWidget()->addItem(new QEditMetadataWidget(plateId, plates, isLayoutEditable()),
            ResourceIcons::icon(QStringLiteral(":/resources/Edit Property-48.png")), tr("Plate Details"));
        // Without this name the next request would not find the editor and would add a second one.
        editor->setObjectName(key);
        addWidget(editor);
        // A stack makes only its first page current by itself; any later one has to be chosen.
        setCurrentWidget(editor);
        connect(editor, &GenericTestDataWidget::dataNoLongerValid, this,
            &PlateExperimentStackedWidget::removeInvalidWidget);
    }
    // Without a group the editor keeps whatever selection it has.
    if (groupName.isEmpty())
        return;
    if (auto* editor = qobject_cast<PlateEditorWidget*>(currentWidget()))
        editor->selectWellsWithGroup(groupName);
}

void PlateExperimentStackedWidget::showExperimentResults(
    const QString& experimentName, const QString& standardName, const QString& groupName)
{
    if (!m_test)
        return;
    CExperiments* experiments = m_test->experiments();
    const int index = experiments->indexOfName(experimentName);
    if (index < 0)
        return;
    const QString key = experimentPageKey(experimentName);
    if (!showPageIfExists(key)) {
        const int experimentId = experiments->idAt(index);
        const bool potency = experiments->at(index)->type() == CExperimentData::RelativePotency;
        auto* curveModel = new QStandardCurveTreeModel(experimentId, m_test);
        // The results tables are built when their mode is first shown.
        auto* single = new AnalyteFilterProxyModel();
        auto* multi = new AnalyteFilterProxyModel();
        AnalyzeExperimentWidget::ResultsChainBuilder buildSingle;
        AnalyzeExperimentWidget::ResultsChainBuilder buildMulti;
        // The builders run after this function has returned, so they capture the shared pointer
        // and the id by value, which also keeps the test alive as long as they are held.
        const QSharedPointer<CTest> test = m_test;
        if (potency) {
            buildSingle = [test, experimentId](AnalyteFilterProxyModel* filter) {
                joinChain<SingleAnalyteCurvePotencyModel>(filter, test, experimentId, test)
                    ->setReferenceCurve(0);
            };
            buildMulti = [test, experimentId](AnalyteFilterProxyModel* filter) {
                joinChain<MultiAnalyteCurvePotencyModel>(filter, test, experimentId, test, QStringList())
                    ->setReferenceCurve(0);
            };
        } else {
            buildSingle = [test, experimentId](AnalyteFilterProxyModel* filter) {
                joinChain<SingleAnalyteExperimentResultsModel>(filter, test, experimentId, test);
                // Sorted only once the chain is joined, when the filter has rows and columns to
                // sort. Relative potency tables get no such sort.
                sortResults(filter);
            };
            buildMulti = [test, experimentId](AnalyteFilterProxyModel* filter) {
                joinChain<MultiAnalyteExperimentResultsModel>(filter, test, experimentId, test);
                sortResults(filter);
            };
        }
        // The key names the kind of experiment, not the experiment, so all experiments of a kind
        // give the column chooser the same one.
        const QString layoutKey
            = potency ? QStringLiteral("RelativePotency") : QStringLiteral("Quantitative");

        // Made inside the stack: moving a finished page in would restyle every one of its widgets.
        auto* page = new AnalyzeExperimentWidget(experimentId, m_test, curveModel, single, multi, this);
        // Handed over before the page becomes current, so that the builders are in place when a
        // table is first shown.
        page->setResultsChainBuilders(std::move(buildSingle), std::move(buildMulti));
        // The curve editor is made in the page: it measures its names as it is made, in the page's
        // style. The column chooser, made without a parent, takes the style once, in its scroll area.
        QToolBox* tools = page->toolBoxWidget();
        tools->addItem(new QStandardCurveTableWidget(experimentId, m_test, curveModel, page),
            ResourceIcons::icon(QStringLiteral(":/resources/std-curve-plot.png")), tr("Curve Editor"));
        auto* columns = new QShowHideColumnWidget(layoutKey, m_test);
        columns->setLayoutButtonsVisible(true);
        columns->setSingleAnalyteView(page->singleAnalyteView());
        columns->setMultiAnalyteView(page->multiAnalyteView());
        tools->addItem(columns, ResourceIcons::icon(QStringLiteral(":/resources/Edit Column-48.png")),
            tr("Table Columns"));
        tools->addItem(new QEditMetadataWidget(experimentId, experiments, isLayoutEditable()),
            ResourceIcons::icon(QStringLiteral(":/resources/Edit Property-48.png")),
            tr("Experiment Details"));
        page->setObjectName(key);
        // Being a child of the stack does not make the page one of its entries; this call does.
        addWidget(page);
        setCurrentWidget(page);
        connect(page, &GenericTestDataWidget::dataNoLongerValid, this,
            &PlateExperimentStackedWidget::removeInvalidWidget);
    }
    if (auto* page = qobject_cast<AnalyzeExperimentWidget*>(currentWidget()))
        page->setCurveAndSampleGroup(standardName, groupName);
}

void PlateExperimentStackedWidget::removeInvalidWidget()
{
    // Works only as a slot: called directly there is no sender, and nothing happens.
    auto* page = qobject_cast<QWidget*>(sender());
    if (!page || indexOf(page) < 0)
        return;
    // Takes the page out of the stack without deleting it; from here on its key is no longer
    // found.
    removeWidget(page);
    page->disconnect();
    // The page is still emitting the signal that led here, so it is deleted only when control is
    // back in the event loop.
    page->deleteLater();
}
