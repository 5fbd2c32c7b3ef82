/*
 * Fills a widget with one opaque light grey by setting its palette's window colour and switching
 * on automatic background filling.
 */
#include "LockScreenWidget.h"

#include <QPalette>

LockScreenWidget::LockScreenWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("m_lockScreen"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, background());
    setPalette(grey);
    setAutoFillBackground(true);
}

QColor LockScreenWidget::background()
{
    return QColor(211, 211, 211);
}
