/*
 * Turns the current selection into enabled or disabled states for a set of actions. A change
 * signal from the selection model leads to onSelectionChanged, which reduces the selected indexes
 * to a set of tree depths and checks these against the levels stored for an action. Registering an
 * action or its levels only stores them, so the effect shows at the next evaluation.
 */
#include "QTestDataListController.h"

#include <QAction>
#include <QDebug>
#include <QItemSelectionModel>
#include <QSet>

namespace {
// Counts the ancestors: a top-level row has depth 0, its child 1, a grandchild 2.
int depthOf(const QModelIndex& index)
{
    int depth = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    return depth;
}
}

QTestDataListController::QTestDataListController(QItemSelectionModel* selectionModel, QObject* parent)
    : QObject(parent)
    , m_selectionModel(selectionModel)
{
    listenToSelectionModel();
}

void QTestDataListController::listenToSelectionModel()
{
    if (!m_selectionModel) {
        qDebug() << "Selection model is null";
        return;
    }
    // A change is judged by the whole selection afterwards, not by the part that
    // changed: deselecting one of several items must not disable everything.
    QItemSelectionModel* model = m_selectionModel;
    connect(model, &QItemSelectionModel::selectionChanged, this,
        [this, model]() { onSelectionChanged(model->selection()); });
}

void QTestDataListController::setSelectionModel(QItemSelectionModel* selectionModel)
{
    m_selectionModel = selectionModel;
    // Evaluates at once, because a selection the new model already holds sends no signal.
    if (m_selectionModel)
        onSelectionChanged(m_selectionModel->selection());
    listenToSelectionModel();
}

void QTestDataListController::addAction(QAction* action)
{
    m_actions.append(action);
}

void QTestDataListController::setDisabledLevels(QAction* action, const QList<int>& levels)
{
    // Levels add to those from earlier calls; replacing them takes clearDisabledLevels first.
    for (int level : levels)
        m_disabledLevels.insert(action, level);
}

void QTestDataListController::clearDisabledLevels(QAction* action)
{
    m_disabledLevels.remove(action);
}

void QTestDataListController::onSelectionChanged(QItemSelection selection)
{
    const QModelIndexList indexes = selection.indexes();
    QSet<int> depths;
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            depths.insert(depthOf(index));
    }
    if (depths.isEmpty()) {
        for (QAction* action : std::as_const(m_actions))
            action->setEnabled(false);
        return;
    }
    for (QAction* action : std::as_const(m_actions))
        action->setEnabled(true);

    const QList<QAction*> leveled = m_disabledLevels.uniqueKeys();
    for (QAction* action : leveled) {
        const QList<int> levels = m_disabledLevels.values(action);
        bool allowed = true;
        // One matching depth is enough: with level 0 disabled and rows of depths 0 and 1 selected,
        // the action goes off, though depth 1 alone would allow it.
        for (int depth : std::as_const(depths)) {
            if (levels.contains(depth)) {
                allowed = false;
                break;
            }
        }
        action->setEnabled(allowed);
    }
}
