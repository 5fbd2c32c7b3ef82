#pragma once

#include <QIcon>
#include <QToolButton>

// Title bar of a collapsible section: a click is a press and a release on the bar,
// wherever the release happens.
class QCollapsibleWidgetButton : public QToolButton
{
    Q_OBJECT

public:
    QCollapsibleWidgetButton(const QString& title, const QIcon& icon, QWidget* parent = nullptr);

signals:
    void buttonClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};
