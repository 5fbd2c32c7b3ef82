#pragma once

#include <QIcon>
#include <QMap>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace Ui {
class QSidePanelWidget;
}

// A column of collapsible sections; the free height goes to the open ones.
class QSidePanelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QSidePanelWidget(QWidget* parent = nullptr);
    ~QSidePanelWidget() override;

    void addSection(QWidget* content, const QString& title, const QIcon& icon, int stretch);

    QVBoxLayout* mainLayout() const;
    QVBoxLayout* sectionLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void widgetExpanded();
    void widgetCollapsed();

private:
    void setColumnStretched(bool stretched);

    QMap<QWidget*, int> m_stretches;
    std::unique_ptr<Ui::QSidePanelWidget> ui;
};
