// The two property tables of the curve editor: the nine properties of one curve for one analyte and
// the fit of every analyte. A fit edit is one "Change Curve Parameters" command that changes that
// analyte's entry only; edits are possible only for a curve that is shown.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CustomDataRole.h"
#include "DisplayFormatProxyModel.h"
#include "FormatRule.h"
#include "MultiAnalyteCurveDataModel.h"
#include "QAuditTrail.h"
#include "SingleAnalyteCurveDataModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// Permits everything except EditLayout, which it grants a limited number of times. This lets a
// test withdraw the permission between setting up a model and editing through it.
class WithdrawnPolicy : public PermissionPolicy
{
public:
    // How many more EditLayout questions get a yes. It is counted down on refusals too and may
    // fall below zero, which still refuses.
    int grants = 1;
    // The count drops only when the code is EditLayout, because the left side settles all other
    // codes. With grants at 1 the first question compares 1 > 0 and is granted, the second
    // compares 0 > 0 and is refused.
    bool hasPermission(int code) override { return code != SecurityPolicy::EditLayout || grants-- > 0; }
};

// Column 1 holds what the tests care about; column 0 is the property's name.
QVariant value(const QAbstractItemModel& model, int row, int role = Qt::DisplayRole)
{
    return model.index(row, 1).data(role);
}

// Read from the document and not from a model under test, so that an edit is judged by what was
// stored.
CCurveFitMap fitMap(CTest& test, int curve)
{
    return test.experiments()->byId(experiment)->curves().at(curve).fitMap();
}

} // namespace

// Both models are built anew for each test over one document with two curves and two analytes. The
// tests change the document or the models and then compare the cells with figures asked from the
// document itself.
class tst_CurvePropertyModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void init();
    void cleanup();

    void nineRowsOfOneCurve_data();
    void nineRowsOfOneCurve();
    void missingFiguresShowNA();
    void unfittedCurveShowsNAForEveryFigure_data();
    void unfittedCurveShowsNAForEveryFigure();
    void noCurveShowsNothing_data();
    void noCurveShowsNothing();
    void fitEditChangesOneAnalyte();
    void fitEditsThatChangeNothing_data();
    void fitEditsThatChangeNothing();
    void fitCellEditableOnlyForAShownCurve_data();
    void fitCellEditableOnlyForAShownCurve();
    void refusedFitEditFails();
    void followsPlatesAndRenames();
    void displayedThroughTheFormatProxy();
    void multiRowsPerAnalyte();
    void multiFitEdit();
    void multiWithoutAnalytesOrCurve();

private:
    QSharedPointer<CTest> m_test;
    // Kept here so that a test can withdraw a permission after the document and the models were
    // built with it.
    QSharedPointer<PermissionPolicy> m_policy;
    std::unique_ptr<SingleAnalyteCurveDataModel> m_single;
    std::unique_ptr<MultiAnalyteCurveDataModel> m_multi;
    // The testers watch the models by pointer, so they must be gone before the models are.
    // Declaring them after the models also gives that order on destruction.
    std::unique_ptr<QAbstractItemModelTester> m_singleTester;
    std::unique_ptr<QAbstractItemModelTester> m_multiTester;
};

