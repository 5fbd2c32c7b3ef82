#include "XPonentCompleteness.h"

#include "XPonentCsvReader.h"

namespace {

// A name of the file's own, in double quotes; a name longer than any the instrument writes is
// shortened, so the message stays one the window can show.
QString quoted(const QString& name)
{
    constexpr qsizetype longest = 60;
    return QLatin1Char('"') + (name.size() <= longest ? name : name.first(longest) + QChar(0x2026))
        + QLatin1Char('"');
}

// "a", "a" and "b", "a", "b" and "c": each name in double quotes.
QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(::quoted(name));
    if (quoted.size() < 2)
        return quoted.join(QString());
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

const QStringList& XPonentCompleteness::sectionsOfEveryExport()
{
    static const QStringList names { QStringLiteral("Median"), QStringLiteral("Count"),
        QStringLiteral("Avg Net MFI"), QStringLiteral("Units"), QStringLiteral("Dilution Factor"),
        QStringLiteral("Warnings/Errors") };
    return names;
}

void XPonentCompleteness::addRow(const QStringList& row, bool ended)
{
    if (XPonentCsvReader::isCrcRow(row)) {
        m_trailer = true;
        return;
    }
    if (!ended) {
        m_lastRowCut = true;
        return;
    }
    if (row.isEmpty()) {
        m_closed = true;
        return;
    }
    m_trailer = false;
    if (XPonentCsvReader::isSectionStart(row)) {
        if (m_perWell && m_wells < 0)
            m_wells = m_rows;
        ++m_sections;
        m_name = row.at(1);
        const qsizetype known = sectionsOfEveryExport().indexOf(m_name);
        if (known >= 0)
            m_everyExportSeen |= 1u << known;
        m_headingPending = true;
        m_perWell = false;
        m_rows = 0;
        m_closed = false;
        return;
    }
    m_closed = false;
    if (m_headingPending) {
        m_headingPending = false;
        m_perWell = row.at(0) == QLatin1String("Location") && row.value(1) == QLatin1String("Sample");
        return;
    }
    ++m_rows;
}

bool XPonentCompleteness::endsInsideSection() const
{
    if (m_sections == 0)
        return false;
    return !m_closed || (m_perWell && m_rows < m_wells);
}

bool XPonentCompleteness::isCutShort() const
{
    const quint32 every = (1u << sectionsOfEveryExport().size()) - 1;
    return !m_trailer && (m_lastRowCut || endsInsideSection() || m_everyExportSeen != every);
}

QString XPonentCompleteness::cutShortText() const
{
    if (!isCutShort())
        return QString();
    QString where;
    if (m_sections == 0) {
        where = QStringLiteral("it ends before its first data section");
    } else if (!endsInsideSection()) {
        where = QStringLiteral("it ends after the section ") + quoted(m_name);
    } else if (m_perWell && m_wells < 0) {
        where = QStringLiteral("it ends inside the section %1, after %2 wells")
                    .arg(quoted(m_name), QString::number(m_rows));
    } else if (m_perWell) {
        where = QStringLiteral("it ends inside the section %1, after %2 of %3 wells")
                    .arg(quoted(m_name), QString::number(m_rows), QString::number(m_wells));
    } else {
        where = QStringLiteral("it ends inside the section ") + quoted(m_name);
    }
    QString text = QStringLiteral("The file appears to be cut short: ") + where
        + QStringLiteral(", and lacks the CRC lines that close every xPONENT export.");

    QStringList absent;
    for (qsizetype i = 0; i < sectionsOfEveryExport().size(); ++i) {
        if (!(m_everyExportSeen & (1u << i)))
            absent.append(sectionsOfEveryExport().at(i));
    }
    if (!absent.isEmpty())
        text += (absent.size() == 1 ? QStringLiteral("\nSection absent: ")
                                    : QStringLiteral("\nSections absent: "))
            + quotedList(absent) + QLatin1Char('.');
    return text
        + QStringLiteral("\nThe test holds only what the file holds: missing expected concentrations read 0 "
                         "and missing dilution factors 1, so results derived from them may be wrong.");
}
