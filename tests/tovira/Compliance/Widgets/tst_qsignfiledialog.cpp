/*
 * Checks how QSignFileDialog saves a CTest, has its policy sign the file and records the signature
 * in the audit trail. newTest() ties a test to a policy and a path in a shared temporary folder,
 * and sign() fills in the dialog and clicks OK. The tests then compare the dialog's result with
 * the recorded signatures, the undo stack and the trail. A failed or cancelled save rejects the
 * dialog before the policy is asked to sign, while a refused password keeps it open with a message
 * and leaves the undo stack alone.
 */
#include "../../common/LoginPolicy.h"
#include "CInstrumentConfigurationFile.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "QAuditTrail.h"
#include "QSignFileDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

namespace {

// An edit that changes nothing but leaves the test with unsaved changes.
class MarkModified : public QUndoCommand
{
public:
    // The command overrides neither undo() nor redo(), so pushing it alters no data and only the
    // state of the undo stack counts.
    MarkModified()
        : QUndoCommand(QStringLiteral("Rename Plate"))
    {
    }
};

// Works like a user: chooses the reason by its text, replaces the password and clicks OK.
// findText() gives -1 for an unknown reason, which would clear the selection, so callers must pass
// one of the texts the dialog offers.
void sign(QSignFileDialog& dialog, const QString& password, const QString& reason)
{
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_reasonForSigningComboBox"));
    combo->setCurrentIndex(combo->findText(reason));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("m_reEnterPasswordLineEdit"));
    edit->selectAll();
    QTest::keyClicks(edit, password);
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

class TestQSignFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signerNameJoinsTheParts_data();
    void signerNameJoinsTheParts();
    void formOffersReasons();
    void signingSavesByModifiedState_data();
    void signingSavesByModifiedState();
    void refusedPasswordShowsMessageAndChangesNothing();
    void failedSaveRejectsWithoutSigning();
    void neverSavedTestIsSavedBeforeSigning();
    void builtInPolicyNeverSigns();

private:
    // Builds a test without an instrument configuration. The URL decides where save() writes, and
    // nothing is on disk until then, so a caller that needs an existing file has to save first.
    // The user configuration must already have been loaded by initTestCase().
    QSharedPointer<CTest> newTest(const QSharedPointer<SecurityPolicy>& policy, const QString& fileName)
    {
        auto test = QSharedPointer<CTest>::create(
            policy, QSharedPointer<CInstrumentConfigurationFile>(), m_userConfiguration, false);
        test->setUrl(QUrl::fromLocalFile(m_dir.filePath(fileName)));
        test->setFileName(fileName);
        return test;
    }

    // Shared by all tests and removed with this object, which is why each test uses file names of
    // its own.
    QTemporaryDir m_dir;
    QSharedPointer<CUserConfigurationFile> m_userConfiguration;
};

void TestQSignFileDialog::initTestCase()
{
    // Qt derives its default settings location from these two names, so they are set before the
    // configuration is created and loaded.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QVERIFY(m_dir.isValid());
    m_userConfiguration = QSharedPointer<CUserConfigurationFile>::create();
    m_userConfiguration->loadSettings();
}

void TestQSignFileDialog::signerNameJoinsTheParts_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full") << "Ada"
                          << "M."
                          << "Lovelace"
                          << "Ada M. Lovelace";
    // The separators stay even when a part is empty: "Ada" + " " + "" + " " + "Lovelace" has two
    // spaces in the middle, and three empty parts leave just the two spaces.
    QTest::newRow("no middle name") << "Ada"
                                    << ""
                                    << "Lovelace"
                                    << "Ada  Lovelace";
    QTest::newRow("no names") << ""
                              << ""
                              << ""
                              << "  ";
}

void TestQSignFileDialog::signerNameJoinsTheParts()
{
    QFETCH(QString, first);
    QFETCH(QString, middle);
    QFETCH(QString, last);
    QFETCH(QString, shown);
    auto policy = QSharedPointer<LoginPolicy>::create();
    policy->first = first;
    policy->middle = middle;
    policy->last = last;
    QSignFileDialog dialog(newTest(policy, QStringLiteral("names.tovira")));
    // The label and signerName() must agree, since the name shown to the signer is also the one
    // that ends up in the audit entry.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_yourNameLabel"))->text(), shown);
    QCOMPARE(dialog.signerName(), shown);
}

