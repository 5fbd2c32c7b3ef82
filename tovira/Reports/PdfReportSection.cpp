/*
 * Turns a heading, images, message boxes and item models into one growing string of HTML. The
 * constructor writes the heading, and each add call appends its part, so the order of calls is the
 * order on the page. Cells are formatted while a table is added, which means that the number
 * formatter and the cell padding must be set before addTable to have an effect on it. Texts from
 * the models, headings and titles are escaped on the way in; a footnote is not.
 */
#include "PdfReportSection.h"

#include "CurveFitFailureText.h"
#include "CustomDataRole.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QStringList>

namespace {

bool isRightAligned(const QVariant& alignment)
{
    // A cell without an alignment counts as left-aligned.
    if (!alignment.isValid())
        return false;
    // Qt::AlignRight has the value 2, and the flag test also finds it in combinations: AlignRight
    // with AlignVCenter is 130 and counts as right, whereas AlignCenter is 132, lacks the bit and
    // counts as left.
    return alignment.toInt() == 2 || (Qt::Alignment(alignment.toInt()) & Qt::AlignRight);
}

QString alignmentStyle(const QVariant& alignment)
{
    return isRightAligned(alignment) ? QStringLiteral("text-align:right; vertical-align:top;")
                                     : QStringLiteral("text-align:left; vertical-align:top;");
}

QString headerCell(const QVariant& alignment, const QString& text)
{
    return QStringLiteral("<th style='") + alignmentStyle(alignment) + QStringLiteral("'>")
        + text.toHtmlEscaped() + QStringLiteral("</th>");
}

} // namespace

PdfReportSection::PdfReportSection(const QString& heading, int level, const QString& cssClass)
    : m_heading(heading)
    , m_level(level)
{
    m_html = cssClass.isEmpty() ? QStringLiteral("<h%1>").arg(level)
                                : QStringLiteral("<h%1 class='%2'>").arg(level).arg(cssClass);
    // arg applies to the closing literal alone, before the heading is joined to it, so a "%1" in
    // the heading text stays as it is.
    m_html += heading.toHtmlEscaped() + QStringLiteral("</h%1><p style='margin-bottom:10px'/>").arg(level);
}

PdfReportSection::~PdfReportSection() = default;

void PdfReportSection::addImage(const QUrl& source, int width, int height, const QString& cssClass)
{
    m_html += cssClass.isEmpty() ? QStringLiteral("<div>") : QStringLiteral("<div class='") + cssClass + "'>";
    m_html += QStringLiteral("<img src='%1'").arg(source.toString());
    // A width of 0 is written out; just negative values leave the attribute away.
    if (width >= 0)
        m_html += QStringLiteral(" width='%1'").arg(width);
    if (height >= 0)
        m_html += QStringLiteral(" height='%1'").arg(height);
    m_html += QStringLiteral("/></div><br/>");
}

void PdfReportSection::addTextBox(const QString& text, int width, int height, const QString& title,
    const QFont& titleFont, const QColor& titleColour)
{
    // Each line is escaped by itself before the lines are joined with <br/>; escaping after the
    // join would turn the breaks into visible text.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    // The text is set at 12 pixels for the page's message of 12 points; the title keeps its size
    // beside it as a chart's title does beside that message.
    constexpr double textPixels = 12;
    constexpr double messagePoints = 12;
    const QString ground = CurveFitFailureText::messageGround().name();
    m_html += QStringLiteral("<table cellpadding='24'");
    // Without a title the whole table takes the grey ground. With one, the ground is set on the
    // text cell further down, so that the title row stays free of it, and the cell spacing is
    // removed to let the rows meet.
    m_html
        += title.isEmpty() ? QStringLiteral(" bgcolor='%1'").arg(ground) : QStringLiteral(" cellspacing='0'");
    if (width >= 0)
        m_html += QStringLiteral(" width='%1'").arg(width);
    if (height >= 0)
        m_html += QStringLiteral(" height='%1'").arg(height);
    m_html += QLatin1Char('>');
    if (!title.isEmpty()) {
        // The family asked for, matched by the document as by the chart; the size as matched, in
        // whole pixels, the only ones the document's style sheets read.
        const QFontInfo font(titleFont);
        // The size scales the title's points by 12 pixels per 12 points and rounds: 14.4 points
        // give 14px. All five values go into one arg call, which replaces them in a single pass,
        // so a "%" within a family name is not taken for a placeholder. The style is in double
        // quotes because the family stands in single ones.
        m_html += QStringLiteral("<tr><td align='center' style=\"font-family:'%1'; font-size:%2px; "
                                 "font-weight:%3; font-style:%4; color:%5;\">")
                      .arg(titleFont.family().toHtmlEscaped(),
                          QString::number(qRound(textPixels * font.pointSizeF() / messagePoints)),
                          QString::number(font.weight()),
                          font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"),
                          titleColour.name())
            + title.toHtmlEscaped() + QStringLiteral("</td></tr>");
    }
    m_html += QStringLiteral("<tr><td align='center' valign='middle'");
    if (!title.isEmpty())
        m_html += QStringLiteral(" bgcolor='%1'").arg(ground);
    m_html += QStringLiteral(" style='color:%1; font-size:%2px;'>")
                  .arg(CurveFitFailureText::messageColour().name(), QString::number(textPixels))
        + lines.join(QStringLiteral("<br/>")) + QStringLiteral("</td></tr></table><br/>");
}