void tst_CurvePropertyModels::init()
{
    // The policy comes first because build() takes it. The models need both the document and its
    // second curve.
    m_policy = QSharedPointer<PermissionPolicy>::create();
    m_test = build(m_policy);
    addSecondCurve(*m_test);
    m_single = std::make_unique<SingleAnalyteCurveDataModel>(experiment, m_test);
    m_multi = std::make_unique<MultiAnalyteCurveDataModel>(experiment, m_test);
    // The tester follows the model's signals and checks its structure on each change. In QtTest
    // mode a broken model rule fails the test that is running.
    m_singleTester = std::make_unique<QAbstractItemModelTester>(
        m_single.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_multiTester = std::make_unique<QAbstractItemModelTester>(
        m_multi.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_CurvePropertyModels::cleanup()
{
    // Taken down from the outside in: testers, then models, then the document they read.
    m_singleTester.reset();
    m_multiTester.reset();
    m_single.reset();
    m_multi.reset();
    m_test.reset();
}

void tst_CurvePropertyModels::nineRowsOfOneCurve_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("analyte");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("fit");
    // The rows give the fit stored for that curve and analyte, which the test uses to ask the
    // document for the matching fitted curve.
    QTest::newRow("first curve, IL-6") << 0 << il6 << "Standard 1"
                                       << "4PL";
    QTest::newRow("second curve, IL-6") << 1 << il6 << "Standard 2"
                                        << "5PL";
    QTest::newRow("second curve, TNF-a") << 1 << tnf << "Standard 2"
                                         << "4PL";
}

void tst_CurvePropertyModels::nineRowsOfOneCurve()
{
    QFETCH(int, curve);
    QFETCH(int, analyte);
    QFETCH(QString, group);
    QFETCH(QString, fit);
    QCOMPARE(m_single->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Property"));
    QCOMPARE(m_single->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    m_single->setAnalyteId(analyte);
    m_single->setCurveIndex(curve);
    // Both an analyte and a curve have to be set before anything is shown.
    QVERIFY(m_single->isShowingCurve());

    const QStringList names { "Group", "Fit", "Equation", "Weighting", "LLoQ", "MDD", "LoD", "RSquared",
        "Slope" };
    QCOMPARE(m_single->rowCount(), 9);
    for (int row = 0; row < 9; ++row)
        QCOMPARE(m_single->index(row, 0).data().toString(), names.at(row));

    // The expected figures come from the document's own fit for the same group, fit and analyte,
    // so no computed numbers are written down here.
    const StandardCurve fitted
        = m_test->plates()->standardCurve(group, CCurveFit::curveFitStringToEnum(fit), analyte);
    // Makes sure the comparison below is between real figures; a missing one would show as "N/A"
    // in the cell.
    QVERIFY(fitted.lloq() > 0 && fitted.mdd() > 0);
    QCOMPARE(value(*m_single, 0).toString(), group);
    QCOMPARE(value(*m_single, 1).toString(), fit);
    QCOMPARE(value(*m_single, 1, Qt::EditRole).toString(), fit);
    QCOMPARE(value(*m_single, 2).toString(), fitted.equation());
    QCOMPARE(value(*m_single, 3).toString(), QStringLiteral("1/y^2"));
    // The model gives plain numbers. Rounding and text are left to the format proxy.
    QCOMPARE(value(*m_single, 4), QVariant(fitted.lloq()));
    QCOMPARE(value(*m_single, 5), QVariant(fitted.mdd()));
    QCOMPARE(value(*m_single, 7), QVariant(fitted.rSquared()));
    QCOMPARE(value(*m_single, 8), QVariant(fitted.slope()));

    const QStringList columnNames { "LLoQ", "MDD", "LoD", "RSquared", "Slope" };
    for (int row = 0; row < 9; ++row) {
        // Rows 2 to 8 carry the analyte id except row 7. Row 6 (LoD) has it, while row 7
        // (RSquared) and the group and fit rows have none.
        const bool analyteRow = row >= 2 && row != 7;
        // Rows without an analyte must give an invalid value, not an id of 0 or -1 that could pass
        // for one.
        QCOMPARE(value(*m_single, row, AnalyteIdRole), analyteRow ? QVariant(analyte) : QVariant());
        QCOMPARE(
            value(*m_single, row, ColumnNameRole), row >= 4 ? QVariant(columnNames.at(row - 4)) : QVariant());
    }
}

void tst_CurvePropertyModels::missingFiguresShowNA()
{
    // TNF-a on the first curve has no LoD; an empty fit map counts as 4PL.
    m_single->setAnalyteId(tnf);
    m_single->setCurveIndex(0);
    // The document marks a missing LoD with -1, and the model must turn that into "N/A" instead of
    // showing the number.
    QCOMPARE(m_test->plates()->standardCurve(standard96(), CCurveFit::FourPL, tnf).lod(), -1.0);
    QCOMPARE(value(*m_single, 6).toString(), QStringLiteral("N/A"));
    QVERIFY(value(*m_single, 7).canConvert<double>());

    m_test->experiments()->replaceCurve(experiment, 0, standard96(), {}, QColor(Qt::blue), true);
    QCOMPARE(value(*m_single, 1).toString(), QStringLiteral("4PL"));
    QCOMPARE(value(*m_single, 3).toString(), QStringLiteral("1/y^2"));

    // A Linear fit computes no LLoQ and no MDD.
    m_test->experiments()->replaceCurve(
        experiment, 0, standard96(), { { tnf, CCurveFit::Linear } }, QColor(Qt::blue), true);
    // The model refreshed itself: nothing was set on it since the document's curve was replaced.
    QCOMPARE(value(*m_single, 1).toString(), QStringLiteral("Linear"));
    QCOMPARE(value(*m_single, 4).toString(), QStringLiteral("N/A"));
    QCOMPARE(value(*m_single, 5).toString(), QStringLiteral("N/A"));
}

void tst_CurvePropertyModels::unfittedCurveShowsNAForEveryFigure_data()
{
    QTest::addColumn<bool>("falling");
    QTest::newRow("rising") << false;
    QTest::newRow("falling (competitive)") << true;
}

void tst_CurvePropertyModels::unfittedCurveShowsNAForEveryFigure()
{
    QFETCH(bool, falling);
    // The standards lose their expected concentrations, as in an export that gives none; falling
    // responses (lowest at the highest concentration) make the assay competitive.
    CPlates* plates = m_test->plates();
    // The wells whose concentrations give the standard curve its fit.
    const QList<CWellLocation> standards = block(0, 7, 0, 1);
    if (falling) {
        for (const CWellLocation& well : standards) {
            // This loop must run before the concentrations are cleared below, since it reads each
            // well's expected concentration to work out the response.
            const double expected = plates->byId(plate96)->well(well).expectedConcentration(il6);
            // Turns the curve upside down: the higher the response the formula gives, the lower
            // the one stored. A formula value of 30000 becomes 10000.
            plates->setResponse(plate96, well, 40000.0 - fourPL(il6, expected), il6);
        }
    }
    // With every expected concentration at 0 there is nothing to fit against, so the curve has no
    // fit.
    for (const CWellLocation& well : standards)
        plates->setExpectedConcentration(plate96, well, 0.0, il6);
    const StandardCurve curve = plates->standardCurve(standard96(), CCurveFit::FourPL, il6);
    QVERIFY(!curve.hasFit());
    // The direction of the responses is known even without a fit.
    QCOMPARE(curve.isCompetitive(), falling);
    // Without a fit the slope reads -1, a number that could pass for the real slope of a falling
    // curve. The table must still show "N/A", as the loop below checks.
    QCOMPARE(curve.slope(), -1.0);

    m_single->setAnalyteId(il6);
    m_single->setCurveIndex(0);
    const QStringList figures { "LLoQ", "MDD", "LoD", "RSquared", "Slope" };
    for (int row = 4; row < 9; ++row) {
        QCOMPARE(m_single->index(row, 0).data().toString(), figures.at(row - 4));
        // Compared as a QVariant, so the cell must hold the text itself and not a number that is
        // merely displayed that way.
        QCOMPARE(value(*m_single, row), QVariant(QStringLiteral("N/A")));
    }
    // Through the display rules too: the text stays a text, never "0.00" or "-1.00".
    DisplayFormatProxyModel proxy(m_test);
    proxy.setSourceModel(m_single.get());
    for (int row = 4; row < 9; ++row)
        QCOMPARE(proxy.index(row, 1).data().toString(), QStringLiteral("N/A"));
}

void tst_CurvePropertyModels::noCurveShowsNothing_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("analyte");
    QTest::newRow("no curve") << -1 << il6;
    // The document has two curves, at 0 and 1, so 2 is the first position past the end.
    QTest::newRow("curve beyond the list") << 2 << il6;
    QTest::newRow("no analyte") << 0 << -1;
    QTest::newRow("an analyte the test lacks") << 0 << 42;
}

void tst_CurvePropertyModels::noCurveShowsNothing()
{
    QFETCH(int, curve);
    QFETCH(int, analyte);
    // Starts from a curve that is shown, so that losing it is a real change and has to be
    // signalled.
    m_single->setAnalyteId(il6);
    m_single->setCurveIndex(0);
    QSignalSpy changed(m_single.get(), &QAbstractItemModel::dataChanged);
    m_single->setAnalyteId(analyte);
    m_single->setCurveIndex(curve);
    QVERIFY(!m_single->isShowingCurve());
    // The cells are empty here, not "N/A": that text is kept for a shown curve that lacks a
    // figure.
    for (int row = 0; row < 9; ++row)
        QVERIFY(!value(*m_single, row).isValid());
    QVERIFY(!value(*m_single, 1, Qt::EditRole).isValid());
    // The column name belongs to the row and not to the curve, so it stays available.
    QCOMPARE(value(*m_single, 4, ColumnNameRole).toString(), QStringLiteral("LLoQ"));
    // Whichever of the two setters took the curve away, the last signal must cover the whole value
    // column, rows 0 to 8, or a view would keep old figures.
    QCOMPARE(changed.last().at(0).value<QModelIndex>(), m_single->index(0, 1));
    QCOMPARE(changed.last().at(1).value<QModelIndex>(), m_single->index(8, 1));
}

void tst_CurvePropertyModels::fitEditChangesOneAnalyte()
{
    m_single->setAnalyteId(tnf);
    m_single->setCurveIndex(1);
    QVERIFY(m_single->setData(m_single->index(1, 1), QStringLiteral("Robust 4PL"), Qt::EditRole));
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Change Curve Parameters"));
    // One edit makes one command and one audit entry.
    QCOMPARE(m_test->auditTrail()->count(), 1);
    QCOMPARE(
        fitMap(*m_test, 1), (CCurveFitMap { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::Robust4PL } }));
    // The first curve has an entry for the same analyte and must not be touched.
    QCOMPARE(fitMap(*m_test, 0), (CCurveFitMap { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } }));
    QCOMPARE(value(*m_single, 1).toString(), QStringLiteral("Robust 4PL"));
    // The weighting is derived from the fit, so row 3 changes along with row 1.
    QCOMPARE(value(*m_single, 3).toString(), QStringLiteral("1/median"));
    // A fit edit must keep the rest of the curve: its colour and its list of sample groups.
    QCOMPARE(m_test->experiments()->byId(experiment)->curveColor(1), secondCurveColor());
    QCOMPARE(m_test->experiments()->byId(experiment)->sampleGroups(1),
        (QStringList { standard384(), control384(), unknown384() }));

    m_test->undoStack()->undo();
    QCOMPARE(fitMap(*m_test, 1), (CCurveFitMap { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FourPL } }));
    // The undo acts on the document alone; the model has to pick the old fit up from there.
    QCOMPARE(value(*m_single, 1).toString(), QStringLiteral("4PL"));
    QCOMPARE(value(*m_single, 3).toString(), QStringLiteral("1/y^2"));
}

