/*
 * Sets up the form; unique_ptr needs the complete Ui class at the destructor.
 */
#include "CornerLogoWidget.h"
#include "ui_CornerLogoWidget.h"

CornerLogoWidget::CornerLogoWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::CornerLogoWidget>())
{
    m_ui->setupUi(this);
}

CornerLogoWidget::~CornerLogoWidget() = default;
