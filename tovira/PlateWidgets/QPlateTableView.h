#pragma once

#include <QTableView>

// The plate map's grid: a rectangle selection that can leave out rows and
// columns between the selected ones (and, while Alt is held, every other row
// and column).
class QPlateTableView : public QTableView
{
    Q_OBJECT

public:
    explicit QPlateTableView(QWidget* parent = nullptr);

    void setRowSkip(int rowSkip) { m_rowSkip = rowSkip; }
    void setColumnSkip(int columnSkip) { m_columnSkip = columnSkip; }
    int rowSkip() const { return m_rowSkip; }
    int columnSkip() const { return m_columnSkip; }

    // The cells of the rectangle between two cells, thinned by the skips and the
    // modifiers given.
    static QItemSelection thinnedSelection(const QAbstractItemModel* model, const QModelIndex& corner1,
        const QModelIndex& corner2, int rowSkip, int columnSkip, Qt::KeyboardModifiers modifiers);

protected:
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;

private:
    int m_rowSkip = 0;
    int m_columnSkip = 0;
};