void tst_CurvePropertyModels::fitEditsThatChangeNothing_data()
{
    QTest::addColumn<QVariant>("edit");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("row");
    // Choosing the fit already shown is reported as no edit, so it leaves no empty command on the
    // undo stack.
    QTest::newRow("the fit it shows") << QVariant(QStringLiteral("4PL")) << int(Qt::EditRole) << 1;
    QTest::newRow("an unknown fit") << QVariant(QStringLiteral("6PL")) << int(Qt::EditRole) << 1;
    QTest::newRow("an empty text") << QVariant(QString()) << int(Qt::EditRole) << 1;
    // 5PL would be a real change for this curve, so the role alone makes this edit fail. The next
    // row does the same with the wrong property.
    QTest::newRow("another role") << QVariant(QStringLiteral("5PL")) << int(Qt::ToolTipRole) << 1;
    QTest::newRow("another row") << QVariant(QStringLiteral("5PL")) << int(Qt::EditRole) << 3;
}

void tst_CurvePropertyModels::fitEditsThatChangeNothing()
{
    QFETCH(QVariant, edit);
    QFETCH(int, role);
    QFETCH(int, row);
    m_single->setAnalyteId(il6);
    m_single->setCurveIndex(0);
    QVERIFY(!m_single->setData(m_single->index(row, 1), edit, role));
    QCOMPARE(m_test->undoStack()->count(), 0);
    QCOMPARE(fitMap(*m_test, 0), (CCurveFitMap { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } }));
}

