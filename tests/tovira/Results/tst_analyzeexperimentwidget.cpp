// The experiment analysis page built as the page host builds it: message pages, modes and filters,
// a results row selecting its chart point, the outlier toggle on the plates of the points' own
// groups, the import of external standards, the toolbar contract, relative potency, and pictures.

#include "../common/FuzzyCompare.h"
#include "../common/PermissionPolicy.h"
#include "../common/PotencyFixture.h"
#include "../common/ResultsFixture.h"
#include "AnalyzeExperimentWidget.h"
#include "BinaryFileWriter.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "CustomDataRole.h"
#include "ExperimentExports.h"
#include "ImportStandardCurveDialog.h"
#include "MultiAnalyteCurvePotencyModel.h"
#include "MultiAnalyteCurveWidget.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"
#include "QStandardCurveSeries.h"
#include "QStandardCurveTreeModel.h"
#include "SampleGroupSeries.h"
#include "SingleAnalyteCurveDataModel.h"
#include "SingleAnalyteCurvePotencyModel.h"
#include "SingleAnalyteExperimentResultsModel.h"
#include "WellSeries.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QTreeView>
#include <QUndoStack>

#include <algorithm>
#include <iterator>

using namespace TestDocumentFixture;

namespace {

// Answers the open dialog with a file written by the binary writer.
class FilePolicy : public PermissionPolicy
{
public:
    // File contents by URL. A URL that has no entry reads as an empty byte array, so a test must
    // insert its bytes under the same URL it puts in answer.
    QHash<QUrl, QByteArray> files;
    QUrl answer;
    // Returns at once without opening a native file dialog, which would block the test. The
    // parent, caption, folder and filter passed in are ignored.
    QUrl getOpenFileUrl(QWidget*, const QString&, const QUrl&, const QString&) override { return answer; }
    QByteArray readFile(const QUrl& url) override { return files.value(url); }
};

// A page over one experiment with its curve model and both model chains, as the page host makes it.
struct PageFixture
{
    // The experiment must already exist in the document, since its type and name are read here
    // without a null check. The three models are made before the page because the page takes them
    // as arguments; only then is the page named, sized, shown and filtered.
    PageFixture(QSharedPointer<CTest> document, int experimentId)
        : test(std::move(document))
    {
        // The parameter was moved from in the initializer and is null by now, so the body reads
        // only test. The kind is looked up once: a test that wants a relative potency page must
        // set the experiment's type before it constructs the fixture.
        const bool potency
            = test->experiments()->byId(experimentId)->type() == CExperimentData::RelativePotency;
        curveModel = new QStandardCurveTreeModel(experimentId, test);
        single = potency ? potencyChain<SingleAnalyteCurvePotencyModel>(experimentId, test)
                         : resultsChain<SingleAnalyteExperimentResultsModel>(experimentId, test);
        multi = potency ? potencyChain<MultiAnalyteCurvePotencyModel>(experimentId, test)
                        : resultsChain<MultiAnalyteExperimentResultsModel>(experimentId, test);
        page = std::make_unique<AnalyzeExperimentWidget>(experimentId, test, curveModel, single, multi);
        // The name carries the prefix and the experiment's name, as renameFollowsTheObjectName
        // later expects the same prefix with the new name after a rename.
        page->setObjectName(
            QStringLiteral("Results View: ") + test->experiments()->byId(experimentId)->name());
        // Sized before it is shown, so that the chart already has a real extent when tests map
        // values to viewport points. Showing matters too: isVisible() of a child is false as long
        // as its window is hidden.
        page->resize(1400, 900);
        page->show();
        // Every test thus starts in single-analyte mode on IL-6. wellRow() searches the filtered
        // rows, so it finds IL-6 sets until a test applies another filter.
        page->applyFilterValue(il6Name());
    }

    // Looks the action up by object name. The tests use the result without a null check, so a
    // mistyped or renamed action crashes the test instead of failing a comparison.
    QAction* action(const char* name) const { return page->action(QString::fromLatin1(name)); }
    QWidget* chartPage() const
    {
        // The current page of the stack is what the user sees, so tests compare its object name.
        // In multi-analyte mode the current page is the analyte grid itself.
        return page->findChild<QStackedWidget*>("m_chartStackedWidget")->currentWidget();
    }
    QWidget* tablePage() const
    {
        return page->findChild<QStackedWidget*>("m_tableStackedWidget")->currentWidget();
    }
    QString tableMessage() const { return page->findChild<QLabel*>("m_tableMsgLabel")->text(); }
    QStandardCurveChartView* view() const { return page->chartView(); }
    QStandardCurveChart* chart() const { return page->chart(); }

    // The proxy index of the child row of the set whose first well is given, for the analyte filtered.
    QModelIndex wellRow(const QString& firstWell, int child) const
    {
        // Goes through the proxy's rows, not the source's, so the index returned can be handed to
        // the view directly and the search works under any sort order.
        for (int row = 0; row < single->rowCount(); ++row) {
            const QModelIndex summary = single->index(row, 0);
            const QString wells
                = single->index(row, SingleAnalyteExperimentResultsModel::LocationColumn).data().toString();
            // The location cell lists the wells of a set separated by spaces, and the first one
            // identifies the set: a cell "B2 B3" is found by "B2" but not by "B3".
            if (wells.split(' ').first() == firstWell)
                return single->index(child, 0, summary);
        }
        // No set starts with that well. The parent of this invalid index is invalid as well, so a
        // wrong well name shows up as an empty value in the comparison that follows.
        return {};
    }

    // The viewport point of a marker of the sample group's points on the chart.
    QList<QPoint> markersOf(const QString& groupName) const
    {
        QList<QPoint> points;
        // The standards are drawn as a sample group of their own under the curve's name, so
        // markersOf(standard96()) gives the standard points just as a sample's name gives the
        // sample's.
        for (const QStandardCurveChart::Curve& curve : chart()->curves()) {
            for (SampleGroupSeries* group : curve->sampleGroupSeries()) {
                if (group->name() != groupName)
                    continue;
                for (WellSeries* series : group->seriesList()) {
                    // The series hold concentration and response. Each value goes through three
                    // systems: to a position in the chart by the axes of its series, to the scene,
                    // and then to the viewport, where mouse positions and selection bands are
                    // measured. Points of equal value give equal viewport points, and they are
                    // kept as separate entries.
                    for (const QPointF& value : series->points()) {
                        points << view()->mapFromScene(
                            chart()->mapToScene(chart()->mapToPosition(value, series)));
                    }
                }
            }
        }
        return points;
    }

    // Drags a band around the points, which selects the markers inside it (adding to the selection
    // with Control).
    void dragAround(const QList<QPoint>& points, Qt::KeyboardModifiers modifiers = {})
    {
        // Starts as a null rectangle, and uniting a null rectangle with another gives the other,
        // so the first point sets the band. Points are widened to one pixel because a rectangle of
        // no size would add nothing to the union.
        QRect band;
        for (const QPoint& point : points)
            band |= QRect(point, QSize(1, 1));
        // Leaves three pixels around the outermost markers, so that none of them lies on the edge
        // of the band.
        band.adjust(-3, -3, 3, 3);
        QWidget* viewport = view()->viewport();
        // The band is drawn with real mouse events: a press at one corner, a move on the way, a
        // move to the far corner and the release there. The moves are needed because a press and a
        // release alone drag nothing.
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, band.topLeft());
        QTest::mouseMove(viewport, band.center());
        QTest::mouseMove(viewport, band.bottomRight());
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, band.bottomRight());
        // Qt keeps the modifiers of synthetic events as the application's state.
        QTest::mouseMove(viewport, QPoint(2, 2));
    }

    // Selects the markers at the points, each by a small band of its own, adding to the selection.
    void selectMarkers(const QList<QPoint>& points)
    {
        // Calls the curves directly, with no mouse events and so no band drawn by the view. Each
        // curve is offered every point and takes those that are its own. The square is centred on
        // the marker: a point at (100, 50) gives x from 97 to 103 and y from 47 to 53.
        for (const QStandardCurveChart::Curve& curve : chart()->curves()) {
            for (const QPoint& point : points)
                curve->select(QRect(point - QPoint(3, 3), QSize(7, 7)));
        }
    }

    // Shared with the test that built it, which often keeps its own pointer to edit the document
    // behind the page's back.
    QSharedPointer<CTest> test;
    QStandardCurveTreeModel* curveModel = nullptr;
    // Both proxies exist whatever mode the page is in, so a test can look at the rows of the table
    // that is not on show.
    AnalyteFilterProxyModel* single = nullptr;
    AnalyteFilterProxyModel* multi = nullptr;
    // Declared last and therefore destroyed first, while test still holds the document the page
    // works on.
    std::unique_ptr<AnalyzeExperimentWidget> page;
};

// Separators become "|", so that one list comparison checks the actions, their order and their
// grouping together.
QStringList entries(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// The texts of the exports the table shows at a place for an experiment of that kind, in its order.
QStringList exportsAt(ExperimentExports::Place place, bool potency)
{
    QStringList texts;
    for (const ExperimentExports::Entry& entry : ExperimentExports::entries()) {
        // The places of an entry are bit flags, so one export can appear at several places. It is
        // listed only if it also suits the experiment's kind; potency merely chooses which of the
        // two kinds is asked about.
        if ((entry.places & place)
            && entry.isOfferedFor(potency ? CExperimentData::RelativePotency : CExperimentData::Quantitative))
            texts << entry.label();
    }
    return texts;
}

// The page's own exports among texts, in their order; exports added later are left out.
QStringList ownExports(const QStringList& texts)
{
    // Only membership in this list counts. The result keeps the order of the texts given, so an
    // export shown out of order still fails the comparison with the expected list.
    static const QStringList own { "Export to TXT", "Export to CSV", "Export to Excel",
        "Export to Plate Formatted File", "Export to PDF", "Copy Curve Plot", "Save Curve Plot as PNG...",
        "Save Curve Plot as SVG..." };
    QStringList kept;
    std::copy_if(texts.cbegin(), texts.cend(), std::back_inserter(kept),
        [](const QString& text) { return own.contains(text); });
    return kept;
}

QString pictureFolder()
{
    const QString folder = QStringLiteral(TOVIRA_BIN_DIR "/../pictures");
    // Makes missing parent folders too, and an existing folder is no error, so repeated runs write
    // over the pictures of the last one.
    QDir().mkpath(folder);
    return folder;
}

// Writes the document to memory, to be served later by FilePolicy::readFile(). A failed write ends
// the program through qFatal, because QVERIFY returns without a value and cannot be used in a
// function that returns one.
QByteArray written(CTest& test)
{
    QBuffer buffer;
    BinaryFileWriter writer(&buffer);
    if (!writer.write(&test, true))
        qFatal("the writer failed");
    return buffer.data();
}

} // namespace

