#pragma once

#include "QCollapsibleWidget.h"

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
    // Makes the section's content in its place: a finished widget moved in would restyle every one
    // of its children under the window's style sheet.
    template <typename Content> Content* addNewSection(const QString& title, const QIcon& icon, int stretch)
    {
        QCollapsibleWidget* section = newSection(title, icon, stretch);
        auto* content = new Content(section->contentParent());
        section->addWidget(content);
        return content;
    }

    QVBoxLayout* mainLayout() const;
    QVBoxLayout* sectionLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void widgetExpanded();
    void widgetCollapsed();

private:
    QCollapsibleWidget* newSection(const QString& title, const QIcon& icon, int stretch);
    void setColumnStretched(bool stretched);

    QMap<QWidget*, int> m_stretches;
    std::unique_ptr<Ui::QSidePanelWidget> ui;
};
