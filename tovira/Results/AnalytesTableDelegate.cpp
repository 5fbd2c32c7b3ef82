/*
 * Lets the base class make the editor for a cell and then narrows what can be typed, by the
 * editor's class and the column.
 */
#include "AnalytesTableDelegate.h"

#include "CTestDataManager.h"
#include "RenameAnalytesTableModel.h"

#include <QLineEdit>
#include <QSpinBox>

AnalytesTableDelegate::AnalytesTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* AnalytesTableDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (index.column() == RenameAnalytesTableModel::CurrentNameColumn)
            line->setMaxLength(CTestDataManager::maxNameLength);
        else if (index.column() == RenameAnalytesTableModel::UnitsColumn)
            line->setMaxLength(maxUnitsLength);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // The base class's spin box takes the whole int range, so without this a precision below 0
        // or above 6 could be entered.
        if (index.column() == RenameAnalytesTableModel::PrecisionColumn)
            spin->setRange(0, maxPrecision);
    }
    return editor;
}