// Each test builds its own document and page, so none depends on what another left behind. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row.
class AnalyzeExperimentWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test, so the common start-up is done before any
    // document is built.
    void initTestCase() { startUp(); }
    void emptyExperimentShowsMessages();
    void curveWithoutGroups();
    void unfittedCurveSaysWhy_data();
    void unfittedCurveSaysWhy();
    void unfittedCurveBesideAFittedOne();
    void unfittedCurveFollowsTheChosenFit();
    void potencyWaitsForASecondCurve();
    void modes();
    void hiddenTreeCatchesUpWhenShown_data();
    void hiddenTreeCatchesUpWhenShown();
    void filters();
    void columnsFitTheRowsOnShow();
    void columnsFollowAFitChange();
    void columnsFollowTheWidthNotTheHeight();
    void rowSelectsItsPoint();
    void oExcludesTheWellsOfTheirOwnPlate();
    void curvesOnTwoPlatesToggleAsOneStep();
    void toggleNeedsPermission102();
    void importExternalCurve();
    void importNeedsPermission104();
    void toolbarContract_data();
    void toolbarContract();
    void relativePotencyShift_data();
    void relativePotencyShift();
    void renameFollowsTheObjectName();
    void savedHeaderState();
    void pictures();
};

void AnalyzeExperimentWidgetTest::emptyExperimentShowsMessages()
{
    const auto test = buildTwoPlate();
    // Only a name is given, no curve and no type; the page fixture treats anything but relative
    // potency as an experiment with results.
    const int id = test->experiments()->add(QStringLiteral("Empty"));
    PageFixture fixture(test, id);
    QCOMPARE(fixture.chartPage()->objectName(), QStringLiteral("m_chartMsgPage"));
    QCOMPARE(fixture.tablePage()->objectName(), QStringLiteral("m_tableMsgPage"));
    QCOMPARE(fixture.page->findChild<QLabel*>("m_chartMsgLabel")->text(),
        QStringLiteral("Add a standard curve to this experiment to see the standard curve plot."));
    for (const char* name : { "actionZoom_In", "actionZoom_Out", "actionFlag_Wells" })
        QVERIFY2(!fixture.action(name)->isEnabled(), name);
    // The exports that need a curve wait for one; the others stay available.
    for (const ExperimentExports::Entry& entry : ExperimentExports::entries()) {
        // Compares in both directions: an export marked Always must be enabled, and any other must
        // be disabled while there is no curve. Testing only the first half would miss an export
        // that is enabled too early.
        QVERIFY2(
            fixture.action(entry.objectName)->isEnabled() == (entry.enabled == ExperimentExports::Always),
            entry.objectName);
    }
    // Importing is one of the ways to get a first curve, so it must not wait for one.
    QVERIFY(fixture.action("actionImport_External_Curve")->isEnabled());

    // A curve dropped from elsewhere brings the chart.
    QVERIFY(fixture.test->executeCommand(Commands::addStandardCurve(
        id, test->experiments(), standard96(), test->analytes()->defaultFitMap(), true)));
    // The page was built before the curve was added, so it has to switch both stacks from the
    // change in the document alone.
    QCOMPARE(fixture.chartPage()->objectName(), QStringLiteral("m_chartPage"));
    QCOMPARE(fixture.tablePage()->objectName(), QStringLiteral("m_singlePage"));
    QVERIFY(fixture.action("actionZoom_In")->isEnabled());
    // A chart is enough for zooming, but the exclusion toggle also needs selected points, and
    // nothing is selected yet.
    QVERIFY(!fixture.action("actionFlag_Wells")->isEnabled());
    for (const ExperimentExports::Entry& entry : ExperimentExports::entries())
        QVERIFY2(fixture.action(entry.objectName)->isEnabled(), entry.objectName);
}

void AnalyzeExperimentWidgetTest::curveWithoutGroups()
{
    const auto test = buildTwoPlate();
    const int id = test->experiments()->add(QStringLiteral("Bare"));
    // The last argument is false here, so the curve comes without its sample groups. That is the
    // state under test: something to plot, but no results to list.
    test->experiments()->appendCurve(
        id, standard384(), test->analytes()->defaultFitMap(), Qt::darkGreen, false);
    PageFixture fixture(test, id);
    QCOMPARE(fixture.chartPage()->objectName(), QStringLiteral("m_chartPage"));
    QCOMPARE(fixture.tablePage()->objectName(), QStringLiteral("m_tableMsgPage"));
    QVERIFY(fixture.tableMessage().contains(
        QStringLiteral("Pair a sample group to a standard curve to see results.")));
    // Showing or hiding replicates acts on result rows, of which there are none. The export below
    // needs only the curve and is enabled all the same.
    QVERIFY(!fixture.action("actionShow_Replicates")->isEnabled());
    QVERIFY(!fixture.action("actionHide_Replicates")->isEnabled());
    QVERIFY(fixture.action("actionExport_to_CSV")->isEnabled());
}

namespace {

// Ways to leave the IL-6 curve of "Standard 1" without a fit, each for one cause.
enum class Unfit {
    // The values pass through the test data table as int, since no meta type is declared for this
    // enum, and are cast back in the test.
    NoConcentration,
    OneConcentration,
    ZeroBlank,
    NoResponse,
    AllExcluded,
    OneLeft,
    FiveSplineLevels,
    TwoComponentFalling,
    SplineBelowZero
};

// Edits the document directly, with no command, and touches IL-6 only, so the TNF-a curve of the
// same standard keeps its fit for the tests to compare with. Three of the cases also need another
// fit option and call refit after changing the wells.
void unfit(CTest& test, Unfit how)
{
    CPlates* plates = test.plates();
    // The bounds are inclusive rows and then columns: rows 0 to 7 and columns 0 to 1 are the 16
    // standard wells, and row 7 alone is the pair of blanks.
    const QList<CWellLocation> standards = block(0, 7, 0, 1);
    const QList<CWellLocation> blank = block(7, 7, 0, 1);
    // Replaces the curve at index 0 of the experiment. TNF-a is given 4PL again because the
    // replacement takes the whole fit map, not only the entry that changes.
    const auto refit = [&](CCurveFit::FitOption option) {
        test.experiments()->replaceCurve(
            experiment, 0, standard96(), { { il6, option }, { tnf, CCurveFit::FourPL } }, Qt::blue, true);
    };
    switch (how) {
    case Unfit::NoConcentration:
        for (const CWellLocation& well : standards)
            plates->setExpectedConcentration(plate96, well, 0.0, il6);
        break;
    case Unfit::OneConcentration:
        // Rows 0 to 6 all get 100, which leaves one distinct level above zero. The blank row is
        // left as it is.
        for (const CWellLocation& well : block(0, 6, 0, 1))
            plates->setExpectedConcentration(plate96, well, 100.0, il6);
        break;
    case Unfit::ZeroBlank:
        // Only the two blanks are set to 0. The other standards keep usable responses, so the
        // cause is the weight 1/y^2, which has no value at y = 0, and not a lack of signal.
        for (const CWellLocation& well : blank)
            plates->setResponse(plate96, well, 0.0, il6);
        break;
    case Unfit::NoResponse:
        for (const CWellLocation& well : standards)
            plates->setResponse(plate96, well, 0.0, il6);
        break;
    case Unfit::AllExcluded:
        for (const CWellLocation& well : standards)
            plates->setOutlier(plate96, well, true, il6);
        break;
    case Unfit::OneLeft:
        // Skips the first of the 16 wells and excludes the other 15, so exactly one standard point
        // is left.
        for (const CWellLocation& well : standards.mid(1))
            plates->setOutlier(plate96, well, true, il6);
        break;
    case Unfit::FiveSplineLevels:
        // Of the eight standard rows, 0 to 2 are excluded and five remain, one level short of the
        // six a cubic spline needs. The exclusion must come with the change of fit, since the
        // limit belongs to the spline.
        for (const CWellLocation& well : block(0, 2, 0, 1))
            plates->setOutlier(plate96, well, true, il6);
        refit(CCurveFit::CubicSpline);
        break;
    case Unfit::TwoComponentFalling: {
        // The concentrations are read into a list first because the new responses are computed
        // from them. The braces around this case are needed for the declaration inside the switch.
        QList<double> expected;
        for (const CWellLocation& well : standards)
            expected << plates->byId(plate96)->well(well).expectedConcentration(il6);
        // Mirrors the model's response at 40000, which turns rising standards into falling ones: a
        // model value of 1000 becomes 39000. The concentrations stay as they were.
        for (int i = 0; i < standards.size(); ++i)
            plates->setResponse(plate96, standards.at(i), 40000.0 - fourPL(il6, expected.at(i)), il6);
        refit(CCurveFit::TwoComponent4PL);
        break;
    }
    case Unfit::SplineBelowZero:
        // Uses -1 and not 0, since a zero would end in the ZeroBlank cause. The weight 1/y^2
        // exists at -1, so the failure is left to the spline itself.
        for (const CWellLocation& well : blank)
            plates->setResponse(plate96, well, -1.0, il6);
        refit(CCurveFit::CubicSpline);
        break;
    }
}

// Gives null if the page has no such label.
QLabel* fitMessage(const AnalyzeExperimentWidget& page)
{
    return page.findChild<QLabel*>(QStringLiteral("m_chartFitMsgLabel"));
}

} // namespace

