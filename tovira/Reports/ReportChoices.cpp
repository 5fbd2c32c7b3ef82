/*
 * Settles what an export includes by combining the stored user settings with a modal
 * ReportOptionsDialog where those settings call for one. ask starts from all analytes and the
 * stored column option and lets the dialog replace only the parts it asked about; askPdfAnalytes
 * deals with analytes alone. Without a user configuration neither shows a dialog.
 */
#include "ReportChoices.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "ReportOptionsDialog.h"

ReportChoices ReportChoices::ask(const QSharedPointer<CTest>& test, QWidget* parent,
    const QString& reportKind, bool singleAnalyteMode, bool* cancelled)
{
    // Cleared first, so that of all the returns only a rejected dialog leaves it true. The pointer
    // may be null.
    if (cancelled)
        *cancelled = false;
    ReportChoices choices;
    if (!test)
        return choices;
    choices.analytes = test->analytes()->names();
    const QSharedPointer<CUserConfigurationFile> user = test->userConfiguration();
    // A report kind with no stored option counts as AsDisplayed.
    const int option = user
        ? int(user->reportColumnOptions().value(reportKind, CUserConfigurationFile::AsDisplayed))
        : int(CUserConfigurationFile::AsDisplayed);
    // With AskMe this stays false until the dialog answers, so after a rejection the returned
    // value is not a choice of the user; cancelled tells the two apart.
    choices.asDisplayed = option == CUserConfigurationFile::AsDisplayed;
    const bool askColumns = option == CUserConfigurationFile::AskMe;
    const bool askAnalytes = singleAnalyteMode && reportKind == QLatin1String("Excel") && user
        && user->askForAnalyteSettings().value(QStringLiteral("Excel"), false);
    if (!askColumns && !askAnalytes)
        return choices;

    ReportOptionsDialog dialog(askColumns, askAnalytes, parent);
    dialog.setTest(test);
    if (dialog.exec() != QDialog::Accepted) {
        if (cancelled)
            *cancelled = true;
        return choices;
    }
    if (askAnalytes)
        choices.analytes = dialog.selectedAnalytes();
    // When only the analytes were asked for, the column choice taken from the stored option
    // stands.
    if (askColumns) {
        choices.asDisplayed = dialog.asDisplayed();
        // The answer just given replaces AskMe as the option of this report kind: AllColumns, for
        // example, when the columns are not taken as displayed.
        if (dialog.dontAskAgain() && user) {
            user->setReportColumnOption(reportKind,
                choices.asDisplayed ? CUserConfigurationFile::AsDisplayed
                                    : CUserConfigurationFile::AllColumns);
            user->writeSettings(QString());
        }
    }
    return choices;
}

QStringList ReportChoices::askPdfAnalytes(const QSharedPointer<CTest>& test, QWidget* parent)
{
    // The empty list stands for a missing test as well as for a rejected dialog.
    if (!test)
        return QStringList();
    const QSharedPointer<CUserConfigurationFile> user = test->userConfiguration();
    if (!user || !user->askForAnalyteSettings().value(QStringLiteral("PDF"), false))
        return test->analytes()->names();
    ReportOptionsDialog dialog(false, true, parent);
    dialog.setWindowTitle(QObject::tr("PDF Report - Select Analytes"));
    dialog.setTest(test);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedAnalytes();
}
