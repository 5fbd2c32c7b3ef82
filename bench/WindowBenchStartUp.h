#pragma once

// Start-up shared by the benchmarks of the main window: settings and data stay in a temporary
// folder, the window runs offscreen unless told otherwise.

#include "ProgramEntry.h"

#include "../tests/tovira/Shell/ShellTestSupport.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

// Before the application object: false when the folder could not be made.
inline bool isolateWindowBench(const QTemporaryDir& dir, const char* program)
{
    if (!dir.isValid()) {
        std::fprintf(stderr, "%s: cannot make a temporary folder\n", program);
        return false;
    }
    for (const char* variable :
        { "HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(variable, QFile::encodeName(dir.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ShellTest::isolateAndStartUp();
    return true;
}

// After the application object: the program's names, and no debug or info lines in the report.
inline void identifyWindowBench()
{
    ProgramEntry::setApplicationIdentity();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}
