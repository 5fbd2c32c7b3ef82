#pragma once

#include "ReportChoices.h"

#include <QChar>
#include <QList>
#include <QLocale>
#include <QSharedPointer>
#include <QString>

#include <functional>

class CTest;
class QGraphicsView;
class QHeaderView;
class QUrl;
class ReportFileExport;
class QUrl;
class QWidget;

// The exports of an experiment analysis page: its results as CSV or text files, Excel workbooks,
// the plate-formatted workbook and the PDF report, and its curve plot copied or saved as PNG or
// SVG. Every file is asked of and written through the security policy; a written report opens
// with the desktop's default application and a failed save shows "Problem Saving File".
//
// The page offers them from one table (entries()): each row gives the action, where the page shows
// it, the file it asks for and what writes it. A new export is a new row.
class ExperimentExports
{
public:
    // Where the page shows an export, in the table's order.
    enum Place { ToolBar = 0x1, ExportMenu = 0x2, ChartMenu = 0x4 };
    enum Offered { AnyExperiment, QuantitativeOnly };
    // Enabled only while the experiment has a curve, or left as it is.
    enum Enabled { WithCurves, Always };

    // The page at the moment an export runs.
    struct Request
    {
        bool singleAnalyte = true;
        // The header of the results table on show, which a results export follows; the page builds
        // the table when it is asked for it.
        std::function<QHeaderView*()> header;
        QGraphicsView* chartView = nullptr;
        // The name the page keeps, which the curve plot's default file name starts with.
        QString pageName;
        QLocale locale;
        // Asked before the file, for the rows that name a choices kind.
        ReportChoices choices;
    };

    struct Entry;
    using Run = void (*)(ExperimentExports& exports, const Entry& entry, const Request& request);

    // One export of the page. The texts are translated in the page's context.
    struct Entry
    {
        const char* objectName;
        const char* text;
        const char* toolTip; // none when null
        const char* icon; // a resource path; none when null
        const char* extension; // appended to a chosen name without it; null when no file is written
        const char* filter;
        // The report kind whose choices are asked first ("Text" or "Excel", as the user
        // configuration keys them); null for exports that ask nothing or ask their own.
        const char* choicesKind;
        int places;
        Offered offered;
        Enabled enabled;
        Run run;

        QString label() const;
        QString toolTipText() const;
        QString filterText() const;
        bool isOfferedFor(int experimentType) const;
    };

    // Every export of the page, in the order its tool bar and menus show them.
    static const QList<Entry>& entries();

    ExperimentExports(int experimentId, QSharedPointer<CTest> test, QWidget* page);

    // Asks the entry's choices, when it has any, then runs it; a cancelled choice runs nothing.
    void run(const Entry& entry, Request request);

    static void copyCurvePlot(QGraphicsView* view);

    // The sort column of a report of all columns: the first for relative potency, "Well ID" otherwise.
    int defaultSortColumn() const;

private:
    // A report written into memory, following the column layout of the table on show.
    template <class MakeWriter>
    void saveDeviceReport(const Entry& entry, const Request& request, MakeWriter makeWriter);
    void saveTextFile(const Entry& entry, const Request& request, QChar separator);
    void exportExcel(const Entry& entry, const Request& request);
    void exportPlateFormatted(const Entry& entry);
    void exportPdf(const Entry& entry);
    // The default names start with the name the page keeps.
    void saveCurvePlotPng(const Entry& entry, QGraphicsView* view, const QString& pageName);
    void saveCurvePlotSvg(const Entry& entry, QGraphicsView* view, const QString& pageName);

    // The stem with the entry's extension, the name a save offers.
    static QString fileName(const Entry& entry, const QString& stem);
    // Asks where to save the entry's file, offering the name and the entry's filter; empty when
    // cancelled.
    static QUrl askSaveUrl(ReportFileExport& file, const Entry& entry, const QString& name);

    QString experimentName() const;
    bool isRelativePotency() const;

    int m_experimentId;
    QSharedPointer<CTest> m_test;
    QWidget* m_page;
};
