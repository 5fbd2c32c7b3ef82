#include "XPonentCompleteness.h"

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

// Places in sectionsChecked().
enum Checked { median, count, avgNetMfi, units, dilutionFactor, warningsErrors };

constexpr quint32 bit(int checked)
{
    return 1u << checked;
}

// The two sections that some flavours leave out: the 62-plex exports of the newer software write
// neither.
constexpr quint32 eitherBoth = bit(avgNetMfi) | bit(warningsErrors);

} // namespace

const QStringList& XPonentCompleteness::sectionsChecked()
{
    static const QStringList names { QStringLiteral("Median"), QStringLiteral("Count"),
        QStringLiteral("Avg Net MFI"), QStringLiteral("Units"), QStringLiteral("Dilution Factor"),
        QStringLiteral("Warnings/Errors") };
    return names;
}

void XPonentCompleteness::addRow(const QStringList& row, bool ended)
{
    // A blank row closes the section before it, with or without a line end of its own.
    if (row.isEmpty()) {
        m_closed = true;
        return;
    }
    if (m_trailer.takes(row))
        return;
    if (!ended) {
        m_lastRowCut = true;
        return;
    }
    if (XPonentCsvReader::isSectionStart(row)) {
        if (m_perWell && m_wells < 0)
            m_wells = m_rows;
        ++m_sections;
        m_name = row.at(1);
        const qsizetype checked = sectionsChecked().indexOf(m_name);
        if (checked >= 0)
            m_checkedSeen |= bit(int(checked));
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

// A cut takes the end of a file, so a checked section is absent only when the file holds none of
// the checked sections after it; one passed over in between is one this flavour does not write.
// "Avg Net MFI" and "Warnings/Errors" come and go together: a file that holds a section after
// "Avg Net MFI" but not that one writes neither. A file that ends before it shows no flavour and is
// taken for the flavour of all other exports, which write both.
QStringList XPonentCompleteness::absentSections() const
{
    const QStringList& names = sectionsChecked();
    int last = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (m_checkedSeen & bit(i))
            last = i;
    }
    const bool writesBoth = (m_checkedSeen & eitherBoth) || last < units;
    QStringList absent;
    for (int i = last + 1; i < names.size(); ++i) {
        if (writesBoth || !(eitherBoth & bit(i)))
            absent.append(names.at(i));
    }
    return absent;
}

bool XPonentCompleteness::endsInsideSection() const
{
    if (m_sections == 0)
        return false;
    return !m_closed || (m_perWell && m_rows < m_wells);
}

bool XPonentCompleteness::isCutShort() const
{
    return !m_trailer.isOpen() && (m_lastRowCut || endsInsideSection() || !absentSections().isEmpty());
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

    const QStringList absent = absentSections();
    if (!absent.isEmpty())
        text += (absent.size() == 1 ? QStringLiteral("\nSection absent: ")
                                    : QStringLiteral("\nSections absent: "))
            + quotedList(absent) + QLatin1Char('.');
    return text
        + QStringLiteral("\nThe test holds only what the file holds: missing expected concentrations read 0 "
                         "and missing dilution factors 1, so results derived from them may be wrong.");
}
