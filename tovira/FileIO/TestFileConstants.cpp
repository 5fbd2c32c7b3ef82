#include "TestFileConstants.h"

#include <QGuiApplication>

// One translation unit, so the dotted forms are built after the extensions they use.
const QString kTestFileExtension = QStringLiteral("tovira");
const QString kTemplateExtension = QStringLiteral("template");
const QString kDottedTestFileExtension = QLatin1Char('.') + kTestFileExtension;
const QString kDottedTemplateExtension = QLatin1Char('.') + kTemplateExtension;
const QString kResultFileDialogFilter = QGuiApplication::applicationDisplayName()
    + QStringLiteral(" Result Files (*") + kDottedTestFileExtension + QLatin1Char(')');
