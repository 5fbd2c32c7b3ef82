/*
 * Brings the program up in a fixed order and hands over to the login loop, whose result becomes
 * the exit code. run() creates the application object, names it, adds the fonts and loads the
 * instrument and user settings, and only then chooses palette and logging from them. The security
 * policy and the login prompt come from the options when set, otherwise from CNoSecurityPolicy and
 * showLoginDialog().
 */
#include "ProgramEntry.h"

#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "FlagDataRule.h"
#include "ProgramLog.h"
#include "QLoginDialog.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStyleFactory>

namespace {

// The last place in this list matters: addApplicationFonts() keeps only the id of the last entry
// and maps the Tavik family to it, so a further font belongs above that entry.
const QStringList fontResources {
    QStringLiteral(":/fonts/Lato-Black.ttf"),
    QStringLiteral(":/fonts/Lato-BlackItalic.ttf"),
    QStringLiteral(":/fonts/Lato-Bold.ttf"),
    QStringLiteral(":/fonts/Lato-BoldItalic.ttf"),
    QStringLiteral(":/fonts/Lato-Hairline.ttf"),
    QStringLiteral(":/fonts/Lato-HairlineItalic.ttf"),
    QStringLiteral(":/fonts/Lato-Italic.ttf"),
    QStringLiteral(":/fonts/Lato-Light.ttf"),
    QStringLiteral(":/fonts/Lato-LightItalic.ttf"),
    QStringLiteral(":/fonts/Lato-Regular.ttf"),
    QStringLiteral(":/fonts/Tavik_Regular.ttf"),
};

} // namespace

QString ProgramEntry::startingBanner()
{
    const QString stars(37, QLatin1Char('*'));
    return stars + QStringLiteral(" STARTING ") + stars;
}

void ProgramEntry::registerMetaTypes()
{
    qRegisterMetaType<FlagDataRule>("FlagDataRule");
    qRegisterMetaType<ColumnSetting>("ColumnSetting");
}

void ProgramEntry::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tavik.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
}

void ProgramEntry::addApplicationFonts()
{
    int makerSlot = -1;
    for (const QString& resource : fontResources)
        makerSlot = QFontDatabase::addApplicationFont(resource);
    // addApplicationFont() returns -1 on failure, and an id of -1 yields no families, so a last
    // font that fails to load leaves the substitution out.
    const QStringList families = QFontDatabase::applicationFontFamilies(makerSlot);
    if (!families.isEmpty())
        QFont::insertSubstitution(QStringLiteral("Tavik"), families.first());
}

QPalette ProgramEntry::darkPalette()
{
    const QColor dark(53, 53, 53);
    const QColor highlight(42, 130, 218);
    QPalette palette;
    palette.setColor(QPalette::Window, dark);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(25, 25, 25));
    palette.setColor(QPalette::AlternateBase, dark);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, dark);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    // The call for Text above names no group and so sets the colour for all of them; this one must
    // come after it, or disabled text would turn white again.
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    return palette;
}

bool ProgramEntry::showLoginDialog(const QSharedPointer<SecurityPolicy>& policy, QString& url)
{
    // A null user name keeps the user name field editable.
    QLoginDialog dialog { QString(), nullptr };
    dialog.setSecurityPolicy(policy.data());
    dialog.setUrl(url);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Written back even when the dialog is cancelled, so the caller's url may change although the
    // result is false.
    url = dialog.url();
    return accepted;
}

int ProgramEntry::run(int& argc, char** argv, const Options& options)
{
    registerMetaTypes();
    QApplication application(argc, argv);
    setApplicationIdentity();
    addApplicationFonts();

    auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    instrument->loadSettings();
    auto user = QSharedPointer<CUserConfigurationFile>::create();
    user->loadSettings();

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (user->darkMode())
        QApplication::setPalette(darkPalette());

    if (user->enableNimbroLogFile()) {
        // The log file name has to be set before the handler is installed, since the handler
        // writes nothing while the name is empty.
        setupLogDirectory();
        QLoggingCategory::setFilterRules(instrument->logFilterRules());
        qInstallMessageHandler(logMessageHandler);
        qInfo().noquote() << QString();
        qInfo().noquote() << startingBanner();
    }

    QSharedPointer<SecurityPolicy> policy
        = options.policy ? options.policy() : QSharedPointer<SecurityPolicy>(new CNoSecurityPolicy);
    LoginLoop loop(policy, instrument, user, options.loginPrompt ? options.loginPrompt : &showLoginDialog);
    // value(1) gives an empty string when the program was started without an argument.
    return loop.run(QCoreApplication::arguments().value(1));
}
