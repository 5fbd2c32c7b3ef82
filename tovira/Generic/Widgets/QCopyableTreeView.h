#pragma once

#include <QTreeView>

// A tree view that copies its selection on Copy and, when built with paste enabled,
// pastes on Paste.
class QCopyableTreeView : public QTreeView
{
public:
    explicit QCopyableTreeView(bool pasteEnabled, QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Rows under a collapsed row are not on show: a change of theirs needs no repaint, and the base
    // class would look for each of them among the rows on show.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
        const QList<int>& roles = QList<int>()) override;

private:
    const bool m_pasteEnabled;
};
