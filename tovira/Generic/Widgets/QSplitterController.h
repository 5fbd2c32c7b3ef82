#pragma once

#include <QObject>

class QSplitter;

// Shows and hides the panes of a page's splitters from the View menu or toolbar.
class QSplitterController : public QObject
{
    Q_OBJECT

public:
    explicit QSplitterController(QObject* parent = nullptr);

    void setHorizontalSplitter(QSplitter* splitter);
    void setVerticalSplitter(QSplitter* splitter);

public slots:
    void toggleRightPanelCollapsed();
    void toggleLeftPanelCollapsed();
    void toggleTopPanelCollapsed();
    void toggleBottomPanelCollapsed();

private:
    QSplitter* m_horizontalSplitter = nullptr;
    QSplitter* m_verticalSplitter = nullptr;
};
