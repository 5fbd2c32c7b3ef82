/*
 * Centres a check box by a layout; both are children of the widget and go with it.
 */
#include "CheckBoxWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>

CheckBoxWidget::CheckBoxWidget(QWidget* parent)
    : QWidget(parent)
    , m_checkBox(new QCheckBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_checkBox, 0, Qt::AlignHCenter | Qt::AlignVCenter);
}
