#pragma once

#include <QString>

// File names of the program's own tests and templates; built before main, read afterwards.
extern const QString kTestFileExtension; // "tovira"
extern const QString kTemplateExtension; // "template"
extern const QString kDottedTestFileExtension; // ".tovira"
extern const QString kDottedTemplateExtension; // ".template"
extern const QString kResultFileDialogFilter; // display name + " Result Files (*.tovira)"