void AnalyzeExperimentWidgetTest::unfittedCurveSaysWhy_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("message");
    // The placeholder takes the display name of the fit, which is part of the contract: the
    // message must name the fit tried and not only the curve.
    const QString head = QStringLiteral("The standard curve Standard 1 (%1) could not be fitted: ");
    const QString enter
        = QStringLiteral("Enter the standards' expected concentrations to see the standard curve plot.");
    const QString another
        = QStringLiteral("Choose another fit in the Curve Editor to see the standard curve plot.");
    // The rows give the complete text: the curve and fit, the cause, and what the user can do
    // about it. Any change of wording in the page has to be made here too.
    QTest::newRow("no expected concentration")
        << int(Unfit::NoConcentration)
        << head.arg("4PL") + "its standards have no expected concentration above zero. " + enter;
    QTest::newRow("one expected concentration") << int(Unfit::OneConcentration)
                                                << head.arg("4PL")
            + "its standards have only one distinct expected concentration above zero, and a curve needs "
              "two. "
            + enter;
    QTest::newRow("a blank of zeros") << int(Unfit::ZeroBlank)
                                      << head.arg("4PL")
            + "a standard's response of 0 leaves the 1/y^2 weighting nothing to weigh it by. Exclude the "
              "standards whose response is 0 to see the standard curve plot.";
    // These standards have zero responses as well, like the row above. The row therefore also
    // checks the order of the causes: with no response above zero at all, the wider cause is
    // reported and not the zero weight.
    QTest::newRow("no response above zero") << int(Unfit::NoResponse)
                                            << head.arg("4PL")
            + "none of its standards has a response above zero. Check the standards' responses to see the "
              "standard curve plot.";
    QTest::newRow("every standard excluded") << int(Unfit::AllExcluded)
                                             << head.arg("4PL")
            + "it has no standard point: its wells have no response or are all excluded. Include standard "
              "wells to see the standard curve plot.";
    QTest::newRow("one standard left") << int(Unfit::OneLeft)
                                       << head.arg("4PL")
            + "it has a single standard point, and a curve needs at least two. Include more standard wells "
              "to see the standard curve plot.";
    QTest::newRow("a spline of five levels") << int(Unfit::FiveSplineLevels)
                                             << head.arg("Cubic Spline")
            + "a cubic spline needs standards at six or more concentrations. " + another;
    QTest::newRow("a two-component fit of falling standards")
        << int(Unfit::TwoComponentFalling)
        << head.arg("2C 4PL") + "the fitting has no 2C 4PL model for these standards. " + another;
    // The spline has enough levels here, so no special cause applies and the general message with
    // the name of the model is expected.
    QTest::newRow("a spline through a blank below zero") << int(Unfit::SplineBelowZero)
                                                         << head.arg("Cubic Spline")
            + "the Cubic Spline model could not be fitted to its standards. " + another;
}

// The chart area says why the curve of the analyte on show has no fit, in place of empty axes; the
// other analyte's curve, fitted, shows no message.
void AnalyzeExperimentWidgetTest::unfittedCurveSaysWhy()
{
    QFETCH(int, how);
    QFETCH(QString, message);
    // The page is built while the curve still has its fit. The checks before the edit show that
    // the message is absent then, so what appears later comes from the edit.
    PageFixture fixture(build(), experiment);
    QLabel* label = fitMessage(*fixture.page);
    QVERIFY(label);
    QVERIFY(!label->isVisible());
    QVERIFY(fixture.view()->isVisible());

    unfit(*fixture.test, Unfit(how));
    // Makes sure the edit really left the curve without a fit. The option is taken from the page's
    // curve model because some cases of unfit() change it, and asking for 4PL would then test
    // another fit.
    QVERIFY(!fixture.test->plates()
                 ->standardCurve(standard96(), CCurveFit::FitOption(fixture.curveModel->fitOption(0)), il6)
                 .hasFit());
    // The message belongs to the chart page: the stack stays where it is, and only the view inside
    // it gives way to the label. The separate message page is for an experiment without a curve.
    QCOMPARE(fixture.chartPage()->objectName(), QStringLiteral("m_chartPage"));
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), message);
    // Styled as the page's other messages.
    const QLabel* other = fixture.page->findChild<QLabel*>("m_chartMsgLabel");
    QCOMPARE(label->styleSheet(), other->styleSheet());
    QCOMPARE(label->font(), other->font());
    QVERIFY(!fixture.view()->isVisible());

    fixture.page->applyFilterValue(tnfName());
    QVERIFY(!label->isVisible());
    QVERIFY(fixture.view()->isVisible());
    // Going back must bring the same message again, so hiding it for the other analyte may not
    // lose it.
    fixture.page->applyFilterValue(il6Name());
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), message);
}

// A curve without a fit beside one with a fit: the message names the first, and the chart stays to
// show the second; once the standards are mended the message goes.
void AnalyzeExperimentWidgetTest::unfittedCurveBesideAFittedOne()
{
    const auto test = build();
    addSecondCurve(*test);
    PageFixture fixture(test, experiment);
    QLabel* label = fitMessage(*fixture.page);
    const QList<CWellLocation> standards = block(0, 7, 0, 1);
    // The concentrations are kept before unfit() overwrites them with 0, so that they can be put
    // back well by well further down.
    QList<double> expected;
    for (const CWellLocation& well : standards)
        expected << test->plates()->byId(plate96)->well(well).expectedConcentration(il6);

    unfit(*test, Unfit::NoConcentration);
    QVERIFY(label->isVisible());
    QVERIFY(
        label->text().startsWith(QStringLiteral("The standard curve Standard 1 (4PL) could not be fitted")));
    // The second curve has its fit, so the message may not name it.
    QVERIFY(!label->text().contains(standard384()));
    QVERIFY(fixture.view()->isVisible());
    // The curve without a fit is still counted among the chart's curves; it is not taken out of
    // the chart.
    QCOMPARE(fixture.chart()->curves().size(), 2);

    // Both lists were filled in the same order, so index i gives each well its own former
    // concentration. The label is checked without waiting, which means that the page must follow
    // these changes at once.
    for (int i = 0; i < standards.size(); ++i)
        test->plates()->setExpectedConcentration(plate96, standards.at(i), expected.at(i), il6);
    QVERIFY(!label->isVisible());
    // The text has to be cleared as well as hidden, so that no old message remains in the label.
    QVERIFY(label->text().isEmpty());
    QVERIFY(fixture.view()->isVisible());
}

// A fit chosen in the curve editor for a curve that cannot be fitted: the message and every Fit cell
// of the table on show name it, the other analyte's rows keep theirs, and undo brings the old one back.
void AnalyzeExperimentWidgetTest::unfittedCurveFollowsTheChosenFit()
{
    PageFixture fixture(build(), experiment);
    unfit(*fixture.test, Unfit::NoConcentration);
    QLabel* label = fitMessage(*fixture.page);
    // One reference serves for the whole test, because the filter and the edits change the rows of
    // this model and not the model the view uses.
    const QAbstractItemModel& table = *fixture.page->singleAnalyteView()->model();
    // Checks visibility and the start of the text only. The cause after the colon is covered by
    // unfittedCurveSaysWhy.
    const auto says = [label](const QString& fit) {
        return label->isVisible()
            && label->text().startsWith(
                QStringLiteral("The standard curve Standard 1 (%1) could not be fitted: ").arg(fit));
    };
    QVERIFY(says(QStringLiteral("4PL")));
    // The page is filtered to IL-6, so the map has that one key. A set of one fit name means that
    // no row differs from the others.
    QCOMPARE(fitsByAnalyte(table), Fits({ { il6Name(), { "4PL" } } }));

    // A second editing model on the same document, unknown to the page. The new fit can reach the
    // page only through the document's own notifications.
    SingleAnalyteCurveDataModel editor(experiment, fixture.test);
    editor.setCurveIndex(0);
    editor.setAnalyteId(il6);
    QVERIFY(editor.setData(
        editor.index(SingleAnalyteCurveDataModel::FitRow, 1), QStringLiteral("5PL"), Qt::EditRole));
    QVERIFY(says(QStringLiteral("5PL")));
    QCOMPARE(fitsByAnalyte(table), Fits({ { il6Name(), { "5PL" } } }));
    // The fit is kept per analyte of a curve, so the TNF-a rows must still show 4PL after IL-6
    // went to 5PL.
    fixture.page->applyFilterValue(tnfName());
    QCOMPARE(fitsByAnalyte(table), Fits({ { tnfName(), { "4PL" } } }));
    fixture.page->applyFilterValue(il6Name());
    QCOMPARE(fitsByAnalyte(table), Fits({ { il6Name(), { "5PL" } } }));

    // Takes back the choice of fit only. The concentrations stay at 0, which is why the message is
    // still expected afterwards, now with the old name.
    fixture.test->undoStack()->undo();
    QVERIFY(says(QStringLiteral("4PL")));
    QCOMPARE(fitsByAnalyte(table), Fits({ { il6Name(), { "4PL" } } }));
}

