#pragma once

#include <QDialog>
#include <QSharedPointer>
#include <QStringList>

#include <memory>

class CTest;

namespace Ui {
class ReportOptionsDialog;
}

// Asked before an export: which columns to report and which analytes to include. Either tab can be
// left out; with one tab the tab bar hides itself. The caller keeps or stores the answers.
class ReportOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportOptionsDialog(
        bool showColumnOptions = true, bool showAnalytes = true, QWidget* parent = nullptr);
    ~ReportOptionsDialog() override;

    void setTest(QSharedPointer<CTest> test);
    bool asDisplayed() const;
    bool dontAskAgain() const;
    QStringList selectedAnalytes() const;

private:
    std::unique_ptr<Ui::ReportOptionsDialog> m_ui;
};
