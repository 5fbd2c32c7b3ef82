/*
 * Stacks collapsible sections in a column and hands free height to the open ones. newSection
 * records each section's stretch and connects its fold signals; the slots then switch that stretch
 * off and on. Once all sections are folded, the free height goes to whatever lies below them in
 * the main layout.
 */
#include "QSidePanelWidget.h"
#include "ui_QSidePanelWidget.h"

#include "QCollapsibleWidget.h"

#include <QPainter>
#include <QStyleOption>

QSidePanelWidget::QSidePanelWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::QSidePanelWidget>())
{
    ui->setupUi(this);
}

QSidePanelWidget::~QSidePanelWidget() = default;

QVBoxLayout* QSidePanelWidget::mainLayout() const
{
    return ui->mainLayout;
}

QVBoxLayout* QSidePanelWidget::sectionLayout() const
{
    return ui->verticalLayout;
}

void QSidePanelWidget::addSection(QWidget* content, const QString& title, const QIcon& icon, int stretch)
{
    newSection(title, icon, stretch)->addWidget(content);
}

QCollapsibleWidget* QSidePanelWidget::newSection(const QString& title, const QIcon& icon, int stretch)
{
    auto* section = new QCollapsibleWidget(title, icon, this);
    connect(section, &QCollapsibleWidget::expanded, this, &QSidePanelWidget::widgetExpanded);
    connect(section, &QCollapsibleWidget::collapsed, this, &QSidePanelWidget::widgetCollapsed);
    ui->verticalLayout->addWidget(section, stretch);
    // Kept apart from the layout, whose own factor is set to 0 on folding, so that expanding can
    // bring the value back.
    m_stretches.insert(section, stretch);
    return section;
}

void QSidePanelWidget::setColumnStretched(bool stretched)
{
    // Item 1 exists only when the host adds something below the sections.
    ui->mainLayout->setStretch(0, stretched ? 1 : 0);
    ui->mainLayout->setStretch(1, stretched ? 0 : 1);
}

void QSidePanelWidget::widgetCollapsed()
{
    // The slot serves all sections, so the one that folded is known only through sender(); a
    // direct call does nothing.
    auto* section = qobject_cast<QWidget*>(sender());
    if (!section)
        return;
    // A section added with stretch 2 drops to 0 here, leaving the height to its open neighbours,
    // and returns to 2 in widgetExpanded.
    ui->verticalLayout->setStretchFactor(section, 0);
    bool anyOpen = false;
    for (auto it = m_stretches.cbegin(); it != m_stretches.cend(); ++it) {
        const auto* collapsible = qobject_cast<const QCollapsibleWidget*>(it.key());
        // The section that just folded already reports false, as it clears its flag before
        // emitting.
        if (collapsible && collapsible->isExpanded()) {
            anyOpen = true;
            break;
        }
    }
    setColumnStretched(anyOpen);
}

void QSidePanelWidget::widgetExpanded()
{
    auto* section = qobject_cast<QWidget*>(sender());
    if (!section)
        return;
    ui->verticalLayout->setStretchFactor(section, m_stretches.value(section, 0));
    // One open section is enough to claim the height, so the others need no check.
    setColumnStretched(true);
}

void QSidePanelWidget::paintEvent(QPaintEvent*)
{
    // Lets style-sheet backgrounds apply to this plain widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
