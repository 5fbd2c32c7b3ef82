#pragma once

#include <QStyledItemDelegate>

// Editors of the analytes table with their limits: names up to 100 characters, units up to 10,
// a precision of 0 to 6 decimals.
class AnalytesTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int maxUnitsLength = 10;
    static constexpr int maxPrecision = 6;

    explicit AnalytesTableDelegate(QObject* parent = nullptr);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
