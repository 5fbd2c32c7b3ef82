/*
 * Builds the widget's controls from its generated form and releases them with it.
 */
#include "SettingsWidget.h"
#include "ui_SettingsWidget.h"

SettingsWidget::SettingsWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::SettingsWidget>())
{
    ui->setupUi(this);
}

SettingsWidget::~SettingsWidget() = default;