void AnalyzeExperimentWidgetTest::potencyWaitsForASecondCurve()
{
    const auto test = buildWithPotency();
    const int id = test->experiments()->add(QStringLiteral("Potency 2"));
    // Must come before the page fixture is made, since its constructor chooses the potency or the
    // results models by this type.
    test->experiments()->setExperimentType(id, CExperimentData::RelativePotency);
    test->experiments()->appendCurve(id, reference(), test->analytes()->defaultFitMap(), Qt::blue, true);
    PageFixture fixture(test, id);
    QCOMPARE(fixture.chartPage()->objectName(), QStringLiteral("m_chartPage"));
    QCOMPARE(fixture.tablePage()->objectName(), QStringLiteral("m_tableMsgPage"));
    // One curve is enough for the plot but has nothing to be compared with, so only the table
    // shows a message.
    QVERIFY(fixture.tableMessage().contains(
        QStringLiteral("Add multiple standard curves to this experiment to see relative potency results.")));
    QVERIFY(fixture.test->executeCommand(Commands::addStandardCurve(
        id, test->experiments(), test1(), test->analytes()->defaultFitMap(), true)));
    QCOMPARE(fixture.tablePage()->objectName(), QStringLiteral("m_singlePage"));
    // The reference and one test curve give a single comparison for the analyte filtered.
    QCOMPARE(fixture.page->singleAnalyteView()->model()->rowCount(), 1);
}

void AnalyzeExperimentWidgetTest::modes()
{
    PageFixture fixture(buildTwoPlate(), twoPlateExperiment);
    QVERIFY(fixture.action("actionZoom_In")->isEnabled());
    fixture.page->switchToMultiAnalyteMode();
    QVERIFY(!fixture.page->isSingleAnalyteMode());
    // The grid is itself a page of the chart stack, so the widgets are compared and not an object
    // name. The cast gives both sides the same pointer type, as QCOMPARE requires.
    QCOMPARE(fixture.chartPage(), static_cast<QWidget*>(fixture.page->analyteGrid()));
    QCOMPARE(fixture.tablePage()->objectName(), QStringLiteral("m_multiPage"));
    // These actions work on the single chart, which is not on show in this mode.
    for (const char* name : { "actionZoom_In", "actionZoom_Out", "actionFlag_Wells" })
        QVERIFY2(!fixture.action(name)->isEnabled(), name);
    // A change of plate data keeps the multi-analyte state of the actions.
    QVERIFY(fixture.test->executeCommand(
        Commands::setSampleId(plate96, QStringLiteral("x"), CWellLocation(0, 2), fixture.test->plates())));
    // The page may look at the state of its actions again after any change of data, and that must
    // not enable them for the hidden chart.
    QVERIFY(!fixture.action("actionZoom_In")->isEnabled());
    // Two charts, one per analyte, each with the experiment's one curve.
    MultiAnalyteCurveWidget* grid = fixture.page->analyteGrid();
    QCOMPARE(grid->placeOf(il6), QPoint(0, 0));
    QCOMPARE(grid->placeOf(tnf), QPoint(1, 0));
    QCOMPARE(grid->chartOf(tnf)->title(), tnfName());
    QCOMPARE(grid->chartOf(tnf)->series().size(), 1);
    // Going back must restore the pages and the zoom action without a new filter or any other
    // prompt.
    fixture.page->switchToSingleAnalyteMode();
    QCOMPARE(fixture.chartPage()->objectName(), QStringLiteral("m_chartPage"));
    QCOMPARE(fixture.tablePage()->objectName(), QStringLiteral("m_singlePage"));
    QVERIFY(fixture.action("actionZoom_In")->isEnabled());
}

namespace {

// Every cell's text and check state of the proxy's rows and their children, in the proxy's order.
QStringList shownRows(const QAbstractItemModel* model)
{
    QStringList rows;
    // The check state is part of the text because an exclusion changes a check box, which the
    // display text alone would not show. A cell "12.5" that is ticked reads "12.5/2".
    const auto rowText = [model](int row, const QModelIndex& parent) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex cell = model->index(row, column, parent);
            cells << cell.data().toString() + QLatin1Char('/') + cell.data(Qt::CheckStateRole).toString();
        }
        return cells.join(QLatin1Char('|'));
    };
    // Goes two levels deep, the summary rows and their wells. The children are indented, so a well
    // row can never equal a summary row in the comparison.
    for (int row = 0; row < model->rowCount(); ++row) {
        rows << rowText(row, {});
        const QModelIndex parent = model->index(row, 0);
        for (int child = 0; child < model->rowCount(parent); ++child)
            rows << QStringLiteral("  ") + rowText(child, parent);
    }
    return rows;
}

// Finds a column by its title, since the analyte columns of the multi-analyte table have no fixed
// constant here. Gives -1 if there is none, which the caller has to check.
int columnTitled(const QAbstractItemModel* model, const QString& title)
{
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == title)
            return column;
    }
    return -1;
}

// The kinds of change made while a tree is hidden; like Unfit, they travel through the data table
// as int.
enum class Edit { Fit, SampleId, Exclusion };

} // namespace

void AnalyzeExperimentWidgetTest::hiddenTreeCatchesUpWhenShown_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("editInSingleMode");
    // Three edits in two modes make six rows. Editing in single-analyte mode means that the
    // multi-analyte tree is the hidden one, and the other way round, which is what the row names
    // say.
    for (bool single : { true, false }) {
        const char* mode = single ? "multi hidden" : "single hidden";
        QTest::addRow("fit, %s", mode) << int(Edit::Fit) << single;
        QTest::addRow("sample id, %s", mode) << int(Edit::SampleId) << single;
        QTest::addRow("exclusion, %s", mode) << int(Edit::Exclusion) << single;
    }
}

// The tree of the mode not on show follows the edits made meanwhile once it is shown: its rows, in
// the order of its sorted column, are those of a tree built afresh after the edits.
void AnalyzeExperimentWidgetTest::hiddenTreeCatchesUpWhenShown()
{
    QFETCH(int, edit);
    QFETCH(bool, editInSingleMode);
    const auto test = buildTwoPlate();
    PageFixture fixture(test, twoPlateExperiment);
    // The filter value acts on the mode on show, so the page has to be in multi-analyte mode when
    // "Result" is applied. Afterwards both proxies have a filter: IL-6 for the single one, the
    // statistic for this one.
    fixture.page->switchToMultiAnalyteMode();
    fixture.page->applyFilterValue(QStringLiteral("Result"));
    QTreeView* hiddenView
        = editInSingleMode ? fixture.page->multiAnalyteView() : fixture.page->singleAnalyteView();
    AnalyteFilterProxyModel* hidden = editInSingleMode ? fixture.multi : fixture.single;
    // Sorted by what the edit changes (the sample id, or a result of the edited analyte), with one
    // summary row open.
    const int sortColumn = Edit(edit) == Edit::SampleId ? columnTitled(hidden, QStringLiteral("Sample ID"))
        : editInSingleMode                              ? columnTitled(hidden, il6Name())
                           : int(SingleAnalyteExperimentResultsModel::ResultColumn);
    // Guards against the -1 of columnTitled(), which would leave the tree without a sorted column
    // and make the order of the rows meaningless.
    QVERIFY(sortColumn >= 0);
    hiddenView->sortByColumn(sortColumn, Qt::DescendingOrder);
    // An open row gives the view child rows to keep in step, too, not only top-level ones.
    hiddenView->expand(hidden->index(0, 0));
    // Now the tree under test is the hidden one. In the other case the page is already in
    // multi-analyte mode and stays there.
    if (editInSingleMode)
        fixture.page->switchToSingleAnalyteMode();
    // Lets queued events run, so that the tree has settled into its hidden state before the first
    // edit.
    QTest::qWait(0);

    // Two edits, so that the second one comes while the hidden tree may still be behind on the
    // first.
    for (int step = 0; step < 2; ++step) {
        switch (Edit(edit)) {
        case Edit::Fit:
            // The fit goes to Robust 5PL and then back to 4PL, so a tree that stopped after the
            // first edit would show a fit that is no longer true.
            QVERIFY(test->executeCommand(
                Commands::replaceStandardCurve(twoPlateExperiment, test->experiments(), 0, standard96(),
                    { { il6, step ? CCurveFit::FourPL : CCurveFit::Robust5PL }, { tnf, CCurveFit::FourPL } },
                    QColor(31, 119, 180), true)));
            break;
        case Edit::SampleId:
            // The two ids go to two neighbouring wells and lie near opposite ends of the alphabet,
            // which moves rows in a tree sorted by sample id.
            QVERIFY(test->executeCommand(Commands::setSampleId(plate96,
                step ? QStringLiteral("Aa") : QStringLiteral("Zz"), CWellLocation(step, 2), test->plates())));
            break;
        case Edit::Exclusion:
            // Excludes a different well in each step, so both exclusions must be found in the end
            // and neither replaces the other.
            QVERIFY(test->executeCommand(Commands::selectOutliers(
                plate96, { { CWellLocation(step, 2), true } }, test->plates(), il6)));
            break;
        }
        QTest::qWait(0);
    }
    if (editInSingleMode)
        fixture.page->switchToMultiAnalyteMode();
    else
        fixture.page->switchToSingleAnalyteMode();
    QVERIFY(hiddenView->isVisible());

    AnalyteFilterProxyModel* fresh = editInSingleMode
        ? resultsChain<MultiAnalyteExperimentResultsModel>(twoPlateExperiment, test)
        : resultsChain<SingleAnalyteExperimentResultsModel>(twoPlateExperiment, test);
    // No page takes this chain, so it is deleted here at the end of the test.
    const std::unique_ptr<QObject> owner(fresh);
    // The filters are copied from the tree under test, and the sort is repeated below, so any
    // difference in the lists comes from rows that were not brought up to date.
    fresh->setAnalyteRowFilter(hidden->analyteRowFilter());
    fresh->setStatisticRowFilter(hidden->statisticRowFilter());
    fresh->sort(sortColumn, Qt::DescendingOrder);
    const QStringList expected = shownRows(fresh);
    // Two empty lists would be equal, so this makes sure that there is something to compare.
    QVERIFY(expected.size() > 4);
    QCOMPARE(shownRows(hidden), expected);
}

