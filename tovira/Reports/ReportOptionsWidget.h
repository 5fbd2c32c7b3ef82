#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ReportOptionsWidget;
}

// The columns page of the report options: as displayed or all columns, and whether to ask again.
class ReportOptionsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ReportOptionsWidget(QWidget* parent = nullptr);
    ~ReportOptionsWidget() override;

    bool asDisplayed() const;
    bool dontAskAgain() const;

private:
    std::unique_ptr<Ui::ReportOptionsWidget> m_ui;
};
