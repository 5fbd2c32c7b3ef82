#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class CTest;
class QWidget;

// What an export of a results or raw-data table reports: the columns as the table shows them (its
// visible sections in visual order, with its sort indicator) or all columns of the model, and the
// names of the analytes.
struct ReportChoices
{
    bool asDisplayed = true;
    QStringList analytes;

    // The choices for a report kind ("Text" or "Excel") from the user configuration. The report
    // options dialog asks for the columns when the kind's column option is "ask me", and for the
    // analytes of an Excel report in single-analyte mode when the configuration asks for them; a
    // "Don't ask me again" answer is stored at once. cancelled is set when the dialog is rejected.
    static ReportChoices ask(const QSharedPointer<CTest>& test, QWidget* parent, const QString& reportKind,
        bool singleAnalyteMode, bool* cancelled);
    // The analytes of a PDF report: all of them, or those ticked in the analytes-only dialog
    // "PDF Report - Select Analytes" when the configuration asks for them (none when rejected).
    static QStringList askPdfAnalytes(const QSharedPointer<CTest>& test, QWidget* parent);
};

Q_DECLARE_METATYPE(ReportChoices)