void PdfReportSection::addTable(QAbstractItemModel* model, Qt::Orientation headerOrientation,
    const QString& cssClass, const QString& footnote)
{
    // A null model adds nothing. Otherwise the model is just read and stays with the caller.
    if (!model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    QString html = QStringLiteral("<table");
    if (m_cellPadding >= 0)
        html += QStringLiteral(" cellpadding='%1'").arg(m_cellPadding);
    if (!cssClass.isEmpty())
        html += QStringLiteral(" class='%1'").arg(cssClass);
    html += QLatin1Char('>');

    if (headerOrientation == Qt::Horizontal) {
        html += QStringLiteral("<thead><tr>");
        for (int c = 0; c < columns; ++c)
            html += headerCell(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole),
                model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        html += QStringLiteral("</tr></thead><tbody>");
        for (int r = 0; r < rows; ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model->index(r, c);
                QString style = alignmentStyle(index.data(Qt::TextAlignmentRole));
                // Replicate cells are set in italics and keep the size they inherit, while the
                // other cells are reduced to 7pt. A cell without the role counts as not a
                // replicate.
                style += index.data(ReplicateRole).toBool() ? QStringLiteral(" font-style:italic;")
                                                            : QStringLiteral(" font-size: 7pt;");
                const QVariant font = index.data(Qt::FontRole);
                // Of the cell's font, just the strike-out is carried over to the HTML. This and
                // the replicate style apply to tables with a horizontal header; the vertical form
                // uses alignment alone.
                if (font.isValid() && font.value<QFont>().strikeOut())
                    style += QStringLiteral(" text-decoration:line-through;");
                html += QStringLiteral("<td style='") + style + QStringLiteral("'>")
                    + cellText(index).toHtmlEscaped() + QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>");
        }
    } else {
        html += QStringLiteral("<tbody>");
        for (int r = 0; r < rows; ++r) {
            html += QStringLiteral("<tr>");
            html += headerCell(model->headerData(r, Qt::Vertical, Qt::TextAlignmentRole),
                model->headerData(r, Qt::Vertical, Qt::DisplayRole).toString());
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model->index(r, c);
                html += QStringLiteral("<td style='") + alignmentStyle(index.data(Qt::TextAlignmentRole))
                    + QStringLiteral("'>") + cellText(index).toHtmlEscaped() + QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>");
        }
    }
    html += QStringLiteral("</tbody>");
    // The footnote is joined after arg has filled in the column count, so percent signs in it are
    // left alone. Being inserted as HTML, it must already be escaped by the caller where needed.
    if (!footnote.isEmpty())
        html += QStringLiteral("<tfoot><tr><td colspan='%1' style='font-size:65%'>").arg(columns) + footnote
            + QStringLiteral("</td></tr></tfoot>");
    html += QStringLiteral("</table>");
    m_html += html;
}

QString PdfReportSection::cellText(const QModelIndex& index) const
{
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant columnName = index.data(ColumnNameRole);
    // Without a column name there is no rule to look up, so the value is shown as plain text. The
    // result is not escaped here; addTable does that.
    if (!columnName.isValid())
        return display.toString();
    const QVariant analyte = index.data(AnalyteIdRole);
    // -1 stands for a cell without an analyte when the rule is looked up.
    return m_numberFormatter.ruleFor(columnName.toString(), analyte.isValid() ? analyte.toInt() : -1)
        .format(display);
}
