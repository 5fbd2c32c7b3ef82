#pragma once

#include <QDialog>
#include <QSharedPointer>

#include <memory>

class CTest;

namespace Ui {
class SelectAnalytesDialog;
}

// The analyte check list in a dialog of its own, with OK and Cancel.
class SelectAnalytesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectAnalytesDialog(QWidget* parent = nullptr);
    ~SelectAnalytesDialog() override;

private slots:
    void on_m_selectAllButton_clicked();
    void on_m_unselectAllButton_clicked();

private:
    QSharedPointer<CTest> m_test;
    std::unique_ptr<Ui::SelectAnalytesDialog> m_ui;
};
