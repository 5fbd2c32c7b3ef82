#pragma once

#include <QTableView>

// A table view that copies its selection on Copy and pastes on Paste when editable.
class QCopyableTableView : public QTableView
{
    Q_OBJECT

public:
    explicit QCopyableTableView(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