void AnalyzeExperimentWidgetTest::filters()
{
    PageFixture fixture(buildTwoPlate(), twoPlateExperiment);
    // Watches the proxy during all filter changes below and fails the test if its signals, indexes
    // and row counts contradict each other.
    QAbstractItemModelTester tester(fixture.single, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.page->applyFilterValue(tnfName());
    QCOMPARE(fixture.single->rowCount(), 12);
    for (int row = 0; row < fixture.single->rowCount(); ++row)
        QCOMPARE(fixture.single->index(row, 0).data(AnalyteNameRole).toString(), tnfName());
    // The filter drives the table and the chart together: the curve model and the drawn curve have
    // to move to the same analyte as the rows.
    QCOMPARE(fixture.curveModel->analyteId(), tnf);
    QCOMPARE(fixture.chart()->curves().first()->analyteId(), tnf);
    // A value that names no analyte empties the table, but the curve model keeps the last valid
    // analyte.
    fixture.page->applyFilterValue(QStringLiteral("No analyte"));
    QCOMPARE(fixture.single->rowCount(), 0);
    QCOMPARE(fixture.curveModel->analyteId(), tnf);

    fixture.page->switchToMultiAnalyteMode();
    // In this mode the filter value names a statistic instead of an analyte. There are again 12
    // rows, now for one statistic with the analytes in columns.
    fixture.page->applyFilterValue(QStringLiteral("Recovery"));
    QCOMPARE(fixture.multi->rowCount(), 12);
    QCOMPARE(fixture.multi->index(5, 0).data(ColumnNameRole).toString(), QStringLiteral("Recovery"));
    // The single-analyte proxy still has the unknown analyte of before: a filter applied in one
    // mode must leave the other proxy alone.
    QCOMPARE(fixture.single->rowCount(), 0);
}

// Each results view fits its columns to the rows it shows, once, after it is first shown: the single
// view to the analyte of the filter, the multi view to the statistic chosen when it appears.
namespace {

// Columns as wide as their content and title as far as the view's width goes: each between its
// title and its content; all of the content when it fits, otherwise the room filled. Lists what is
// not so.
QStringList unfitted(QTreeView* view)
{
    QStringList wrong;
    QHeaderView* header = view->header();
    // Three sums over the visible columns: the widths they have, the widths their content asks
    // for, and how many there are, which gives the rounding allowance at the end.
    int total = 0;
    int wanted = 0;
    int shown = 0;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // The title's width is the lower limit. The content is never taken as narrower than that,
        // so a column of short values under a long title has both limits equal.
        const int title = header->sectionSizeHint(column);
        // The cast is needed because QTreeView declares sizeHintForColumn() as protected while the
        // base class has it public; the virtual call still reaches the tree's version.
        const int content
            = qMax(static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column), title);
        const int width = view->columnWidth(column);
        total += width;
        wanted += content;
        ++shown;
        if (width < title || width > content)
            wrong
                << QStringLiteral("%1: %2 not from %3 to %4").arg(column).arg(width).arg(title).arg(content);
    }
    // If the content fits, the sum must match it exactly. If not, the columns have to fill the
    // room with less than one pixel lost per column: with 1000 pixels and 10 columns, a sum from
    // 991 to 1000 is accepted, and 990 or 1001 is not.
    const int room = view->viewport()->width();
    if (wanted <= room && total != wanted)
        wrong << QStringLiteral("%1 wide, not the %2 of the content").arg(total).arg(wanted);
    // The columns cut to one width leave less than a pixel each.
    if (wanted > room && (total > room || total <= room - shown))
        wrong << QStringLiteral("%1 wide in %2").arg(total).arg(room);
    return wrong;
}

// The page's single-analyte table in a page wide enough for every column, once its columns are
// fitted; none if they are not.
QTreeView* wideFittedTable(PageFixture& fixture)
{
    fixture.page->resize(4000, 900);
    QTreeView* single = fixture.page->singleAnalyteView();
    // The fitting follows later through the event loop, so this waits up to the default time
    // limit. A null result lets the caller report which columns were wrong by calling unfitted()
    // once more.
    return QTest::qWaitFor([single] { return unfitted(single).isEmpty(); }) ? single : nullptr;
}

} // namespace

void AnalyzeExperimentWidgetTest::columnsFitTheRowsOnShow()
{
    const auto test = buildTwoPlate();
    // A row of wide letters, far longer than the column's title, so that the width can only come
    // from this cell.
    const QString longId(60, QLatin1Char('W'));
    QVERIFY(
        test->executeCommand(Commands::setSampleId(plate96, longId, CWellLocation(0, 2), test->plates())));
    PageFixture fixture(test, twoPlateExperiment);
    // Room for every column, the long ids too.
    fixture.page->resize(4000, 900);
    QTreeView* single = fixture.page->singleAnalyteView();
    QTRY_COMPARE(unfitted(single), QStringList());
    const int sampleIdWidth = single->columnWidth(SingleAnalyteExperimentResultsModel::SampleIdColumn);
    // Shows that the content was really measured: unfitted() compares with the view's own size
    // hint, and this compares with the text itself.
    QVERIFY(sampleIdWidth >= single->fontMetrics().horizontalAdvance(longId));

    QTreeView* multi = fixture.page->multiAnalyteView();
    fixture.page->switchToMultiAnalyteMode();
    fixture.page->applyFilterValue(QStringLiteral("Result"));
    QTRY_VERIFY(multi->isVisible());
    QTRY_COMPARE(unfitted(multi), QStringList());
    // From then on after every change: a longer id widens the column.
    const QString longerId = longId + QStringLiteral("WWWWWWWWWW");
    QVERIFY(
        test->executeCommand(Commands::setSampleId(plate96, longerId, CWellLocation(0, 2), test->plates())));
    // The longer id was set while this table was hidden, so its columns have to be fitted again
    // when it comes back on show.
    fixture.page->switchToSingleAnalyteMode();
    QTRY_VERIFY(single->columnWidth(SingleAnalyteExperimentResultsModel::SampleIdColumn)
        >= single->fontMetrics().horizontalAdvance(longerId));
    QCOMPARE(unfitted(single), QStringList());
}

// A new fit's longer name widens the Fit column; in a narrower view the widest columns give way so
// that the flags stay in sight; every row has one height.
void AnalyzeExperimentWidgetTest::columnsFollowAFitChange()
{
    const auto test = buildTwoPlate();
    PageFixture fixture(test, twoPlateExperiment);
    QTreeView* single = wideFittedTable(fixture);
    QVERIFY2(single, qPrintable(unfitted(fixture.page->singleAnalyteView()).join(QStringLiteral("; "))));
    constexpr int fitColumn = SingleAnalyteExperimentResultsModel::FitColumn;
    constexpr int messageColumn = SingleAnalyteExperimentResultsModel::MessageColumn;
    // Makes sure that the constant still means the column titled "Fit"; the width checks below
    // would otherwise measure another one.
    QCOMPARE(single->model()->headerData(fitColumn, Qt::Horizontal).toString(), QStringLiteral("Fit"));
    const QString robust = QStringLiteral("Robust 5PL");
    // The starting column must be too narrow for the new name, or the growth expected below would
    // prove nothing.
    QVERIFY(single->columnWidth(fitColumn) < single->fontMetrics().horizontalAdvance(robust));

    QVERIFY(test->executeCommand(
        Commands::replaceStandardCurve(twoPlateExperiment, test->experiments(), 0, standard96(),
            { { il6, CCurveFit::Robust5PL }, { tnf, CCurveFit::FourPL } }, QColor(31, 119, 180), true)));
    QTRY_COMPARE(single->model()->index(0, fitColumn).data().toString(), robust);
    QTRY_VERIFY(single->columnWidth(fitColumn) > single->fontMetrics().horizontalAdvance(robust));
    QCOMPARE(unfitted(single), QStringList());

    // A long sample id in a view too narrow for it: that column gives way, the short ones keep
    // their content and the flags stay in sight.
    const QString longId(60, QLatin1Char('W'));
    QVERIFY(
        test->executeCommand(Commands::setSampleId(plate96, longId, CWellLocation(0, 2), test->plates())));
    fixture.page->resize(4000, 900);
    constexpr int sampleIdColumn = SingleAnalyteExperimentResultsModel::SampleIdColumn;
    QTRY_VERIFY(single->columnWidth(sampleIdColumn) >= single->fontMetrics().horizontalAdvance(longId));
    // At 4000 pixels the visible columns have the width of their content, so their sum is the room
    // the whole table needs.
    int content = 0;
    for (int column = 0; column < single->model()->columnCount(); ++column) {
        if (!single->header()->isSectionHidden(column))
            content += single->columnWidth(column);
    }
    // Leaves the view short by half the long id, which that one column can give up alone: with
    // 2000 pixels of content and an id of 800, the room becomes 1600 and the column can shrink by
    // 400.
    const int wantedRoom = content - single->fontMetrics().horizontalAdvance(longId) / 2;
    // The viewport is narrower than the page by margins and other parts, so the page is resized by
    // the difference still missing and measured again after the layout has run. The number of
    // attempts is limited because the wanted width may not be reached to the pixel.
    for (int attempt = 0; attempt < 5 && single->viewport()->width() != wantedRoom; ++attempt) {
        fixture.page->resize(fixture.page->width() + wantedRoom - single->viewport()->width(), 900);
        QCoreApplication::processEvents();
    }
    const int room = single->viewport()->width();
    // The remaining checks need a view that is really too narrow, even if the loop above stopped
    // short of its exact aim.
    QVERIFY(room < content);
    QTRY_VERIFY(single->columnWidth(sampleIdColumn) < single->fontMetrics().horizontalAdvance(longId));
    QCOMPARE(unfitted(single), QStringList());
    QVERIFY(single->columnWidth(fitColumn) > single->fontMetrics().horizontalAdvance(robust));
    // The right edge of the message column in viewport coordinates. It may not go beyond the room,
    // or the flags could be seen only after scrolling.
    const int messageEnd
        = single->header()->sectionViewportPosition(messageColumn) + single->columnWidth(messageColumn);
    QVERIFY(messageEnd <= room);
    QVERIFY(single->columnWidth(messageColumn)
        >= static_cast<const QAbstractItemView*>(single)->sizeHintForColumn(messageColumn));

    // Well rows have a position in the view only when their parents are open, and without this
    // their visualRect() would be empty.
    single->expandAll();
    QVERIFY(single->uniformRowHeights());
    QList<QModelIndex> rows;
    for (int row = 0; row < single->model()->rowCount(); ++row) {
        const QModelIndex top = single->model()->index(row, 0);
        rows << top;
        for (int child = 0; child < single->model()->rowCount(top); ++child)
            rows << single->model()->index(child, 0, top);
    }
    // Guards the loop below, which would pass with no rows or with only one.
    QVERIFY(rows.size() > 10);
    for (const QModelIndex& row : std::as_const(rows))
        QCOMPARE(single->visualRect(row).height(), single->visualRect(rows.first()).height());
}

