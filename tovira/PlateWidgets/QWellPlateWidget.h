#pragma once

#include "CGroupData.h"
#include "CWellLocation.h"
#include "NewGroupMode.h"

#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QModelIndexList>
#include <QWidget>

#include <memory>

class EditReplicatesDialog;
class QPlateMapModel;
class QPlateTableView;

namespace Ui {
class QWellPlateWidget;
}

// The plate map of the plate editor: wells drawn by group type, selected
// (possibly every n-th row and column) in the order of selection, and grouped
// or cleared through undoable commands. Until a model is set the map is empty
// and takes no input.
class QWellPlateWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QWellPlateWidget(QWidget* parent = nullptr);
    ~QWellPlateWidget() override;

    void setModel(QPlateMapModel* model);
    QPlateMapModel* model() const { return m_model; }
    QPlateTableView* tableView() const;
    EditReplicatesDialog* groupDialog() const { return m_groupDialog; }

    void setNewGroupMode(GroupOptions::NewGroupMode mode) { m_newGroupMode = mode; }
    GroupOptions::NewGroupMode newGroupMode() const { return GroupOptions::NewGroupMode(m_newGroupMode); }

    QModelIndexList selectedIndexes() const { return m_selectedIndexes; }
    QList<CWellLocation> selectedLocations() const;
    QModelIndex anchorIndex() const;
    bool tableHasFocus() const;

signals:
    void selectionChanged();

public slots:
    void clearSelection();
    void setSelectedIndices(QModelIndexList list);
    void groupSelectedWells(CGroupData::GroupType type);
    void resetSelectedWells();

private slots:
    void handleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void groupDialogAccepted();

private:
    void makeModelConnections();

    EditReplicatesDialog* m_groupDialog;
    QModelIndexList m_selectedIndexes;
    std::unique_ptr<Ui::QWellPlateWidget> m_ui;
    QPlateMapModel* m_model = nullptr;
    int m_newGroupMode = GroupOptions::NewGroup;
    QMap<int, QString> m_lastGroupNames;
};
