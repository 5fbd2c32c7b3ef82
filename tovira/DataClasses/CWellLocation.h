#pragma once

#include <QChar>
#include <QMetaType>
#include <QString>

// Address of one well: zero-based row and column on the plate's own grid. The location type converts
// between the 384-well grid and one of its four interleaved 96-well quadrants; it is never stored.
class CWellLocation
{
public:
    // Fixed to int: values read from files are checked after the cast, which must not itself be undefined.
    enum LocationType : int { WholePlate = 0, Quadrant1 = 1, Quadrant2 = 2, Quadrant3 = 3, Quadrant4 = 4 };

    CWellLocation() = default;
    explicit CWellLocation(const QString& name);
    CWellLocation(int row, int column, const LocationType& type = WholePlate);
    CWellLocation(const CWellLocation& other) = default;
    CWellLocation& operator=(const CWellLocation& other) = default;
    virtual ~CWellLocation();

    int row(const LocationType& type = WholePlate) const;
    int column(const LocationType& type = WholePlate) const;
    QChar rowLetter(const LocationType& type = WholePlate) const;
    QString toString(const LocationType& type = WholePlate) const;
    bool isValid() const { return m_row >= 0 && m_column >= 0; }

    // Quadrant (1 to 4) of a 384-well grid position.
    int quadrant() const { return 1 + (m_column & 1) + 2 * (m_row & 1); }

    static QChar letterForRow(int row);
    // A capital A to P and one or two digits ("A1", "P24", "B07").
    static bool isValidName(QStringView text);

    bool operator==(const CWellLocation& other) const
    {
        return m_row == other.m_row && m_column == other.m_column;
    }
    bool operator!=(const CWellLocation& other) const { return !(*this == other); }
    bool operator<(const CWellLocation& other) const
    {
        return m_row < other.m_row || (m_row == other.m_row && m_column < other.m_column);
    }
    bool operator>(const CWellLocation& other) const { return !(*this == other) && !(*this < other); }

private:
    int m_row = -1;
    int m_column = -1;
};

size_t qHash(const CWellLocation& location, size_t seed = 0);

Q_DECLARE_METATYPE(CWellLocation)