void TestQSignFileDialog::formOffersReasons()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    QSignFileDialog dialog(newTest(policy, QStringLiteral("form.tovira")));
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sign File"));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_reasonForSigningComboBox"));
    QStringList reasons;
    for (int i = 0; i < combo->count(); ++i)
        reasons << combo->itemText(i);
    QCOMPARE(reasons, (QStringList { "Reviewed", "Approved", "Authored" }));
    // The first reason is preselected, so a user who touches nothing signs as "Reviewed".
    QCOMPARE(combo->currentText(), QStringLiteral("Reviewed"));
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("m_reEnterPasswordLineEdit"))->echoMode(),
        QLineEdit::Password);
    QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("m_invalidPassLabel"))->isVisible());
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("label"))
                ->text()
                .contains(QStringLiteral(
                    "Warning: The file will be saved before signing. Signing a file cannot be undone.")));
}

void TestQSignFileDialog::signingSavesByModifiedState_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("saves");
    // A test without changes is saved once in the whole signing, one with changes twice. The
    // number also goes into the file name, giving "run 1.tovira" and "run 2.tovira", so the rows
    // do not share a file.
    QTest::newRow("unmodified") << false << "Reviewed" << 1;
    QTest::newRow("modified") << true << "Approved" << 2;
}

void TestQSignFileDialog::signingSavesByModifiedState()
{
    QFETCH(bool, modified);
    QFETCH(QString, reason);
    QFETCH(int, saves);
    auto policy = QSharedPointer<LoginPolicy>::create();
    const QString fileName = QStringLiteral("run %1.tovira").arg(saves);
    auto test = newTest(policy, fileName);
    QVERIFY(test->save());
    // The stack takes ownership of the command. Both rows push one, so the empty stack checked
    // later shows that signing cleared it even where the test counted as unmodified.
    test->undoStack()->push(new MarkModified);
    if (!modified)
        test->setModified(false);
    QCOMPARE(test->isModified(), modified);
    // The first save and the push may already have left entries, so the later check looks for
    // exactly one more than this.
    const int entriesBefore = test->auditTrail()->count();

    // The spies start after the preparing save(), so they count just the saves and trail changes
    // caused by the dialog.
    QSignalSpy saved(test.data(), &CTest::wasSaved);
    QSignalSpy trail(test->auditTrail(), &QAuditTrail::auditTrailChanged);
    QSignFileDialog dialog(test);
    dialog.show();
    // Taken before signing as a reference for the entry's time, both for its UTC offset and for
    // its distance of less than a minute.
    const QDateTime before = QDateTime::currentDateTime();
    sign(dialog, QStringLiteral("secret"), reason);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(saved.count(), saves);
    QCOMPARE(policy->signatures.size(), 1);
    const LoginPolicy::Signature signature = policy->signatures.constFirst();
    QCOMPARE(signature.user, QStringLiteral("analyst"));
    QCOMPARE(signature.password, QStringLiteral("secret"));
    QCOMPARE(signature.reason, reason);
    // The policy signs the file the test was saved to, folder and all.
    QCOMPARE(signature.filePath, m_dir.filePath(fileName));
    QVERIFY(QFileInfo::exists(signature.filePath));

    // Signing cannot be undone, so no earlier command may remain that could change the signed
    // content.
    QCOMPARE(test->undoStack()->count(), 0);
    QVERIFY(!test->undoStack()->canUndo());
    QVERIFY(!test->isModified());
    QCOMPARE(test->auditTrail()->count(), entriesBefore + 1);
    QCOMPARE(trail.count(), 1);
    const AuditTrailEntry entry = test->auditTrail()->entries().constLast();
    QVERIFY(entry.isSigned());
    QCOMPARE(entry.user(), QStringLiteral("analyst"));
    QCOMPARE(entry.computer(), QStringLiteral("bench-7"));
    // For the modified row this reads "Approved by Ada M. Lovelace"; the name comes from the
    // policy's default name parts, which this test leaves alone.
    QCOMPARE(entry.description(), reason + QStringLiteral(" by Ada M. Lovelace"));
    QVERIFY(entry.entity().isEmpty());
    QCOMPARE(entry.before().toString(), QStringLiteral("---"));
    QCOMPARE(entry.after().toString(), QStringLiteral("---"));
    // Local time carried with its fixed offset from UTC.
    QVERIFY(entry.time().timeSpec() == Qt::OffsetFromUTC || entry.time().timeSpec() == Qt::UTC);
    QCOMPARE(entry.time().offsetFromUtc(), before.offsetFromUtc());
    // secsTo() is negative when the entry is later than the reference, hence qAbs().
    QVERIFY(qAbs(entry.time().secsTo(before)) < 60);
}

