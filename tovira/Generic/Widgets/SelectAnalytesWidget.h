#pragma once

#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class CTest;
class QListWidget;

namespace Ui {
class SelectAnalytesWidget;
}

// A check list of a test's analytes with "Select All" and "Unselect All"; the caller reads back the
// names of the checked ones.
class SelectAnalytesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SelectAnalytesWidget(QWidget* parent = nullptr);
    ~SelectAnalytesWidget() override;

    // Lists every analyte of the test, checked; a null test leaves the list empty.
    void setTest(QSharedPointer<CTest> test);
    QStringList selectedAnalytes() const;

    static void setAllItemsChecked(QListWidget* list, bool checked);

private slots:
    void on_m_selectAllButton_clicked();
    void on_m_unselectAllButton_clicked();

private:
    QSharedPointer<CTest> m_test;
    std::unique_ptr<Ui::SelectAnalytesWidget> m_ui;
};
