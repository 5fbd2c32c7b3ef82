#pragma once

#include <QItemSelection>
#include <QList>
#include <QMultiMap>
#include <QObject>

class QAction;
class QItemSelectionModel;

// Enables a list's actions by what is selected and at which depth of the tree.
class QTestDataListController : public QObject
{
    Q_OBJECT

public:
    explicit QTestDataListController(QItemSelectionModel* selectionModel, QObject* parent = nullptr);

    void listenToSelectionModel();
    void setSelectionModel(QItemSelectionModel* selectionModel);
    void addAction(QAction* action);
    void setDisabledLevels(QAction* action, const QList<int>& levels);
    // Forgets the action's levels, for a list that sets them afresh.
    void clearDisabledLevels(QAction* action);

private slots:
    void onSelectionChanged(QItemSelection selection);

private:
    QItemSelectionModel* m_selectionModel;
    QMultiMap<QAction*, int> m_disabledLevels;
    QList<QAction*> m_actions;
};
