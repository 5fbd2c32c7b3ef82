#pragma once

#include "NumberFormatter.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>
#include <Qt>

class QAbstractItemModel;
class QModelIndex;

// One HTML section of the PDF report: a heading, then images and tables made from item models,
// with cell texts formatted by the display rules.
class PdfReportSection
{
public:
    // level: heading level 1 to 6; cssClass: class of the heading, none when empty.
    PdfReportSection(const QString& heading, int level, const QString& cssClass = QString());
    virtual ~PdfReportSection();

    void setNumberFormatter(const NumberFormatter& formatter) { m_numberFormatter = formatter; }
    // The cellpadding attribute of the tables; none while below 0.
    void setCellPadding(int padding) { m_cellPadding = padding; }

    // width and height below 0 are left out.
    void addImage(const QUrl& source, int width, int height, const QString& cssClass = QString());
    // Text in a box of the given size in place of an image, as the pages show a message: grey and
    // centred on a light grey ground; lines of the text break the box's lines. width and height
    // below 0 are left out. A title stands above the text, centred on a white ground, in its font
    // and colour, as a chart's title stands above the chart.
    void addTextBox(const QString& text, int width, int height, const QString& title = QString(),
        const QFont& titleFont = QFont(), const QColor& titleColour = Qt::black);
    // Horizontal: a header row of column titles; vertical: a title in front of each row. The
    // footnote is HTML of the caller's and is inserted as it is.
    void addTable(QAbstractItemModel* model, Qt::Orientation headerOrientation,
        const QString& cssClass = QString(), const QString& footnote = QString());
    QString cellText(const QModelIndex& index) const;
    QString html() const { return m_html; }

private:
    QString m_html;
    QString m_heading;
    NumberFormatter m_numberFormatter;
    int m_level;
    int m_cellPadding = -1;
};