void tst_CurvePropertyModels::fitCellEditableOnlyForAShownCurve_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("analyte");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("editable");
    // The one row that may be edited. Each row after it breaks a single condition, either the
    // permission or the position.
    QTest::newRow("shown curve") << 0 << il6 << true << true;
    QTest::newRow("without 104") << 0 << il6 << false << false;
    QTest::newRow("curve -1") << -1 << il6 << true << false;
    QTest::newRow("curve past the end") << 2 << il6 << true << false;
    QTest::newRow("analyte -1") << 0 << -1 << true << false;
}

void tst_CurvePropertyModels::fitCellEditableOnlyForAShownCurve()
{
    QFETCH(int, curve);
    QFETCH(int, analyte);
    QFETCH(bool, granted);
    QFETCH(bool, editable);
    // The models already exist at this point, so they must ask the policy when needed and not
    // remember an earlier answer.
    m_policy->setPermission(SecurityPolicy::EditLayout, granted);
    m_single->setAnalyteId(analyte);
    m_single->setCurveIndex(curve);
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Of the 18 cells the value cell of the fit row is the only one that may ever be
            // editable.
            const bool fitCell = row == 1 && column == 1;
            QCOMPARE(bool(m_single->flags(m_single->index(row, column)) & Qt::ItemIsEditable),
                fitCell && editable);
        }
    }
    // setData() has to refuse by itself and not count on a view having looked at the flags first.
    // "Cubic Spline" is a valid new fit, so nothing but the row's condition can stop it.
    QCOMPARE(
        m_single->setData(m_single->index(1, 1), QStringLiteral("Cubic Spline"), Qt::EditRole), editable);
    QCOMPARE(m_test->undoStack()->count(), editable ? 1 : 0);
    // No curve -1 and no analyte -1 ever reach a fit map.
    for (int i = 0; i < 2; ++i)
        QVERIFY(!fitMap(*m_test, i).contains(-1));
}

