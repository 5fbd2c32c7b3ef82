#pragma once

#include "ToolbarListenerWidget.h"

#include <QSharedPointer>

#include <memory>

class CTest;

namespace Ui {
class QTestInfoWidget;
}

// The "Test Info" analysis page: the source file and metadata fields of the test, and the table of
// its analytes in which names, units and precision are edited. Its contents are built when it is
// first shown, so that opening a test costs only the page on show.
class QTestInfoWidget : public ToolbarListenerWidget
{
    Q_OBJECT

public:
    explicit QTestInfoWidget(QSharedPointer<CTest> test, QWidget* parent = nullptr);
    ~QTestInfoWidget() override;

    QStringList filterValues() override;
    void populateToolBar(QToolBar* toolBar) override;
    QString title() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The fields and the analytes table are built when the page is first shown.
    void buildContents();

    bool m_contentsBuilt = false;
    QSharedPointer<CTest> m_test;
    std::unique_ptr<Ui::QTestInfoWidget> m_ui;
};
