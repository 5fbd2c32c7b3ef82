#pragma once

#include <QWidget>

#include <memory>

class QToolButton;

namespace Ui {
class NavigationBarWidget;
}

// A vertical bar of four page buttons that highlights the one triggered last.
class NavigationBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NavigationBarWidget(QWidget* parent = nullptr);
    ~NavigationBarWidget() override;

    QToolButton* highlightedButton() const { return m_highlightedButton; }
    static QString highlightStyle();

private slots:
    void highlightButton();

private:
    std::unique_ptr<Ui::NavigationBarWidget> m_ui;
    QToolButton* m_highlightedButton = nullptr;
};
