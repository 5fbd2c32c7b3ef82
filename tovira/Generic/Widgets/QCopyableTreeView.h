#pragma once

#include <QTreeView>

// A tree view that copies its selection on Copy and, when built with paste enabled,
// pastes on Paste.
class QCopyableTreeView : public QTreeView
{
public:
    explicit QCopyableTreeView(bool pasteEnabled, QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const bool m_pasteEnabled;
};
