/*
 * Draws a tool button as a full-width title bar and reports mouse clicks through its own
 * buttonClicked signal. A press arms m_pressed, and the next release clears it and emits. Painting
 * lets the style draw the button without text, then adds the title itself.
 */
#include "QCollapsibleWidgetButton.h"

#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {
const char* const kTitleBarStyle
    = "QToolButton{background-color: #E6E6E6;color: black;border-width: 1px;border-color: gray;"
      "border-style: ridge;border-radius: 0px;padding-right: 24px;}"
      "QToolButton:pressed {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 #dadbde, "
      "stop: 1 #f6f7fa);}"
      "QToolButton::menu-button {border-top-right-radius: 0px;border-bottom-right-radius: 0px;width: 20px;}"
      "QToolButton::menu-arrow {image: url(:/resources/bullet_arrow_down_blue.png);}"
      "QToolButton::menu-arrow:open {top: 1px; left: 1px;}";
}

QCollapsibleWidgetButton::QCollapsibleWidgetButton(const QString& title, const QIcon& icon, QWidget* parent)
    : QToolButton(parent)
{
    setMinimumHeight(25);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont titleFont;
    titleFont.setPointSize(10);
    titleFont.setWeight(QFont::Bold);
    setFont(titleFont);
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setStyleSheet(QString::fromLatin1(kTitleBarStyle));
    setText(title);
    setIcon(icon);
}

// The base handler is not called, so the mouse neither opens a menu nor emits clicked(); listeners
// need buttonClicked.
void QCollapsibleWidgetButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    event->accept();
}

void QCollapsibleWidgetButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release with no press before it emits nothing.
    if (!m_pressed)
        return;
    m_pressed = false;
    emit buttonClicked();
}

void QCollapsibleWidgetButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString title = option.text;
    // With the text cleared the style draws only frame, icon and arrow, so the title does not
    // appear twice.
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    // The text is centred over the whole bar, not beside the icon.
    QRect textRect = option.rect;
    // A bar 300 wide with a hint of 120 has 180 to spare, so the text box moves right by 90.
    // Without spare width the box stays at the left edge.
    const int hintWidth = minimumSizeHint().width();
    const int spare = textRect.width() - hintWidth;
    textRect.setWidth(hintWidth);
    if (spare > 0)
        textRect.translate(spare / 2, 0);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, title);
}
