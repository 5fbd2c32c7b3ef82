#pragma once

#include "QCopyableTableView.h"

// A copyable table whose first column stays in place while the others scroll: an
// overlay table showing only that column lies over the view's left edge.
class FrozenColumnTableView : public QCopyableTableView
{
    Q_OBJECT

public:
    explicit FrozenColumnTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QTableView* frozenView() const { return m_frozenView; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private slots:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);

private:
    void updateFrozenTableGeometry();
    int frozenWidth() const;

    QTableView* m_frozenView;
    int m_frozenColumns = 1;
};
