/*
 * Runs the signing of a test as a fixed sequence: save if needed, let the policy sign the file on
 * disk, then record the signature and save again. The order matters, because the policy is given
 * only a path and so signs what was last saved. A failure in the first two steps returns before
 * the undo history or the audit trail is touched.
 */
#include "ElectronicSignature.h"

#include "AuditTrailEntry.h"
#include "CTest.h"
#include "QAuditTrail.h"
#include "SecurityPolicy.h"

#include <QDebug>
#include <QStringList>
#include <QUndoStack>

QStringList ElectronicSignature::reasons()
{
    return { QStringLiteral("Reviewed"), QStringLiteral("Approved"), QStringLiteral("Authored") };
}

QString ElectronicSignature::signerName(SecurityPolicy* policy)
{
    if (!policy)
        return QString();
    return QStringList { policy->firstName(), policy->middleName(), policy->lastName() }.join(
        QLatin1Char(' '));
}

QString ElectronicSignature::savedFilePath(const CTest& test)
{
    // A file URL gives a plain local path; any other URL keeps its full form.
    return test.url().toString(QUrl::PreferLocalFile);
}

ElectronicSignature::Result ElectronicSignature::sign(
    CTest* test, const QString& password, const QString& reason, const QString& signerName)
{
    SecurityPolicy* policy = test->securityPolicy().data();
    const QString user = policy->userName();
    const QString computer = policy->computerName();

    // A test that was never saved has no file to sign yet.
    if ((test->isModified() || test->url().isEmpty()) && !test->save())
        return SaveFailed;

    if (!policy->signFile(user, password, savedFilePath(*test), reason))
        return Refused;

    // Nothing done before the signature may be undone after it.
    test->undoStack()->clear();
    AuditTrailEntry entry;
    entry.setSigned(true);
    entry.setUser(user);
    entry.setComputer(computer);
    entry.setTime(QAuditTrail::currentTimeWithOffset());
    // Reads, for example, "Approved by Ann Lee".
    entry.setDescription(reason + QStringLiteral(" by ") + signerName);
    entry.setBefore(QStringLiteral("---"));
    entry.setAfter(QStringLiteral("---"));
    test->addAuditTrailEntry(entry);
    // The policy has already signed by now, so a failed save is only logged and the result stays
    // Signed.
    if (!test->save())
        qWarning() << "The signed test could not be saved again";
    return Signed;
}