void TestQSignFileDialog::refusedPasswordShowsMessageAndChangesNothing()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    auto test = newTest(policy, QStringLiteral("refused.tovira"));
    QVERIFY(test->save());
    test->undoStack()->push(new MarkModified);
    // Clears the modified state but leaves the command on the stack, so the count of 1 below
    // proves that a refusal does not clear the stack.
    test->setModified(false);
    QSignFileDialog dialog(test);
    dialog.show();
    sign(dialog, QStringLiteral("wrong"), QStringLiteral("Authored"));

    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("m_invalidPassLabel"))->isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_invalidPassLabel"))->text(),
        QStringLiteral("Invalid password!"));
    // The buttons must be usable after the refusal, or the second attempt below could not be made.
    QVERIFY(dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->isEnabled());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("m_reEnterPasswordLineEdit"))->text(),
        QStringLiteral("wrong"));
    QCOMPARE(test->undoStack()->count(), 1);
    // constLast() needs a non-empty list, so emptiness is tested first; either way no signed entry
    // may exist.
    QVERIFY(test->auditTrail()->entries().isEmpty() || !test->auditTrail()->entries().constLast().isSigned());

    sign(dialog, QStringLiteral("secret"), QStringLiteral("Authored"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Two records for one successful signing: the policy also notes the attempt with "wrong".
    QCOMPARE(policy->signatures.size(), 2);
    QCOMPARE(test->auditTrail()->entries().constLast().description(),
        QStringLiteral("Authored by Ada M. Lovelace"));
}

void TestQSignFileDialog::failedSaveRejectsWithoutSigning()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    auto test = newTest(policy, QStringLiteral("unsaved.tovira"));
    // Replaces the path from newTest() with one in a folder that does not exist, so the save has
    // to fail. The pushed command makes the test modified, so it needs saving before it can be
    // signed.
    test->setUrl(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("no such folder/unsaved.tovira"))));
    test->undoStack()->push(new MarkModified);
    QSignFileDialog dialog(test);
    dialog.show();
    sign(dialog, QStringLiteral("secret"), QStringLiteral("Reviewed"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    // An empty list shows that the save comes first: the policy was not even asked to check the
    // password, although it was right.
    QVERIFY(policy->signatures.isEmpty());
    QCOMPARE(test->undoStack()->count(), 1);
    QVERIFY(test->auditTrail()->entries().isEmpty());
}

void TestQSignFileDialog::neverSavedTestIsSavedBeforeSigning()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    auto test = newTest(policy, QString());
    // Without a URL the test has no file to sign, so a save is needed even though it is not
    // modified.
    test->setUrl(QUrl());
    QVERIFY(!test->isModified());
    QSignFileDialog dialog(test);
    dialog.show();

    // The save dialog cancelled: nothing to sign.
    sign(dialog, QStringLiteral("secret"), QStringLiteral("Reviewed"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The request for a file name is the sole call. The empty answer counts as a cancel and ends
    // the signing there.
    QCOMPARE(policy->calls, QStringList { "getSaveFileUrl" });

    // The same dialog is used again: the cancel has hidden it, so it is shown once more, and this
    // time the policy answers with a path. That path, not an earlier one, must be the one signed.
    policy->saveAnswer = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("first save.tovira")));
    dialog.show();
    sign(dialog, QStringLiteral("secret"), QStringLiteral("Reviewed"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(policy->signatures.size(), 1);
    QCOMPARE(policy->signatures.constFirst().filePath, m_dir.filePath(QStringLiteral("first save.tovira")));
}

void TestQSignFileDialog::builtInPolicyNeverSigns()
{
    auto test = newTest(QSharedPointer<CNoSecurityPolicy>::create(), QStringLiteral("builtin.tovira"));
    QVERIFY(test->save());
    QSignFileDialog dialog(test);
    dialog.show();
    QCOMPARE(dialog.signerName(), QStringLiteral("  "));
    // CNoSecurityPolicy refuses each signature, so any password ends like a wrong one: the dialog
    // stays open, the message appears and the trail stays empty, though the file itself was saved.
    sign(dialog, QStringLiteral("anything"), QStringLiteral("Reviewed"));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("m_invalidPassLabel"))->isVisible());
    QVERIFY(test->auditTrail()->entries().isEmpty());
}

QTEST_MAIN(TestQSignFileDialog)
#include "tst_qsignfiledialog.moc"
