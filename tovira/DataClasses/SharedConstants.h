#pragma once

#include <QFile>
#include <QString>

// Texts shared by the clipboard and drag code, the reports, the readers and the logging; built before
// main and only read afterwards (the log file is named, opened and written by the logging code).
extern const QString kFlagIconPath;
extern const QString kTransparentIconPath;
extern const QString kGroupDragFormat;
extern const QString kResultFlagLegend;
extern const QString kBioPlexWorkbookMessage;
extern const QString kInputTemplateMessage;
extern const QString kRawDataFileMagic;
extern QFile g_programLogFile;
