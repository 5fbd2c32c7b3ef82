#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>

class QCollapsibleWidgetButton;

namespace Ui {
class QCollapsibleWidget;
}

// A titled section whose body folds away under its title bar.
class QCollapsibleWidget : public QWidget
{
    Q_OBJECT

public:
    QCollapsibleWidget(const QString& title, const QIcon& icon, QWidget* parent = nullptr);
    ~QCollapsibleWidget() override;

    void addWidget(QWidget* content);
    // The parent a body is made with, so that addWidget does not move it.
    QWidget* contentParent() const;
    bool isExpanded() const { return m_expanded; }
    QCollapsibleWidgetButton* titleBar() const { return m_titleBar; }

signals:
    void expanded();
    void collapsed();

private slots:
    void onToolButtonClicked();

private:
    std::unique_ptr<Ui::QCollapsibleWidget> ui;
    QCollapsibleWidgetButton* m_titleBar;
    bool m_expanded = true;
};