// The columns are fitted again when the table's width changes; a change of its height alone, with
// fewer rows on show than are measured, leaves them as they are.
void AnalyzeExperimentWidgetTest::columnsFollowTheWidthNotTheHeight()
{
    const auto test = buildTwoPlate();
    PageFixture fixture(test, twoPlateExperiment);
    QTreeView* single = wideFittedTable(fixture);
    QVERIFY2(single, qPrintable(unfitted(fixture.page->singleAnalyteView()).join(QStringLiteral("; "))));
    constexpr int sampleIdColumn = SingleAnalyteExperimentResultsModel::SampleIdColumn;
    const int fitted = single->columnWidth(sampleIdColumn);
    // The extra 40 pixels serve as a marker: any new fitting would set the column back to its
    // content's width, so as long as they remain none has taken place.
    single->header()->resizeSection(sampleIdColumn, fitted + 40);

    const int height = single->viewport()->height();
    fixture.page->resize(4000, 700);
    QTRY_VERIFY(single->viewport()->height() < height);
    // A fit would come with the queued calls of the resize.
    QCoreApplication::processEvents();
    // A second pass for calls that were queued while the first one ran.
    QCoreApplication::processEvents();
    QCOMPARE(single->columnWidth(sampleIdColumn), fitted + 40);

    // The view is still wide enough for all content at 3900 pixels, so the columns must return to
    // exactly the width fitted before, and the marker disappears.
    fixture.page->resize(3900, 700);
    QTRY_COMPARE(single->columnWidth(sampleIdColumn), fitted);
    QCOMPARE(unfitted(single), QStringList());
}

// Clicking the diluted unknown's row selects the chart point of that well, plotted before its dilution.
void AnalyzeExperimentWidgetTest::rowSelectsItsPoint()
{
    const auto test = buildTwoPlate();
    // B3 of the control reads below the LoD: its result is "-".
    test->plates()->setResponse(plate96, CWellLocation(1, 2), 50.2, il6);
    PageFixture fixture(test, twoPlateExperiment);
    QTreeView* table = fixture.page->singleAnalyteView();
    table->expandAll();
    const QModelIndex row = fixture.wellRow(QStringLiteral("B2"), 0);
    QVERIFY(row.isValid());
    // The row has to be inside the viewport, because visualRect() gives its place there and a
    // click beyond the edge would hit nothing.
    table->scrollTo(row);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
    const QList<QPointF> selected = fixture.chart()->selectedPoints();
    QCOMPARE(selected.size(), 1);
    // Locations count rows and columns from 0, so (1, 1) is B2. The set's first well is looked up
    // on plate 2, not on the plate of the curve's standard.
    const CWellData well = test->plates()->byId(plate384)->well(CWellLocation(1, 1));
    const QString curveId = test->plates()->standardCurve(standard96(), CCurveFit::FourPL, il6).curveId();
    // The last argument is false to leave the dilution out. The table shows the diluted sample's
    // corrected result, but the point lies on the curve at the concentration read from the
    // response.
    const double undiluted = test->curveFittingApi()->estimateConcentration(well, curveId, il6, false).value;
    COMPARE_DOUBLE(selected.first().x(), undiluted, 1e-12);
    QCOMPARE(selected.first().y(), well.response(il6));
    QVERIFY(fixture.action("actionFlag_Wells")->isEnabled());

    // A row without a result has no point: the selection is cleared and the toggle disabled.
    const QModelIndex notDetected = fixture.wellRow(QStringLiteral("B3"), 0);
    // Confirms that B3 really has no result, so that the empty selection below has the cause this
    // test is about.
    QCOMPARE(notDetected.siblingAtColumn(SingleAnalyteExperimentResultsModel::ResultColumn).data().toString(),
        QStringLiteral("-"));
    table->scrollTo(notDetected);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(notDetected).center());
    // The point selected by the first click must go as well; otherwise the toggle would act on a
    // well whose row is no longer the current one.
    QVERIFY(fixture.chart()->selectedPoints().isEmpty());
    QVERIFY(!fixture.action("actionFlag_Wells")->isEnabled());
}

// Points of the unknown on plate 2 excluded with "O": one "Modify Outliers" step that changes those
// wells on plate 2 and nothing on plate 1 (where the curve's standard lies).
void AnalyzeExperimentWidgetTest::oExcludesTheWellsOfTheirOwnPlate()
{
    PageFixture fixture(buildTwoPlate(), twoPlateExperiment);
    const QList<QPoint> markers = fixture.markersOf(dilutedUnknown());
    QCOMPARE(markers.size(), 4);
    // Pairs share their point, so a band around each pair's marker selects both wells.
    fixture.selectMarkers(markers);
    // The count is of wells, not of visible markers: the pairs lie on top of each other, yet all
    // four wells are selected.
    QCOMPARE(fixture.chart()->selectedPoints().size(), 4);
    QVERIFY(fixture.action("actionFlag_Wells")->isEnabled());
    // A copy, not a pointer, because the plate in the document is changed in place and a pointer
    // would show the state after the key.
    const CPlateData before1 = *fixture.test->plates()->byId(plate96);
    // The key is sent to the chart view, so that view needs the focus for "O" to act on the
    // chart's selection.
    fixture.view()->setFocus();
    QTest::keyClick(fixture.view(), Qt::Key_O);

    QUndoStack* stack = fixture.test->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Modify Outliers"));
    // The step holds one child command per plate touched. Here all selected wells are on plate 2,
    // so there is one; two plates give two in curvesOnTwoPlatesToggleAsOneStep.
    QCOMPARE(stack->command(0)->childCount(), 1);
    const CPlateData* plate2 = fixture.test->plates()->byId(plate384);
    const CPlateData* plate1 = fixture.test->plates()->byId(plate96);
    // Goes over the whole plate, so an exclusion too many is found as well as one missing. The
    // other analyte of the same wells must stay included, since the chart shows IL-6.
    for (const CWellLocation& location : plate2->wellLocations()) {
        const bool diluted = dilutedUnknownWells().contains(location);
        QCOMPARE(plate2->well(location).isOutlier(il6), diluted);
        QVERIFY(!plate2->well(location).isOutlier(tnf));
    }
    for (const CWellLocation& location : plate1->wellLocations())
        QCOMPARE(plate1->well(location), before1.well(location));
    // The results show it.
    const QModelIndex set = fixture.wellRow(QStringLiteral("B2"), 0).parent();
    // The summary row is ticked because all wells of the set are now excluded.
    QCOMPARE(set.siblingAtColumn(SingleAnalyteExperimentResultsModel::ExcludeColumn)
                 .data(Qt::CheckStateRole)
                 .toInt(),
        int(Qt::Checked));
    stack->undo();
    for (const CWellLocation& location : dilutedUnknownWells())
        QVERIFY(!plate2->well(location).isOutlier(il6));
}

// Two curves with standards on two plates: their selected points swap in one step, each curve's
// wells on its own plate.
void AnalyzeExperimentWidgetTest::curvesOnTwoPlatesToggleAsOneStep()
{
    const auto test = buildTwoPlate();
    test->experiments()->appendCurve(
        experiment, standard384(), test->analytes()->defaultFitMap(), QColor(214, 39, 40), true);
    // One standard well on plate 2 is excluded beforehand, so the selection is mixed and the
    // toggle has to work in both directions. It is set without a command and adds no undo step.
    test->plates()->setOutlier(plate384, CWellLocation(0, 8), true, il6);
    PageFixture fixture(test, experiment);
    QList<QPoint> markers = fixture.markersOf(standard96());
    markers += fixture.markersOf(standard384());
    fixture.dragAround(markers);
    // The wells are noted by curve before the toggle, since the lists are needed afterwards to
    // know which wells should have changed.
    QMap<QString, QList<CWellLocation>> selected;
    for (const QStandardCurveChart::Curve& curve : fixture.chart()->curves())
        selected[curve->standardName()] = curve->selectedWells();
    // An empty selection would let the loops below pass without checking anything, and the well
    // excluded beforehand has to be part of the selection.
    QVERIFY(!selected.value(standard96()).isEmpty());
    QVERIFY(selected.value(standard384()).contains(CWellLocation(0, 8)));
    fixture.action("actionFlag_Wells")->trigger();

    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->command(0)->childCount(), 2);
    const CPlateData* plate1 = test->plates()->byId(plate96);
    const CPlateData* plate2 = test->plates()->byId(plate384);
    for (const CWellLocation& well : selected.value(standard96()))
        QVERIFY(plate1->well(well).isOutlier(il6));
    // Every selected well swaps its own state: those that were included are now excluded, and (0,
    // 8) is included again.
    for (const CWellLocation& well : selected.value(standard384()))
        QCOMPARE(plate2->well(well).isOutlier(il6), well != CWellLocation(0, 8));
    // The same location exists on plate 1. It must be untouched, which would fail if a curve's
    // wells were applied to the wrong plate.
    QVERIFY(!plate1->well(CWellLocation(0, 8)).isOutlier(il6));
    test->undoStack()->undo();
    for (const CWellLocation& well : selected.value(standard96()))
        QVERIFY(!plate1->well(well).isOutlier(il6));
    // Undo restores the state each well had before and does not simply include them all.
    QVERIFY(plate2->well(CWellLocation(0, 8)).isOutlier(il6));
}

