#pragma once

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

// Edits a curve's or sample group's colour with a ColorPickerWidget; a pick commits and closes.
class ColorPickerDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ColorPickerDelegate(QObject* parent = nullptr);

    void setColors(const QList<QColor>& colors) { m_colors = colors; }
    QList<QColor> colors() const { return m_colors; }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

public slots:
    void commitAndClose();

private:
    QList<QColor> m_colors;
};
