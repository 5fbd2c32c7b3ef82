#pragma once

#include "LoginLoop.h"

#include <QPalette>
#include <QSharedPointer>
#include <QString>

#include <functional>

class SecurityPolicy;

// The program's start-up, shared by main() and the tests: identity, fonts, configuration, style,
// the program log and the login loop.
class ProgramEntry
{
public:
    struct Options
    {
        // The security policy of the run; the built-in policy when empty.
        std::function<QSharedPointer<SecurityPolicy>()> policy;
        // The login dialog; the program's own when empty.
        LoginLoop::LoginPrompt loginPrompt;
    };

    static constexpr const char* version = "1.2.2";
    static QString startingBanner();

    // main(): everything from the meta types to the end of the login loop; returns the exit code.
    static int run(int& argc, char** argv, const Options& options = {});

    // Before any configuration file is created (they take their folder and name from these).
    static void registerMetaTypes();
    static void setApplicationIdentity();
    // Adds the fonts built into the resources and maps the report style sheet's "Tavik" family onto
    // the free font that stands in its slot.
    static void addApplicationFonts();
    static QPalette darkPalette();

    // The login dialog of the program.
    static bool showLoginDialog(const QSharedPointer<SecurityPolicy>& policy, QString& url);
};
