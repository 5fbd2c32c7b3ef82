#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SettingsWidget;
}

// An empty settings form: a form layout inside a vertical layout.
class SettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWidget(QWidget* parent = nullptr);
    ~SettingsWidget() override;

private:
    std::unique_ptr<Ui::SettingsWidget> ui;
};

Q_DECLARE_METATYPE(SettingsWidget*)