void AnalyzeExperimentWidgetTest::toggleNeedsPermission102()
{
    PageFixture fixture(
        buildTwoPlate(PermissionPolicy::without(SecurityPolicy::ExcludeData)), twoPlateExperiment);
    fixture.selectMarkers(fixture.markersOf(dilutedUnknown()));
    // Selecting points changes no data and needs no permission, so the disabled toggle below is
    // due to the permission and not to an empty selection.
    QVERIFY(!fixture.chart()->selectedPoints().isEmpty());
    QVERIFY(!fixture.action("actionFlag_Wells")->isEnabled());
    fixture.view()->setFocus();
    // Tries both ways a user could start the toggle, the key and the action itself. A disabled
    // action ignores its trigger, so the undo stack must stay empty.
    QTest::keyClick(fixture.view(), Qt::Key_O);
    fixture.action("actionFlag_Wells")->trigger();
    QCOMPARE(fixture.test->undoStack()->count(), 0);
    // The results table shows the check boxes but cannot toggle them.
    const QModelIndex exclude = fixture.wellRow(QStringLiteral("B2"), 0)
                                    .siblingAtColumn(SingleAnalyteExperimentResultsModel::ExcludeColumn);
    QVERIFY(!(exclude.flags() & Qt::ItemIsUserCheckable));
}

// The dialog, answered from a timer, imports the groups of a file whose analytes carry other names;
// one "Add Standard Curve" per new name.
void AnalyzeExperimentWidgetTest::importExternalCurve()
{
    auto policy = QSharedPointer<FilePolicy>::create();
    auto source = build();
    // Renamed so that a match by analyte name cannot succeed. The import has to recognise the
    // analytes by what did not change.
    source->analytes()->rename(il6, QStringLiteral("Interleukin 6"));
    source->analytes()->rename(tnf, QStringLiteral("Tumour necrosis factor"));
    // No such file has to exist on disk: the policy hands this URL to the dialog and serves the
    // bytes stored under it.
    policy->answer = QUrl::fromLocalFile(QStringLiteral("/data/other.tovira"));
    policy->files.insert(policy->answer, written(*source));
    PageFixture fixture(buildTwoPlate(policy), twoPlateExperiment);

    // Set only at the very end of the callback, so it shows that the dialog appeared and was
    // operated to the last click.
    bool answered = false;
    // Must be started before the trigger, which returns only when the modal dialog closes. The
    // timer fires inside the dialog's own event loop, the one moment at which the test can operate
    // it.
    QTimer::singleShot(0, [&answered]() {
        auto* dialog = qobject_cast<ImportStandardCurveDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Loads the file through the policy's answer and fills the tree, so the items below exist
        // only after this click.
        QTest::mouseClick(dialog->findChild<QPushButton*>("m_openRawDataFileBtn"), Qt::LeftButton);
        auto* tree = qobject_cast<QStandardItemModel*>(dialog->findChild<QTreeView*>("treeView")->model());
        // The first entry below each of the two top-level items is ticked, so two standards are
        // imported in one go.
        tree->item(0)->child(0)->setCheckState(Qt::Checked);
        tree->item(1)->child(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
        answered = true;
    });
    fixture.action("actionImport_External_Curve")->trigger();
    QVERIFY(answered);
    QUndoStack* stack = fixture.test->undoStack();
    // One undo step per imported curve, so a user can take them back one by one.
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->text(0), QStringLiteral("Add Standard Curve"));
    QCOMPARE(stack->text(1), QStringLiteral("Add Standard Curve"));
    const QList<ExperimentCurve> curves = fixture.test->experiments()->byId(twoPlateExperiment)->curves();
    QCOMPARE(curves.size(), 3);
    // The prefix keeps the imported standards apart from those of the same name that this document
    // already has.
    QCOMPARE(curves.at(1).standardName(), QStringLiteral("Ext: Standard 1"));
    QCOMPARE(curves.at(2).standardName(), QStringLiteral("Ext: Standard 2"));
    QVERIFY(curves.at(1).sampleGroups().isEmpty());
    // The copied standard is fitted like the one it came from: same bead ids, same responses.
    const StandardCurve copied
        = fixture.test->plates()->standardCurve(QStringLiteral("Ext: Standard 2"), CCurveFit::FourPL, tnf);
    // The same standard in the source document under its old name, fitted with the same option and
    // for the same analyte id.
    const StandardCurve original = source->plates()->standardCurve(standard384(), CCurveFit::FourPL, tnf);
    // An empty curve id would mean there is no fit, and two empty parameter lists would then
    // compare as equal.
    QVERIFY(!copied.curveId().isEmpty());
    QCOMPARE(copied.parameters().size(), original.parameters().size());
    for (int i = 0; i < copied.parameters().size(); ++i)
        COMPARE_DOUBLE(copied.parameters().at(i), original.parameters().at(i), 1e-9);
    // The chart draws the new curves.
    QCOMPARE(fixture.chart()->curves().size(), 3);
}

void AnalyzeExperimentWidgetTest::importNeedsPermission104()
{
    PageFixture fixture(
        buildTwoPlate(PermissionPolicy::without(SecurityPolicy::EditLayout)), twoPlateExperiment);
    QVERIFY(!fixture.action("actionImport_External_Curve")->isEnabled());
    fixture.action("actionImport_External_Curve")->trigger();
    // A dialog would have blocked inside the trigger. Reaching this line without a modal widget
    // shows that the disabled action opened none.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(fixture.test->undoStack()->count(), 0);
}

void AnalyzeExperimentWidgetTest::toolbarContract_data()
{
    QTest::addColumn<bool>("potency");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("toolBar");
    QTest::addColumn<QStringList>("viewMenu");
    // The page's own exports at each place, in this order; the exports table gives the whole list.
    QTest::addColumn<QStringList>("toolBarExports");
    QTest::addColumn<QStringList>("exportMenu");
    QTest::addColumn<QStringList>("chartMenu");
    const QStringList chartMenu { "Copy Curve Plot", "Save Curve Plot as PNG...",
        "Save Curve Plot as SVG..." };
    // The word EXPORTS in the tool bar marks where the exports belong. The test replaces it with
    // the current list, so a new export needs no change in these rows.
    QTest::newRow("quantitative") << false
                                  << QStringList { "Expected", "Response", "Response CV", "Response SD",
                                         "Result", "Recovery", "Result CV", "Result SD" }
                                  << QStringList { "|", "Zoom In", "Zoom Out", "Toggle Exclude", "|",
                                         "EXPORTS", "|", "Show Curve", "Show Table", "Split", "|",
                                         "Show Replicates", "Hide Replicates", "Toggle Right Panel" }
                                  << QStringList { "|", "Zoom In", "Zoom Out", "|", "Show Curve",
                                         "Show Table", "Split", "|", "Show Replicates", "Hide Replicates",
                                         "|", "Toggle Right Panel" }
                                  << QStringList { "Export to TXT", "Export to CSV", "Export to Excel",
                                         "Export to PDF" }
                                  << QStringList { "Export to TXT", "Export to CSV", "Export to Excel",
                                         "Export to Plate Formatted File", "Export to PDF" }
                                  << chartMenu;
    // This kind has no replicate actions in the tool bar or the view menu, and neither PDF nor
    // plate formatted exports. The chart menu is the same for both kinds.
    QTest::newRow("relative potency")
        << true << QStringList { "Parallelism", "Relative Potency", "CI Low", "CI High" }
        << QStringList { "|", "Zoom In", "Zoom Out", "Toggle Exclude", "|", "EXPORTS", "|", "Show Curve",
               "Show Table", "Split", "|", "Toggle Right Panel" }
        << QStringList { "|", "Zoom In", "Zoom Out", "|", "Show Curve", "Show Table", "Split", "|",
               "Toggle Right Panel" }
        << QStringList { "Export to TXT", "Export to CSV", "Export to Excel" }
        << QStringList { "Export to TXT", "Export to CSV", "Export to Excel" } << chartMenu;
}

void AnalyzeExperimentWidgetTest::toolbarContract()
{
    QFETCH(bool, potency);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, toolBar);
    QFETCH(QStringList, viewMenu);
    QFETCH(QStringList, toolBarExports);
    QFETCH(QStringList, exportMenu);
    QFETCH(QStringList, chartMenu);
    // The document and the experiment id have to be chosen together, since each id belongs to the
    // document built for its kind.
    PageFixture fixture(
        potency ? buildWithPotency() : buildTwoPlate(), potency ? potencyExperiment : twoPlateExperiment);
    QCOMPARE(fixture.page->title(), QStringLiteral("Experiment"));
    QCOMPARE(fixture.page->filterValues(), filters);

    // Each place shows the table's exports for the experiment's kind; the page's own among them are
    // exactly those of the place, in their order.
    const QStringList barExports = exportsAt(ExperimentExports::ToolBar, potency);
    QCOMPARE(ownExports(barExports), toolBarExports);
    const QStringList menuExports = exportsAt(ExperimentExports::ExportMenu, potency);
    QCOMPARE(ownExports(menuExports), exportMenu);
    const QStringList chartExports = exportsAt(ExperimentExports::ChartMenu, potency);
    QCOMPARE(ownExports(chartExports), chartMenu);

    QToolBar bar;
    fixture.page->populateToolBar(&bar);
    // Takes the placeholder out and puts the exports in its place, each one position further on so
    // that their order is kept. In both rows it stands at index 5, so the exports go to 5, 6, 7
    // and so on.
    const int exportsPlace = int(toolBar.indexOf("EXPORTS"));
    toolBar.removeAt(exportsPlace);
    for (int i = 0; i < barExports.size(); ++i)
        toolBar.insert(exportsPlace + i, barExports.at(i));
    QCOMPARE(entries(bar.actions()), toolBar);
    QMenu edit;
    fixture.page->populateEditMenu(&edit);
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(entries(edit.actions()), (QStringList { "|", "Toggle Exclude" }));
    QMenu view;
    fixture.page->populateViewMenu(&view);
    QCOMPARE(entries(view.actions()), viewMenu);
    QMenu exports;
    // Disabled beforehand, so that the check below proves the page enables the menu itself and
    // does not just find it enabled. The import menu is treated the same way.
    exports.setEnabled(false);
    fixture.page->populateExportMenu(&exports);
    QVERIFY(exports.isEnabled());
    QCOMPARE(entries(exports.actions()), menuExports);
    QMenu imports;
    imports.setEnabled(false);
    fixture.page->populateImportMenu(&imports);
    QVERIFY(imports.isEnabled());
    QCOMPARE(entries(imports.actions()), QStringList { "Import External Curve..." });
    QCOMPARE(entries(fixture.page->chartContextMenu()->actions()), chartExports);
    QCOMPARE(entries(fixture.page->tableContextMenu()->actions()),
        (QStringList { "Show Replicates", "Hide Replicates" }));
    QCOMPARE(fixture.action("actionFlag_Wells")->shortcut(), QKeySequence(QStringLiteral("O")));
    QCOMPARE(fixture.action("actionFlag_Wells")->toolTip(),
        QStringLiteral("Excludes the selected wells, or includes them if already excluded."));
}

