#pragma once

#include "ToolbarListenerWidget.h"

#include <QModelIndex>
#include <QSharedPointer>

#include <memory>

class CTest;
class CUserConfigurationFile;
class QAbstractItemView;
class QHeaderView;
class QListWidgetItem;

namespace Ui {
class QShowHideColumnWidget;
}

// The "Table Columns" panel: the columns of one table view as a check list in the
// order the view shows them. List and header move in step both ways; the layout can
// be stored in the test's user configuration as the personal default for its layout key.
class QShowHideColumnWidget : public ToolbarListenerWidget
{
    Q_OBJECT

public:
    QShowHideColumnWidget(const QString& layoutKey, QSharedPointer<CTest> test, QWidget* parent = nullptr);
    ~QShowHideColumnWidget() override;

    void setSingleAnalyteView(QAbstractItemView* view);
    void setMultiAnalyteView(QAbstractItemView* view);
    void setLayoutButtonsVisible(bool visible);
    void setView(QAbstractItemView* view);

    void switchToSingleAnalyteMode() override;
    void switchToMultiAnalyteMode() override;

private slots:
    void on_m_selectAllButton_clicked();
    void on_m_unselectAllButton_clicked();
    void on_m_defaultButton_clicked();
    void on_m_restoreButton_clicked();
    void on_m_moveUpButton_clicked();
    void on_m_moveDownButton_clicked();
    void on_m_resetButton_clicked();

public slots:
    void clearList();
    void addColumnsFromHeaderView(QHeaderView* headerView);

private slots:
    void on_m_listWidget_itemChanged(QListWidgetItem* item);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onListRowMoved(
        const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row);

private:
    void connectHeader();
    void disconnectHeader();
    void addEntries(const QHeaderView* checkStates);
    void moveColumn(int from, int to);
    void moveColumnSection(int logical, int visual);
    void setAllChecked(bool checked);
    void setLayoutButtonsShown(bool shown);
    QString columnText(int logical) const;
    int columnCount() const;
    CUserConfigurationFile* userConfiguration() const;

    std::unique_ptr<Ui::QShowHideColumnWidget> ui;
    QString m_layoutKey;
    QSharedPointer<CTest> m_test;
    QAbstractItemView* m_view = nullptr;
    QHeaderView* m_header = nullptr;
    QAbstractItemView* m_singleAnalyteView = nullptr;
    QAbstractItemView* m_multiAnalyteView = nullptr;
    bool m_layoutButtonsVisible = false;
};
