/*
 * Splits delimited UTF-8 bytes into rows, one per call, decoding a field only once it is complete.
 * The constructor steps past a byte order mark; next() then moves m_pos forward, gathers bytes in
 * m_field and lets endField() turn them into a string at a separator, a line end or the end of the
 * text. Between rows only m_pos matters to the parsing, as next() resets the field state when it
 * starts.
 */
#include "CsvRowReader.h"

namespace QtCSV {

namespace {

    const QByteArrayView byteOrderMark("\xEF\xBB\xBF");

    // Decodes a field as a decoder over the whole text would: a byte order mark at its start is a
    // character here, not a mark to drop.
    QString decodeField(QByteArrayView bytes)
    {
        // QString::fromUtf8 drops a leading mark, so the marks are counted and put back. All in a
        // row count: two marks and "A" give two U+FEFF and "A".
        qsizetype marks = 0;
        while (bytes.sliced(marks * byteOrderMark.size()).startsWith(byteOrderMark))
            ++marks;
        if (marks == 0)
            return QString::fromUtf8(bytes);
        return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes.sliced(marks * byteOrderMark.size()));
    }

} // namespace

RowReader::RowReader(QByteArrayView utf8, const QByteArray& separator, const QByteArray& textDelimiter)
    : m_text(utf8)
    , m_separator(separator)
    , m_delimiter(textDelimiter)
{
    if (m_text.startsWith(byteOrderMark))
        m_start = byteOrderMark.size();
    m_pos = m_start;
}

bool RowReader::startsWith(const QByteArray& pattern, qsizetype at) const
{
    // Every text starts with an empty pattern; without the first test an empty separator would
    // match forever without moving m_pos.
    return !pattern.isEmpty() && m_text.sliced(at).startsWith(pattern);
}

void RowReader::endField(QStringList& row)
{
    row.append(decodeField(m_field));
    m_field.resize(0);
    m_fieldQuoted = false;
}

QStringList RowReader::next()
{
    QStringList row;
    m_field.resize(0);
    m_fieldQuoted = false;
    bool quoted = false;
    const qsizetype n = m_text.size();
    const qsizetype delimiterLength = m_delimiter.size();

    while (m_pos < n) {
        if (quoted) {
            if (startsWith(m_delimiter, m_pos)) {
                // A doubled delimiter stands for one: "a""b" in the text gives a"b.
                if (startsWith(m_delimiter, m_pos + delimiterLength)) {
                    m_field.append(m_delimiter);
                    m_pos += 2 * delimiterLength;
                } else {
                    quoted = false;
                    m_pos += delimiterLength;
                }
                continue;
            }
            // The run up to the next delimiter in one go.
            qsizetype next = m_text.indexOf(m_delimiter, m_pos);
            // With no closing delimiter the field takes the rest of the text, line breaks
            // included.
            if (next < 0)
                next = n;
            m_field.append(m_text.sliced(m_pos, next - m_pos));
            m_pos = next;
            continue;
        }

        const char c = m_text.at(m_pos);
        if (startsWith(m_separator, m_pos)) {
            endField(row);
            m_pos += m_separator.size();
            continue;
        }
        if (c == '\r' || c == '\n') {
            // "\n", "\r\n", "\r\r\n" and a lone "\r" each count as one line end.
            if (c == '\n')
                m_pos += 1;
            else if (m_pos + 1 < n && m_text.at(m_pos + 1) == '\n')
                m_pos += 2;
            else if (m_pos + 2 < n && m_text.at(m_pos + 1) == '\r' && m_text.at(m_pos + 2) == '\n')
                m_pos += 3;
            else
                m_pos += 1;
            // A blank line leaves the row empty, while "" gives one empty field; only
            // m_fieldQuoted tells them apart.
            if (!row.isEmpty() || !m_field.isEmpty() || m_fieldQuoted)
                endField(row);
            m_lastRowEnded = true;
            return row;
        }
        if (m_field.isEmpty() && !m_fieldQuoted && startsWith(m_delimiter, m_pos)) {
            quoted = true;
            m_fieldQuoted = true;
            m_pos += delimiterLength;
            continue;
        }
        // The run of plain bytes up to the next separator or line end.
        const char separatorStart = m_separator.isEmpty() ? '\n' : m_separator.front();
        // The byte at m_pos is already known to be plain, so the run starts after it. This also
        // keeps the loop moving when only the first byte of a longer separator matches: with "::",
        // the text a:b is read as "a" and then ":b".
        qsizetype end = m_pos + 1;
        while (end < n) {
            const char d = m_text.at(end);
            if (d == '\r' || d == '\n' || d == separatorStart)
                break;
            ++end;
        }
        m_field.append(m_text.sliced(m_pos, end - m_pos));
        m_pos = end;
    }
    // The text ended without a line end; the pending field counts even when empty, so "a," gives
    // "a" and "".
    endField(row);
    m_lastRowEnded = false;
    return row;
}

} // namespace QtCSV
