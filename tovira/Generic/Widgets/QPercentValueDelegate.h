/*
 * Declares a delegate that converts between the model's fractions and the percentages in cells and
 * editors.
 */
#pragma once

#include <QStyledItemDelegate>

// Fractions shown and edited as percentages: 0.125 shows as 12.5%.
class QPercentValueDelegate : public QStyledItemDelegate
{
public:
    explicit QPercentValueDelegate(QObject* parent = nullptr);

    // Applies to both the cell text and the editor's starting text; the precision is also passed
    // to the editor when it is created.
    void setDisplayFormat(char format, int precision);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    // With these defaults a cell shows 0.125 as 12.500%, while its editor starts with 12.5.
    char m_displayFormat = 'f';
    int m_displayPrecision = 3;
    bool m_decorationRight = true;
};
