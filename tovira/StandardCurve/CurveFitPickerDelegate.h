#pragma once

#include <QAction>
#include <QList>
#include <QStyledItemDelegate>

// Edits a fit option with a CurveFitEditor whose menu carries the actions handed in. A pick
// commits and closes at once; only a fit the user picked is written back.
class CurveFitPickerDelegate : public QStyledItemDelegate
{
public:
    explicit CurveFitPickerDelegate(QObject* parent = nullptr);

    void addAction(QAction* action) { m_actions.append(action); }
    QList<QAction*> actions() const { return m_actions; }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QList<QAction*> m_actions;
    bool m_committing = false;
};
