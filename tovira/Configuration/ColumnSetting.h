/*
 * Holds a header column's position, visibility and sort state as a plain value that can be
 * compared, streamed and kept in a QVariant. A default object is a visible column at position 0
 * that is not the sort column. The stream operators reach the fields directly and have to agree
 * with each other on order and width.
 */
#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

class QDataStream;

// The saved state of one column of a table header.
class ColumnSetting
{
public:
    int visualIndex() const { return m_visualIndex; }
    bool isHidden() const { return m_hidden; }
    bool isSortSection() const { return m_sortSection; }
    Qt::SortOrder sortOrder() const { return Qt::SortOrder(m_sortOrder); }

    void setVisualIndex(int visualIndex) { m_visualIndex = visualIndex; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    void setSortSection(bool sortSection) { m_sortSection = sortSection; }
    void setSortOrder(Qt::SortOrder order) { m_sortOrder = int(order); }

    friend bool operator==(const ColumnSetting& a, const ColumnSetting& b)
    {
        return a.m_visualIndex == b.m_visualIndex && a.m_hidden == b.m_hidden
            && a.m_sortSection == b.m_sortSection && a.m_sortOrder == b.m_sortOrder;
    }
    friend bool operator!=(const ColumnSetting& a, const ColumnSetting& b) { return !(a == b); }

    friend QDataStream& operator<<(QDataStream& stream, const ColumnSetting& setting);
    friend QDataStream& operator>>(QDataStream& stream, ColumnSetting& setting);

private:
    int m_visualIndex = 0;
    bool m_hidden = false;
    bool m_sortSection = false;
    // Kept as an int and streamed as one byte: 0 is ascending, 1 is descending. sortOrder() casts
    // it back.
    int m_sortOrder = Qt::AscendingOrder;
};

// Column name to its saved state, for one table.
using ColumnSettingMap = QMap<QString, ColumnSetting>;

Q_DECLARE_METATYPE(ColumnSetting)
