// The organisation and application names every test runs under, as the program sets them at start:
// settings and data folders are then those of the program, inside each test's private home.
// Every test starts in the folder of the test programs, which the paths the tests are compiled
// with are relative to.

#include <QCoreApplication>
#include <QDir>

namespace {

void setProgramIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOVIRA_VERSION));
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(setProgramIdentity)
