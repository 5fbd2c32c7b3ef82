/*
 * Tests CTest, which ties plates, experiments, analytes, configuration, an undo stack, an audit
 * trail and a curve-fitting bridge together. Edits go through executeCommand(), which either puts
 * the command on the undo stack and signals wasChanged, or deletes it and leaves the data alone;
 * ToyCommand makes both outcomes visible through an integer and a deletion flag. Other tests
 * change one part, such as the data type or the user configuration, and check that labels, flag
 * rules, display rules or fitted curves follow. Each test function builds its own CTest, so no
 * edits carry over between them.
 */
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CommandPermission.h"
#include "CurveFittingApi.h"
#include "CurveFixture.h"
#include "FakeSecurityPolicy.h"
#include "Fallible.h"
#include "QAuditTrail.h"
#include "QCompositeCommand.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

using namespace CurveFixture;

namespace {

// A tiny edit of one integer that names its permission and may declare itself invalid.
class ToyCommand : public QUndoCommand, public ICommandPermission, public Fallible
{
public:
    // The old value is read here and not in redo(), so undo() restores what the integer held when
    // the command was built.
    ToyCommand(int* value, int newValue, SecurityPolicy::Permission permission, bool valid, bool* deleted,
        QUndoCommand* parent = nullptr)
        : QUndoCommand(QStringLiteral("Toy"), parent)
        , m_value(value)
        , m_old(*value)
        , m_new(newValue)
        , m_permission(permission)
        , m_valid(valid)
        , m_deleted(deleted)
    {
    }
    ~ToyCommand() override { *m_deleted = true; }

    // QUndoStack::push() calls redo(), so an accepted edit takes effect on the push. Neither
    // override calls the base class, which would run the children, so a ToyCommand changes only
    // its own integer.
    void redo() override { *m_value = m_new; }
    void undo() override { *m_value = m_old; }
    SecurityPolicy::Permission requiredPermission() const override { return m_permission; }
    bool isValid() override { return m_valid; }

private:
    int* m_value;
    int m_old;
    int m_new;
    SecurityPolicy::Permission m_permission;
    bool m_valid;
    bool* m_deleted;
};

// Without an argument the policy passed on is null; tests that rely on this expect EditLayout
// commands to be accepted.
QSharedPointer<CTest> newTest(QSharedPointer<SecurityPolicy> policy = {})
{
    return QSharedPointer<CTest>::create(policy, instrumentConfiguration(), userConfiguration(), false);
}

} // namespace

class TestCTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once, before the first test function.
    void initTestCase() { startUpLikeTheProgram(); }

    void defaults()
    {
        CTest test;
        QVERIFY(test.isTemplate());
        QCOMPARE(test.dataType(), QStringLiteral("Generic"));
        QCOMPARE(test.responseLabel(), QStringLiteral("Response"));
        QCOMPARE(test.undoStack()->undoLimit(), 100);
        QCOMPARE(test.plates()->count(), 0);
        QCOMPARE(test.experiments()->count(), 0);
        QCOMPARE(test.analytes()->count(), 0);
        QVERIFY(!test.isModified());
        QVERIFY(test.securityPolicy());
        QVERIFY(test.instrumentConfiguration());
        QVERIFY(test.userConfiguration());
        QVERIFY(test.curveFittingApi());
        // These compare identity: the plates must work with the test's own bridge, analytes and
        // undo stack, since separate objects would let the parts drift apart.
        QCOMPARE(test.plates()->curveFittingApi(), test.curveFittingApi());
        QCOMPARE(test.plates()->analytes(), test.analytes());
        QCOMPARE(test.plates()->undoStack(), test.undoStack());
        // Unlike the plates, the analytes have no undo stack.
        QVERIFY(!test.analytes()->undoStack());
        QCOMPARE(test.experiments()->auditTrail(), test.auditTrail());
    }

    void auditTrailKnowsThePolicysUser()
    {
        const QSharedPointer<CTest> test
            = newTest(QSharedPointer<FakeSecurityPolicy>::create(QStringLiteral("alice")));
        // The trail takes its user name from the policy given at construction.
        QCOMPARE(test->auditTrail()->userName(), QStringLiteral("alice"));
        AuditTrailEntry entry;
        entry.setDescription(QStringLiteral("Signed"));
        test->addAuditTrailEntry(entry);
        QCOMPARE(test->auditTrail()->count(), 1);
    }

    void responseLabelOfDataType_data()
    {
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("label");
        QTest::newRow("Luminex") << QStringLiteral("Luminex") << QStringLiteral("MFI");
        // The match is case-sensitive: "luminex" is kept as the data type but gets the general
        // label.
        QTest::newRow("luminex") << QStringLiteral("luminex") << QStringLiteral("Response");
        QTest::newRow("RovurIRI") << QStringLiteral("RovurIRI") << QStringLiteral("Response");
    }

    void responseLabelOfDataType()
    {
        QFETCH(QString, dataType);
        QFETCH(QString, label);
        CTest test;
        test.setDataType(dataType);
        QCOMPARE(test.dataType(), dataType);
        QCOMPARE(test.responseLabel(), label);
    }

    void commandsAcceptedAndRefused()
    {
        const QSharedPointer<CTest> test = newTest();
        QSignalSpy changed(test.data(), &CTest::wasChanged);
        int value = 1;
        bool deleted = false;

        // An invalid command is deleted on refusal, so executeCommand() owns the pointer whether
        // it succeeds or not, and a caller must not delete or reuse it.
        QVERIFY(
            !test->executeCommand(new ToyCommand(&value, 2, SecurityPolicy::EditLayout, false, &deleted)));
        QVERIFY(deleted);
        QCOMPARE(value, 1);
        QCOMPARE(test->undoStack()->count(), 0);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!test->isModified());

        deleted = false;
        QVERIFY(test->executeCommand(new ToyCommand(&value, 2, SecurityPolicy::EditLayout, true, &deleted)));
        QVERIFY(!deleted);
        QCOMPARE(value, 2);
        QVERIFY(test->isModified());
        QCOMPARE(changed.size(), 1);
        // Undoing returns to the unmodified state, and this counts as a change too: the second
        // wasChanged.
        test->undoStack()->undo();
        QCOMPARE(value, 1);
        QVERIFY(!test->isModified());
        QCOMPARE(changed.size(), 2);

        test->undoStack()->redo();
        // Clears the modified state while the edit stays applied, so unmodified does not imply an
        // empty stack.
        test->setModified(false);
        QVERIFY(!test->isModified());
        QVERIFY(!test->executeCommand(nullptr));
    }

    void policyThatDeniesRefusesCommands()
    {
        // The set lists the permissions that are denied: EditLayout is refused below, while
        // AnalyzeData passes.
        const QSharedPointer<CTest> test = newTest(QSharedPointer<FakeSecurityPolicy>::create(
            QStringLiteral("bob"), QSet<int> { SecurityPolicy::EditLayout }));
        QSignalSpy changed(test.data(), &CTest::wasChanged);
        int value = 1;
        bool deleted = false;
        // Has to come before the call that warns. QTest fails the test if the message never
        // arrives, so this also checks that the refusal is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Command refused")));
        QVERIFY(!test->executeCommand(new ToyCommand(&value, 2, SecurityPolicy::EditLayout, true, &deleted)));
        QVERIFY(deleted);
        QCOMPARE(value, 1);
        QCOMPARE(test->undoStack()->count(), 0);
        QCOMPARE(changed.size(), 0);

        // A refused child refuses the whole edit.
        deleted = false;
        bool childDeleted = false;
        // AnalyzeData is allowed, so the parent alone would pass and the refusal can only come
        // from its child.
        auto* parent = new ToyCommand(&value, 3, SecurityPolicy::AnalyzeData, true, &deleted);
        new ToyCommand(&value, 4, SecurityPolicy::EditLayout, true, &childDeleted, parent);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Command refused")));
        QVERIFY(!test->executeCommand(parent));
        // A QUndoCommand deletes its children, so dropping the parent sets both flags.
        QVERIFY(deleted && childDeleted);
        QCOMPARE(value, 1);

        deleted = false;
        QVERIFY(test->executeCommand(new ToyCommand(&value, 5, SecurityPolicy::AnalyzeData, true, &deleted)));
        QCOMPARE(value, 5);
        // A count of 1 also shows that neither refusal emitted the signal.
        QCOMPARE(changed.size(), 1);
    }

    // Every part of an edit passes the check: a child that fails its own refuses the whole edit,
    // and a container left without edits is no edit at all.
    void gateChecksEveryPartOfAnEdit_data()
    {
        QTest::addColumn<bool>("childValid");
        QTest::addColumn<bool>("withChild");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("valid child") << true << true << true;
        QTest::newRow("child fails its check") << false << true << false;
        // childValid has no effect in this row, as no child is created.
        QTest::newRow("no child") << true << false << false;
    }

    void gateChecksEveryPartOfAnEdit()
    {
        QFETCH(bool, childValid);
        QFETCH(bool, withChild);
        QFETCH(bool, accepted);
        const QSharedPointer<CTest> test = newTest();
        int value = 1;
        bool childDeleted = false;
        auto* container = new QCompositeCommand(QStringLiteral("Several"));
        // Passing the container as parent gives it ownership of the child, so the bare new needs
        // no matching delete.
        if (withChild)
            new ToyCommand(&value, 2, SecurityPolicy::EditLayout, childValid, &childDeleted, container);
        QCOMPARE(test->executeCommand(container), accepted);
        QCOMPARE(test->undoStack()->count(), accepted ? 1 : 0);
        QCOMPARE(value, accepted ? 2 : 1);
        // True only for the row with the failing child, which is deleted along with its container.
        QCOMPARE(childDeleted, withChild && !accepted);
        QCOMPARE(test->isModified(), accepted);
    }

    void autoFlagRules()
    {
        const QSharedPointer<CTest> test = newTest();
        const QString recovery = QStringLiteral("Recovery");
        FlagRuleMap rules;
        // Rules are grouped by data type. A final false makes a rule inactive; rules without that
        // argument are active.
        rules.insert(QStringLiteral("Generic"),
            { FlagDataRule(recovery, FlagDataRule::LessThan, 0.9, false),
                FlagDataRule(recovery, FlagDataRule::LessThan, 0.8),
                FlagDataRule(recovery, FlagDataRule::LessThan, 0.7),
                FlagDataRule(QStringLiteral("Result CV"), FlagDataRule::GreaterThan, 0.2) });
        rules.insert(QStringLiteral("RovurIRI"),
            { FlagDataRule(QStringLiteral("Noise"), FlagDataRule::LessThan, 5),
                FlagDataRule(QStringLiteral("Idle"), FlagDataRule::LessThan, 1, false) });
        test->userConfiguration()->setAutoFlagRules(rules);
        test->setDataType(QStringLiteral("Generic"));

        // 0.5 is below all three limits. The inactive 0.9 is skipped, and 0.8, listed before 0.7,
        // supplies the text.
        const AutoFlagResult low = test->autoFlag(0.5, recovery);
        QVERIFY(low.flagged);
        QCOMPARE(low.text, QStringLiteral("Recovery is < 80.0%"));
        // Matched only by the inactive rule.
        QVERIFY(!test->autoFlag(0.85, recovery).flagged);
        // Rule names are case-sensitive, so this one matches nothing.
        QVERIFY(!test->autoFlag(0.5, QStringLiteral("recovery")).flagged);
        // 0.1 does not exceed 0.2, and without a match the text stays empty.
        QVERIFY(!test->autoFlag(0.1, QStringLiteral("Result CV")).flagged);
        QVERIFY(test->autoFlag(0.1, QStringLiteral("Result CV")).text.isEmpty());
        QCOMPARE(
            test->autoFlag(0.5, QStringLiteral("Result CV")).text, QStringLiteral("Result CV is > 20.0%"));

        // Changing the data type switches to another rule list. The Noise limit is written as a
        // plain number with three decimals, unlike the percentages above.
        test->setDataType(QStringLiteral("RovurIRI"));
        QCOMPARE(test->autoFlag(2.0, QStringLiteral("Noise")).text, QStringLiteral("Noise is < 5.000"));
        // The only Idle rule is inactive, so a true result here does not mean that autoFlag() can
        // flag the value.
        QVERIFY(test->hasAutoFlagRule(QStringLiteral("Idle")));
        QVERIFY(!test->hasAutoFlagRule(recovery));
        test->setDataType(QStringLiteral("Luminex"));
        // Luminex has no rule list, and the lists of other data types are not used in its place.
        QVERIFY(!test->hasAutoFlagRule(QStringLiteral("Noise")));
    }

    void unusedStandardGroups()
    {
        const QSharedPointer<CTest> test = newTest();
        CPlates* plates = test->plates();
        const int plate = plates->addDefault();
        // With an empty name the group is named automatically, here "Standard Curve Group 1",
        // which the curve below refers to.
        plates->groupWells(plate, { CWellLocation(0, 0) }, CGroupData::Standard, CReplicateData(), QString());
        plates->groupWells(
            plate, { CWellLocation(1, 0) }, CGroupData::Standard, CReplicateData(), QStringLiteral("S2"));
        // A control group must not appear among the unused standards.
        plates->groupWells(
            plate, { CWellLocation(2, 0) }, CGroupData::Control, CReplicateData(), QStringLiteral("C"));
        const int used = test->experiments()->addDefault();
        test->experiments()->addCurve(used, QStringLiteral("Standard Curve Group 1"), true);
        const int fresh = test->experiments()->addDefault();
        // Use is counted per experiment: the curve removes the first group for this experiment
        // only, and the fresh one is still offered both.
        QCOMPARE(test->unusedStandardGroups(used), QStringList { QStringLiteral("S2") });
        QCOMPARE(test->unusedStandardGroups(fresh),
            (QStringList { QStringLiteral("Standard Curve Group 1"), QStringLiteral("S2") }));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No experiment with id")));
        // An unknown id gives a warning and an empty list, not the full list of groups.
        QVERIFY(test->unusedStandardGroups(fresh + 40).isEmpty());

        // The curve added earlier, which names a group on the plate, does not count as an external
        // reference.
        QVERIFY(!test->hasExternalStandardReferences());
        test->experiments()->addCurve(fresh, QStringLiteral("Ext: Std"), false);
        QVERIFY(test->hasExternalStandardReferences());
    }

    void rawSignalNames()
    {
        const QSharedPointer<CTest> test = newTest();
        const int plate = test->plates()->addDefault();
        test->plates()->setRunStatus(plate, CWellLocation(3, 3), 1);
        // A run status alone yields no signal names, and neither does adding an analyte below;
        // stored raw values are needed.
        QVERIFY(test->rawSignalNames().isEmpty());

        const int analyte = test->analytes()->addDefault();
        QVERIFY(test->rawSignalNames().isEmpty());
        test->plates()->setRawSignalValues(plate, CWellLocation(3, 3),
            { { QStringLiteral("Noise"), 1.0 }, { QStringLiteral("DE"), 2.0 } }, analyte);
        // The names come back in alphabetical order, though Noise was written first.
        QCOMPARE(test->rawSignalNames(), (QStringList { QStringLiteral("DE"), QStringLiteral("Noise") }));
    }

    void rawSignalNamesWithAnInvalidPlateSize()
    {
        const QSharedPointer<CTest> test = newTest();
        const int analyte = test->analytes()->addDefault();
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("Unsupported plate size code 7")));
        auto plate = std::make_unique<CPlateData>(7);
        // Well (7, 11) lies far from the origin, so the name is found only if the search still
        // reaches that well under an unsupported size code.
        plate->setRunStatus(CWellLocation(7, 11), 2);
        plate->setRawSignalValue(CWellLocation(7, 11), QStringLiteral("SNR"), 3.0, analyte);
        // Ownership moves to the plates, so the local pointer must not be used afterwards.
        test->plates()->insertExisting(0, std::move(plate));
        QCOMPARE(test->rawSignalNames(), QStringList { QStringLiteral("SNR") });
    }

    void displayRulesFollowTheAnalytes()
    {
        const QSharedPointer<CTest> test = newTest();
        QList<int> ids;
        for (int i = 0; i < 3; ++i)
            ids.append(test->analytes()->addDefault());
        // Attached after the analytes are added, so the count covers only what follows.
        QSignalSpy rules(test.data(), &CTest::displayRulesChanged);
        test->setDataType(QStringLiteral("RovurIRI"));
        // One change of data type signals once for each of the three analytes.
        QCOMPARE(rules.size(), 3);
        QCOMPARE(test->analytes()->byId(ids.first())->precision(), 3);
        // Reset so that the next count belongs to setUnits() alone.
        rules.clear();
        test->analytes()->setUnits(ids.first(), QStringLiteral("pg/mL"));
        QCOMPARE(rules.size(), 1);
        test->analytes()->setPrecision(ids.last(), 5);
        // The formatter must pick up the analyte's new precision without being told separately.
        QCOMPARE(test->numberFormatter().ruleFor(QStringLiteral("LoD"), ids.last()).precision(), 5);
    }

    void analysisParametersReachBridgeAndCurves()
    {
        const QSharedPointer<CTest> test = newTest();
        const int analyte = test->analytes()->addDefault();
        const int plate = test->plates()->addDefault();
        test->plates()->groupWells(
            plate, standardWells(), CGroupData::Standard, standardLayout(), QStringLiteral("Std"));
        fillResponses(test->plates(), plate, QStringLiteral("Std"), analyte, rising);
        // The curve is fitted before the parameters change, to have an id to compare with.
        const QString before
            = test->plates()->standardCurve(QStringLiteral("Std"), CCurveFit::FourPL, analyte).curveId();

        // Nothing else is called between this change and the checks, so the configuration itself
        // must carry the new values to the bridge.
        test->userConfiguration()->setAnalysisParameters(30, 25, 3.5, 3.0);
        const QuantitativeAnalysisParams params = test->curveFittingApi()->algorithmParams();
        QCOMPARE(params.recoveryTolerance, 30);
        QCOMPARE(params.cvLimit, 25);
        QCOMPARE(params.lodCoeff, 3.5);
        QCOMPARE(params.mddCoeff, 3.0);
        // A different id shows that the earlier fit is not handed out again under the new
        // parameters.
        QVERIFY(test->plates()->standardCurve(QStringLiteral("Std"), CCurveFit::FourPL, analyte).curveId()
            != before);
    }

    void closingReleasesEverything()
    {
        // Not const, unlike in the other tests, because reset() must drop the last reference.
        QSharedPointer<CTest> test = newTest();
        int value = 0;
        bool deleted = false;
        test->executeCommand(new ToyCommand(&value, 1, SecurityPolicy::EditLayout, true, &deleted));
        // Weak pointers watch without keeping anything alive. If two parts held strong references
        // to each other, these would stay non-null after the reset.
        QWeakPointer<CurveFittingApi> api = test->curveFittingApi();
        QWeakPointer<CUserConfigurationFile> user = test->userConfiguration();
        QPointer<CExperiments> experiments = test->experiments();
        test.reset();
        QVERIFY(api.isNull());
        QVERIFY(user.isNull());
        QVERIFY(experiments.isNull());
        // The accepted command belonged to the undo stack, so it is deleted only when the test
        // closes.
        QVERIFY(deleted);
    }
};

// Unlike QTEST_GUILESS_MAIN, this creates a GUI application object when the GUI modules are
// linked. The include below is needed because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCTest)
#include "tst_ctest.moc"
