#pragma once

#include <QIcon>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QExperimentsTreeModel;
class QMenu;
class QTestDataListController;
class QTreeView;

namespace Ui {
class ExperimentAnalysisListWidget;
}

// The experiment list of the analysis area: tool buttons above a tree of the test's experiments,
// their curves and sample groups. It adds, renames and removes experiments, removes curves and
// groups, runs the optimise operations on a curve, and tells the analysis area which experiment page
// to show.
class ExperimentAnalysisListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ExperimentAnalysisListWidget(QWidget* parent = nullptr);
    ~ExperimentAnalysisListWidget() override;

    void setModel(QExperimentsTreeModel* model);
    QExperimentsTreeModel* model() const { return m_model; }
    // Read-only closes every edit route: the actions, the context menu and the depths at which
    // Rename and Remove may be enabled again by a selection.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void activateRow(int row);

    // The context menu for an index of the tree (invalid for the empty area); null while read-only.
    std::unique_ptr<QMenu> contextMenu(const QModelIndex& index);

    QTreeView* treeView() const;
    QAction* createExperimentAction() const;
    QAction* newRelativePotencyExperimentAction() const;
    QAction* removeAction() const;
    QAction* renameAction() const;
    QAction* autoFitAction() const;
    QAction* optimizeCurveFitAction() const;
    QAction* optimizeOutliersAction() const;

signals:
    void experimentRemoved(QString experimentName);
    void showSelectedExperimentResults(QString experimentName, QString curveName, QString groupName);

public slots:
    void clearSelection();

private slots:
    void on_actionCreate_New_Experiment_triggered();
    void on_actionRemove_Experiment_triggered();
    void handleClick(QModelIndex index);
    void on_treeView_customContextMenuRequested(QPoint pos);
    void on_actionRename_Experiment_triggered();
    void on_actionAuto_Fit_Curve_triggered();
    void on_actionOptimize_Curve_Fit_triggered();
    void on_actionOptimize_Outliers_triggered();
    void on_treeView_activated(QModelIndex index);
    void on_treeView_clicked(QModelIndex index);
    void on_actionNew_Relative_Potency_Experiment_triggered();

private:
    QModelIndex selectedIndex() const;
    QString selectedName() const;
    void updateRemoveActionText(const QModelIndex& index);
    // The curve row the optimise actions were offered for, or the invalid index when the menu's
    // index (or, without one, the selection) is no curve row.
    QModelIndex optimiseTarget() const;

    QExperimentsTreeModel* m_model = nullptr;
    QTestDataListController* m_controller;
    std::unique_ptr<Ui::ExperimentAnalysisListWidget> m_ui;
    QIcon m_optimizeIcon;
    bool m_editable = false;
    // The row whose context menu was opened last, for the optimise actions of that menu.
    QPersistentModelIndex m_menuIndex;
};
