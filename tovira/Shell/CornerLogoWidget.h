#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class CornerLogoWidget;
}

// The maker's small logo at the right end of the analysis tab bar.
class CornerLogoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CornerLogoWidget(QWidget* parent = nullptr);
    ~CornerLogoWidget() override;

private:
    std::unique_ptr<Ui::CornerLogoWidget> m_ui;
};
