#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace QtCSV {

// Reads delimited UTF-8 text one row at a time, by the rules of Reader::parse, without decoding
// the whole text or keeping the rows already read: a large file costs one row at a time beside its
// bytes. The bytes must outlive the reader. Separator and text delimiter are UTF-8 too; an empty
// separator splits nothing and an empty delimiter turns quoting off.
class RowReader
{
public:
    explicit RowReader(QByteArrayView utf8, const QByteArray& separator = QByteArrayLiteral(","),
        const QByteArray& textDelimiter = QByteArrayLiteral("\""));

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Where the next row starts in the text.
    qsizetype position() const { return m_pos; }
    // The next row; an empty line gives an empty row. Call only while not at the end.
    QStringList next();
    // Whether a line end closed the row next() returned last; false for a last row that the text
    // ends inside, a quoted field left open included.
    bool lastRowEnded() const { return m_lastRowEnded; }
    // Back to the first row.
    void rewind() { m_pos = m_start; }

private:
    bool startsWith(const QByteArray& pattern, qsizetype at) const;
    void endField(QStringList& row);

    QByteArrayView m_text;
    QByteArray m_separator;
    QByteArray m_delimiter;
    qsizetype m_start = 0;
    qsizetype m_pos = 0;
    // The field being read, kept between fields so that its buffer is reused.
    QByteArray m_field;
    bool m_fieldQuoted = false;
    bool m_lastRowEnded = false;
};

} // namespace QtCSV
