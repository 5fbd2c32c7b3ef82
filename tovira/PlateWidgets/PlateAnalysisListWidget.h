#pragma once

#include "CWellLocation.h"

#include <QModelIndex>
#include <QSharedPointer>
#include <QWidget>
#include <memory>

class CTest;
class QMenu;
class QPlateGroupTreeModel;
class QTestDataListController;
class QTreeView;

namespace Ui {
class PlateAnalysisListWidget;
}

// The "Plates" section of the analysis area: the test's plates, quadrants and groups; choosing an
// item asks for the plate editor of that plate or quadrant with that group selected. Its context
// menu renames items and adds groups to experiments as standard curves or sample groups.
class PlateAnalysisListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlateAnalysisListWidget(QWidget* parent = nullptr);
    ~PlateAnalysisListWidget() override;

    void setTest(QSharedPointer<CTest> test);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void activateRow(int row);

    QTreeView* treeView() const;
    QPlateGroupTreeModel* model() const { return m_model; }
    QAction* removePlateAction() const;
    QAction* renameAction() const;
    QAction* createPlateAction() const;
    // The context menu for an item (an invalid index gives an empty menu); null when the panel is
    // read-only. The caller owns and runs it.
    QMenu* createContextMenu(const QModelIndex& index, QWidget* parent);

signals:
    void editPlateMetadata(QString plateName);
    void plateRemoved(QString plateName);
    void showPlateMapEditor(QString plateName,
        CWellLocation::LocationType locationType = CWellLocation::WholePlate, QString groupName = QString());

public slots:
    void clearSelection();

private slots:
    void on_actionCreate_New_Plate_triggered();
    void on_actionRemove_Plate_triggered();
    void handleActivated(QModelIndex index);
    void on_treeView_customContextMenuRequested(QPoint pos);
    void on_actionRename_triggered();
    void on_treeView_activated(QModelIndex index);
    void on_treeView_clicked(QModelIndex index);

private:
    void updateRemoveText(const QModelIndex& index);

    std::unique_ptr<Ui::PlateAnalysisListWidget> m_ui;
    QPlateGroupTreeModel* m_model = nullptr;
    QTestDataListController* m_controller;
    bool m_editable = true;
    QSharedPointer<CTest> m_test;
};