void AnalyzeExperimentWidgetTest::relativePotencyShift_data()
{
    QTest::addColumn<QString>("analyte");
    QTest::addColumn<QString>("curve");
    QTest::newRow("IL-6, Test 1") << il6Name() << test1();
    QTest::newRow("IL-6, Test 2") << il6Name() << test2();
    QTest::newRow("TNF-a, Test 1") << tnfName() << test1();
    QTest::newRow("TNF-a, Test 2") << tnfName() << test2();
}

// Test curves made from the reference by a shift k along the concentration axis show k in the table.
void AnalyzeExperimentWidgetTest::relativePotencyShift()
{
    QFETCH(QString, analyte);
    QFETCH(QString, curve);
    PageFixture fixture(buildWithPotency(), potencyExperiment);
    fixture.page->applyFilterValue(analyte);
    const QAbstractItemModel* table = fixture.page->singleAnalyteView()->model();
    // Attached after the filter is applied; it checks the consistency of the potency rows as they
    // stand and through any later change.
    QAbstractItemModelTester tester(fixture.single, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(table->rowCount(), 3);
    // Counts the matching rows. Without it, a curve name missing from the table would let the test
    // pass with no comparison made.
    int found = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->index(row, 0).data().toString() != curve)
            continue;
        ++found;
        // The shift built into the fixture depends on both the curve and the analyte, so the id
        // has to match the analyte the table is filtered to.
        const double k = potencyOf(curve, analyte == il6Name() ? il6 : tnf);
        // Column 2 holds the potency and columns 3 and 4 the limits of its interval. The edit role
        // gives the number itself, not the text rounded for display.
        const double potency = table->index(row, 2).data(Qt::EditRole).toDouble();
        // The library's parallel-line fit recovers the shift to a few per cent.
        COMPARE_DOUBLE(potency, k, 0.03);
        // The interval has to enclose the estimate; its exact limits are not fixed here.
        QVERIFY(table->index(row, 3).data(Qt::EditRole).toDouble() <= potency);
        QVERIFY(table->index(row, 4).data(Qt::EditRole).toDouble() >= potency);
    }
    QCOMPARE(found, 1);
}

void AnalyzeExperimentWidgetTest::renameFollowsTheObjectName()
{
    PageFixture fixture(buildTwoPlate(), twoPlateExperiment);
    // Renamed through a command, so the page hears of it from the document, and the undo below has
    // to reach the page in the same way.
    QVERIFY(fixture.test->executeCommand(Commands::renameItem(
        twoPlateExperiment, twoPlateExperimentName(), QStringLiteral("Run B"), fixture.test->experiments())));
    QCOMPARE(fixture.page->objectName(), QStringLiteral("Results View: Run B"));
    fixture.test->undoStack()->undo();
    QCOMPARE(fixture.page->objectName(), QStringLiteral("Results View: Experiment 2"));
}

// The column layout saved by "Table Columns" is applied to the single-analyte table; columns it does
// not name keep their places. The units setting gives both tables new delegates.
void AnalyzeExperimentWidgetTest::savedHeaderState()
{
    const auto test = buildTwoPlate();
    // Sample ID is given a place and hidden as well, so the hidden state must take effect together
    // with a saved position.
    ColumnSetting hidden;
    hidden.setVisualIndex(7);
    hidden.setHidden(true);
    ColumnSetting first;
    first.setVisualIndex(0);
    first.setSortSection(true);
    first.setSortOrder(Qt::DescendingOrder);
    // Saved before the page is built, because the layout is expected to be in place as soon as the
    // page is shown. It is stored under the experiment's kind and names the columns by title, not
    // by number.
    test->userConfiguration()->setHeaderState(QStringLiteral("Quantitative"),
        { { QStringLiteral("Sample ID"), hidden }, { QStringLiteral("Result"), first } });
    PageFixture fixture(test, twoPlateExperiment);
    QHeaderView* header = fixture.page->singleAnalyteView()->header();
    QVERIFY(header->isSectionHidden(SingleAnalyteExperimentResultsModel::SampleIdColumn));
    // Visual position 0 must hold the Result column, though its logical index is unchanged. The
    // model's columns keep their numbers, and only the header shows them in another order.
    QCOMPARE(header->logicalIndex(0), int(SingleAnalyteExperimentResultsModel::ResultColumn));
    QCOMPARE(header->sortIndicatorSection(), int(SingleAnalyteExperimentResultsModel::ResultColumn));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The multi-analyte table has a Sample ID column too, but the saved layout does not apply to
    // it.
    QVERIFY(!fixture.page->multiAnalyteView()->header()->isSectionHidden(
        MultiAnalyteExperimentResultsModel::SampleIdColumn));
    // The table is sorted by the saved column.
    QCOMPARE(fixture.single->sortColumn(), int(SingleAnalyteExperimentResultsModel::ResultColumn));
    QCOMPARE(fixture.single->sortOrder(), Qt::DescendingOrder);

    // Kept only to compare the pointer; the old delegate is not used after the setting has
    // changed.
    QAbstractItemDelegate* before = fixture.page->singleAnalyteView()->itemDelegate();
    test->userConfiguration()->setShowUnitsInResultsTable(true);
    QVERIFY(fixture.page->singleAnalyteView()->itemDelegate() != before);
    QVERIFY(qobject_cast<QStyledItemDelegate*>(fixture.page->multiAnalyteView()->itemDelegate()));
}

// The page with the chart above the results (flags shown) and the grid of the multi-analyte mode,
// rendered for a person to look at. With TOVIRA_SCREENSHOT set (under a real X server) the screen
// is taken as well.
void AnalyzeExperimentWidgetTest::pictures()
{
    const auto test = buildTwoPlate();
    test->plates()->setResponse(plate96, CWellLocation(0, 3), 90000.0, il6);
    test->plates()->setRawSignalValues(
        plate384, CWellLocation(2, 1), { { QStringLiteral("Defect Score"), 4.6 } }, il6);
    // The same response as in rowSelectsItsPoint, which lies below the limit of detection, so the
    // picture includes a row without a result.
    test->plates()->setResponse(plate96, CWellLocation(1, 2), 50.2, il6);
    test->experiments()->appendCurve(
        twoPlateExperiment, standard384(), test->analytes()->defaultFitMap(), QColor(214, 39, 40), true);
    PageFixture fixture(test, twoPlateExperiment);
    // Gives the page's tool box a section, so that the side panel appears in the picture with
    // something in it.
    fixture.page->toolBoxWidget()->addItem(
        new QLabel(QStringLiteral("(side sections of the page host)")), QStringLiteral("Curve Editor"));
    fixture.page->singleAnalyteView()->expandAll();
    fixture.page->resize(1500, 1000);
    // The control sets first, where the flags are.
    fixture.page->singleAnalyteView()->scrollTo(
        fixture.wellRow(QStringLiteral("A3"), 0).parent(), QAbstractItemView::PositionAtTop);
    // The window has to be on screen and laid out before it is grabbed, or the picture could show
    // an unfinished layout. The pass through the event loop after it lets queued work finish.
    QVERIFY(QTest::qWaitForWindowExposed(fixture.page.get()));
    QTest::qWait(0);
    const QString folder = pictureFolder();
    // Renders the widget itself, so this works without a visible screen. A failed save, such as in
    // a folder that cannot be written, fails the test.
    QVERIFY(fixture.page->grab().save(folder + QStringLiteral("/experiment_page_single.png")));
    // The screen is taken with an external command whose result is not checked, so a machine
    // without that command still passes the test.
    if (qEnvironmentVariableIsSet("TOVIRA_SCREENSHOT"))
        QProcess::execute(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"),
                folder + QStringLiteral("/screen_single.png") });
    fixture.page->switchToMultiAnalyteMode();
    // Applied after the switch, since it names a statistic and would be taken for an analyte in
    // single-analyte mode.
    fixture.page->applyFilterValue(QStringLiteral("Result"));
    fixture.page->multiAnalyteView()->expandAll();
    QTest::qWait(0);
    QVERIFY(fixture.page->grab().save(folder + QStringLiteral("/experiment_page_multi.png")));
    QVERIFY(fixture.page->analyteGrid()->grab().save(folder + QStringLiteral("/analyte_grid.png")));
    if (qEnvironmentVariableIsSet("TOVIRA_SCREENSHOT"))
        QProcess::execute(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"),
                folder + QStringLiteral("/screen_multi.png") });
}

// Creates the application object that widgets need and runs the slots. The moc output is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AnalyzeExperimentWidgetTest)
#include "tst_analyzeexperimentwidget.moc"