void tst_CurvePropertyModels::refusedFitEditFails()
{
    auto policy = QSharedPointer<WithdrawnPolicy>::create();
    // A document of its own, because the one from init() was built with another policy.
    auto test = build(policy);
    SingleAnalyteCurveDataModel single(experiment, test);
    single.setAnalyteId(il6);
    single.setCurveIndex(0);
    MultiAnalyteCurveDataModel multi(experiment, test);
    multi.setCurveIndex(0);
    // Set after the models are ready, so questions asked during set-up do not matter. From here on
    // each EditLayout question is refused.
    policy->grants = 0;
    QVERIFY(!single.setData(single.index(1, 1), QStringLiteral("5PL"), Qt::EditRole));
    QVERIFY(!multi.setData(multi.index(0, 1), QStringLiteral("5PL"), Qt::EditRole));
    // After a refusal the cells still show the stored fit, not the one that was tried.
    QCOMPARE(value(single, 1).toString(), QStringLiteral("4PL"));
    QCOMPARE(multi.index(0, 1).data().toString(), QStringLiteral("4PL"));
    QCOMPARE(test->undoStack()->count(), 0);
}

void tst_CurvePropertyModels::followsPlatesAndRenames()
{
    m_single->setAnalyteId(il6);
    m_single->setCurveIndex(0);
    // A standard well's response: the curve is refitted and the figures follow.
    m_test->plates()->setResponse(plate96, CWellLocation(QStringLiteral("G1")), 900.0, il6);
    // Asked for after the response changed, so it is the new fit that the cells must match,
    // without any call on the model in between.
    const StandardCurve refitted = m_test->plates()->standardCurve(standard96(), CCurveFit::FourPL, il6);
    QCOMPARE(value(*m_single, 7), QVariant(refitted.rSquared()));
    QCOMPARE(value(*m_single, 2).toString(), refitted.equation());

    // The curve names its group, so a rename has to reach the curve as well as the cell that shows
    // it.
    QVERIFY(m_test->plates()->renameGroup(standard96(), QStringLiteral("Calibrator")));
    QCOMPARE(value(*m_single, 0).toString(), QStringLiteral("Calibrator"));
}

void tst_CurvePropertyModels::displayedThroughTheFormatProxy()
{
    m_single->setAnalyteId(il6);
    m_single->setCurveIndex(0);
    DisplayFormatProxyModel proxy(m_test);
    proxy.setSourceModel(m_single.get());
    const StandardCurve fitted = m_test->plates()->standardCurve(standard96(), CCurveFit::FourPL, il6);
    // The proxy shows numbers with two decimals, so 12.345678 reads "12.35".
    QCOMPARE(proxy.index(4, 1).data().toString(), QString::number(fitted.lloq(), 'f', 2));
    QCOMPARE(proxy.index(7, 1).data().toString(), QString::number(fitted.rSquared(), 'f', 2));
    // Texts pass through the proxy unchanged.
    QCOMPARE(proxy.index(0, 1).data().toString(), standard96());
    QCOMPARE(proxy.index(1, 1).data().toString(), QStringLiteral("4PL"));
    // LLoQ, MDD and LoD carry the analyte's units; RSquared and the slope none.
    for (int row : { 4, 5, 6 })
        QCOMPARE(proxy.index(row, 1).data(UnitsRole).toString(), QStringLiteral("pg/mL"));
    // The slope row carries an analyte id yet has no units, so the id alone must not bring them.
    for (int row : { 7, 8 })
        QVERIFY(!proxy.index(row, 1).data(UnitsRole).isValid());
}

