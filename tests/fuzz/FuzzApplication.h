#pragma once

// The program's readers make icons and pictures (a group's icon, a chart colour), which need a GUI
// application. A target whose reader needs one says TOVIRA_FUZZ_APPLICATION once: libFuzzer and
// the replay driver call LLVMFuzzerInitialize before the first input.

#include <QByteArray>
#include <QGuiApplication>

inline void makeFuzzApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // Arguments of its own: the fuzzer's options are not Qt's. The application lives as long as
    // the process, which libFuzzer ends from inside its loop.
    static int argc = 1;
    static char name[] = "tovira_fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
}

#define TOVIRA_FUZZ_APPLICATION                                                                              \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        makeFuzzApplication();                                                                               \
        return 0;                                                                                            \
    }
