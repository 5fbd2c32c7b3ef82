#pragma once

#include <QString>

class CTest;
class SecurityPolicy;

// Signs a test electronically through its security policy: a modified test is saved
// first, the policy signs the saved file, and a signed test gets one signed audit entry,
// loses its undo history and is saved again.
class ElectronicSignature
{
public:
    enum Result { Signed, SaveFailed, Refused };

    // The reasons offered, in order.
    static QStringList reasons();
    // First, middle and last name joined with single blanks.
    static QString signerName(SecurityPolicy* policy);
    // The path of the file the test was saved to, as the policy's signature takes it.
    static QString savedFilePath(const CTest& test);

    static Result sign(
        CTest* test, const QString& password, const QString& reason, const QString& signerName);
};
