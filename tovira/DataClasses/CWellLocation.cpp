/*
 * Converts a well's address between text such as B07, the full plate grid and the four interleaved
 * quadrants. Indices are held on the full grid, so quadrant addresses are doubled on the way in
 * and halved on the way out.
 */
#include "CWellLocation.h"

#include <QHash>

#include <algorithm>

namespace {
// Column 2 of Quadrant2 is stored as 2 * 2 + 1 = 5, and column(Quadrant2) halves that back to 2.
int toStored(int value, bool odd)
{
    return value * 2 + (odd ? 1 : 0);
}
} // namespace

CWellLocation::CWellLocation(const QString& name)
{
    if (name.isEmpty())
        return;
    m_row = name.at(0).unicode() - QChar(u'A').unicode();
    bool ok = false;
    const int number = QStringView(name).mid(1).toInt(&ok, 10);
    // Text without a number and column 0 both end as -1, so isValid() turns down "A" and "A0".
    m_column = ok ? number - 1 : -1;
}

CWellLocation::CWellLocation(int row, int column, const LocationType& type)
{
    if (type == WholePlate) {
        m_row = row;
        m_column = column;
        return;
    }
    m_row = toStored(row, type == Quadrant3 || type == Quadrant4);
    m_column = toStored(column, type == Quadrant2 || type == Quadrant4);
}

CWellLocation::~CWellLocation() = default;

int CWellLocation::row(const LocationType& type) const
{
    return type == WholePlate ? m_row : m_row / 2;
}

int CWellLocation::column(const LocationType& type) const
{
    return type == WholePlate ? m_column : m_column / 2;
}

QChar CWellLocation::letterForRow(int row)
{
    if (row >= 0 && row < 26)
        return QChar(u'A' + row);
    return QChar(u'-');
}

QChar CWellLocation::rowLetter(const LocationType& type) const
{
    return letterForRow(row(type));
}

QString CWellLocation::toString(const LocationType& type) const
{
    return rowLetter(type) + QString::number(column(type) + 1);
}

bool CWellLocation::isValidName(QStringView text)
{
    if (text.size() < 2 || text.size() > 3 || text.front() < QLatin1Char('A')
        || text.front() > QLatin1Char('P'))
        return false;
    return std::all_of(
        text.begin() + 1, text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

size_t qHash(const CWellLocation& location, size_t seed)
{
    // Equal locations give equal text, as the equality operator and QHash require.
    return qHash(location.toString(), 0) ^ seed;
}
