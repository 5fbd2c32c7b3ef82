/*
 * Places a title bar above the form's frame and folds the section by hiding that frame. A click
 * reported by the bar flips m_expanded, shows or hides the frame, swaps the arrow in the bar's
 * style sheet and then emits expanded or collapsed.
 */
#include "QCollapsibleWidget.h"
#include "ui_QCollapsibleWidget.h"

#include "QCollapsibleWidgetButton.h"

namespace {
// The arrow is swapped by text replacement, so this name must match the image in the bar's style
// sheet; otherwise the picture stays as it is.
const QString kArrowOpen = QStringLiteral("bullet_arrow_down_blue");
const QString kArrowFolded = QStringLiteral("bullet_arrow_up");
}

QCollapsibleWidget::QCollapsibleWidget(const QString& title, const QIcon& icon, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::QCollapsibleWidget>())
{
    ui->setupUi(this);
    m_titleBar = new QCollapsibleWidgetButton(title, icon, this);
    m_titleBar->setToolTip(title);
    connect(
        m_titleBar, &QCollapsibleWidgetButton::buttonClicked, this, &QCollapsibleWidget::onToolButtonClicked);
    ui->verticalLayout->insertWidget(0, m_titleBar);
    show();
}

QCollapsibleWidget::~QCollapsibleWidget() = default;

void QCollapsibleWidget::addWidget(QWidget* content)
{
    ui->widgetLayout->addWidget(content, 0, 0, 1, 1);
}

QWidget* QCollapsibleWidget::contentParent() const
{
    return ui->frame;
}

void QCollapsibleWidget::onToolButtonClicked()
{
    QString style = m_titleBar->styleSheet();
    if (m_expanded) {
        m_expanded = false;
        ui->frame->hide();
        m_titleBar->setStyleSheet(style.replace(kArrowOpen, kArrowFolded));
        // Emitted after m_expanded is cleared, since QSidePanelWidget reads isExpanded() in its
        // slot.
        emit collapsed();
    } else {
        m_expanded = true;
        ui->frame->show();
        m_titleBar->setStyleSheet(style.replace(kArrowFolded, kArrowOpen));
        emit expanded();
    }
}
