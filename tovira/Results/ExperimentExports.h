#pragma once

#include "ReportChoices.h"

#include <QChar>
#include <QSharedPointer>
#include <QString>

class CTest;
class QGraphicsView;
class QHeaderView;
class QUrl;
class QWidget;

// The exports of an experiment analysis page: its results as CSV or text files, Excel workbooks,
// the plate-formatted workbook and the PDF report, and its curve plot copied or saved as PNG or
// SVG. Every file is asked of and written through the security policy; a written report opens
// with the desktop's default application and a failed save shows "Problem Saving File".
class ExperimentExports
{
public:
    ExperimentExports(int experimentId, QSharedPointer<CTest> test, QWidget* page);

    // The column layout follows the header of the results table on show.
    void saveTextFile(const ReportChoices& options, const QString& extension, const QString& filter,
        QChar separator, QHeaderView* header, bool singleAnalyte);
    void exportExcel(const ReportChoices& options, QHeaderView* header, bool singleAnalyte);
    void exportPlateFormatted();
    void exportPdf();

    static void copyCurvePlot(QGraphicsView* view);
    // The default names start with the name the page keeps.
    void saveCurvePlotPng(QGraphicsView* view, const QString& pageName);
    void saveCurvePlotSvg(QGraphicsView* view, const QString& pageName);

    // The sort column of a report of all columns: the first for relative potency, "Well ID" otherwise.
    int defaultSortColumn() const;

private:
    QString experimentName() const;
    bool isRelativePotency() const;

    int m_experimentId;
    QSharedPointer<CTest> m_test;
    QWidget* m_page;
};
