#include "CNoSecurityPolicy.h"

#include <QFileDialog>

namespace {

// Loading the widget library gives the built-in policy Qt's own file dialogs.
const bool installed = [] {
    CNoSecurityPolicy::setFileDialog(
        [](QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter, bool save) {
            return save ? QFileDialog::getSaveFileUrl(parent, caption, directory, filter)
                        : QFileDialog::getOpenFileUrl(parent, caption, directory, filter);
        });
    return true;
}();

} // namespace