void tst_CurvePropertyModels::multiRowsPerAnalyte()
{
    // Until a curve is chosen the table has no rows, even though the document has analytes.
    QCOMPARE(m_multi->rowCount(), 0);
    QCOMPARE(m_multi->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Analyte"));
    QCOMPARE(m_multi->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Fit"));
    m_multi->setCurveIndex(1);
    QCOMPARE(m_multi->rowCount(), 2);
    QCOMPARE(m_multi->index(0, 0).data().toString(), il6Name());
    QCOMPARE(m_multi->index(1, 0).data().toString(), tnfName());
    QCOMPARE(m_multi->index(0, 1).data().toString(), QStringLiteral("5PL"));
    QCOMPARE(m_multi->index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("5PL"));
    QCOMPARE(m_multi->index(1, 1).data().toString(), QStringLiteral("4PL"));
    // The row's analyte id tells an edit which entry of the fit map to change.
    QCOMPARE(m_multi->index(0, 1).data(AnalyteIdRole).toInt(), il6);
    QCOMPARE(m_multi->index(1, 1).data(AnalyteIdRole).toInt(), tnf);
    for (int row = 0; row < 2; ++row) {
        QVERIFY(!(m_multi->flags(m_multi->index(row, 0)) & Qt::ItemIsEditable));
        QVERIFY(m_multi->flags(m_multi->index(row, 1)) & Qt::ItemIsEditable);
    }
    // Refused while the model is in use: the next call to flags() must already see it.
    m_policy->refuse(SecurityPolicy::EditLayout);
    QVERIFY(!(m_multi->flags(m_multi->index(0, 1)) & Qt::ItemIsEditable));

    m_test->analytes()->rename(tnf, QStringLiteral("TNF-alpha"));
    QCOMPARE(m_multi->index(1, 0).data().toString(), QStringLiteral("TNF-alpha"));
}

void tst_CurvePropertyModels::multiFitEdit()
{
    m_multi->setCurveIndex(0);
    // Row 1 is the second analyte, so the first one's 4PL has to survive the edit.
    QVERIFY(m_multi->setData(m_multi->index(1, 1), QStringLiteral("Linear"), Qt::EditRole));
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Change Curve Parameters"));
    QCOMPARE(fitMap(*m_test, 0), (CCurveFitMap { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::Linear } }));
    QCOMPARE(m_multi->index(1, 1).data().toString(), QStringLiteral("Linear"));
    // Three edits that must fail: the fit just set, a name that is no fit, and the analyte's name
    // column. The count below stays at 1.
    QVERIFY(!m_multi->setData(m_multi->index(1, 1), QStringLiteral("Linear"), Qt::EditRole));
    QVERIFY(!m_multi->setData(m_multi->index(1, 1), QStringLiteral("Quadratic"), Qt::EditRole));
    QVERIFY(!m_multi->setData(m_multi->index(1, 0), QStringLiteral("5PL"), Qt::EditRole));
    QCOMPARE(m_test->undoStack()->count(), 1);
    m_test->undoStack()->undo();
    QCOMPARE(m_multi->index(1, 1).data().toString(), QStringLiteral("4PL"));
}

void tst_CurvePropertyModels::multiWithoutAnalytesOrCurve()
{
    // The document has curves 0 and 1, so position 5 is treated like no curve.
    m_multi->setCurveIndex(5);
    QCOMPARE(m_multi->rowCount(), 0);
    auto bare = newTest();
    const int id = bare->experiments()->add(QStringLiteral("Bare"));
    // The curve exists, but the document has no analytes, so a valid curve position still gives no
    // rows.
    bare->experiments()->appendCurve(id, QStringLiteral("Std"), {}, QColor(Qt::red), false);
    MultiAnalyteCurveDataModel multi(id, bare);
    multi.setCurveIndex(0);
    QCOMPARE(multi.rowCount(), 0);
    SingleAnalyteCurveDataModel single(id, bare);
    // No analyte was set, so the curve alone does not make the table show anything.
    single.setCurveIndex(0);
    QVERIFY(!single.isShowingCurve());
    QVERIFY(!value(single, 0).isValid());
}

QTEST_MAIN(tst_CurvePropertyModels)
#include "tst_curvepropertymodels.moc"
