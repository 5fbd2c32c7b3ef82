#pragma once

#include "CExperimentData.h"
#include "ReportProgress.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <utility>

class CTest;
class QAbstractItemModel;
class QFile;
class QPrinter;
class QTextDocument;

// The PDF report of one experiment: an HTML document of the test information and, per analyte, its
// curves with their charts and figures, printed on A4 pages at 100 dots per inch.
class CFinalReportWriter : public QObject
{
    Q_OBJECT

public:
    CFinalReportWriter(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~CFinalReportWriter() override;

    // Prints the report into the file of the file's name, for the named analytes (in the order of
    // the test's analytes). False when the printer could not write the file.
    bool writeReport(QFile& file, const QStringList& analytes, bool includeReplicateData);
    // The HTML that writeReport prints; the chart images become resources of the document, and
    // are left out without one.
    QString reportHtml(const QStringList& analytes, bool includeReplicateData, QTextDocument* document);
    // A level-4 table section, only for a model with rows.
    void appendTableSection(
        QString& html, const QString& title, QAbstractItemModel* model, const QString& footnote);

    // Lays the headings of a document of the report out with the font's own advances. Hinted to
    // the printer's pixels, the heavy italic of the table headings would draw its letters touching.
    static void spaceHeadings(QTextDocument& document);

    // The columns of the result tables of standards and controls, or of unknowns.
    QStringList resultColumns(bool unknowns, bool includeReplicateData) const;

    int resolution() const { return m_resolution; }
    // A step per analyte written; a stopped report prints nothing.
    ReportProgress& progress() { return m_progress; }
    // The size of the chart pictures: the width of the printed page in points, 16:9.
    QSize chartSize() const;

private:
    void setUpPrinter(QPrinter& printer) const;
    // A section's HTML and the chart images it shows.
    using SectionWriter = std::function<void(const QString&, const QList<std::pair<QUrl, QImage>>&)>;
    // Writes the HTML of reportHtml in sections: the heading and test information, then each
    // analyte's pages, the last with the end of the document.
    void writeHtml(const QStringList& analytes, bool includeReplicateData, bool withCharts,
        const SectionWriter& addSection);

    int m_experimentId;
    QSharedPointer<CTest> m_test;
    int m_resolution = 100;
    double m_logoHeight = 74.0;
    QString m_logoPath = QStringLiteral(":/resources/tavik_t.png");
    CExperimentData m_experiment;
    int m_cellPadding = -1;
    ReportProgress m_progress;
};
