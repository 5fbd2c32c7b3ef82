#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace QtCSV {

// Rows of text fields collected for a CSV file. A row may be a list of fields,
// a single field (a title) or empty (an empty line in the file).
class StringData
{
public:
    void addRow(const QStringList& values) { m_rows.append(values); }
    void addRow(const QString& value) { m_rows.append(QStringList { value }); }
    void addEmptyRow() { m_rows.append(QStringList()); }

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QStringList rowValues(int row) const { return m_rows.value(row); }
    const QList<QStringList>& rows() const { return m_rows; }
    void clear() { m_rows.clear(); }

private:
    QList<QStringList> m_rows;
};

} // namespace QtCSV
