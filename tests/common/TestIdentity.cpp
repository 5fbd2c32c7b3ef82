// The organisation and application names every test runs under, as the program sets them at start:
// settings and data folders are then those of the program, inside each test's private home.

#include <QCoreApplication>

namespace {

void setProgramIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOVIRA_VERSION));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(setProgramIdentity)
