/*
 * Binds a page to one item by its id: the manager's signals arrive for every item and are filtered
 * here by that id. Without a manager the page stays unconnected and its name empty.
 */
#include "GenericTestDataWidget.h"

GenericTestDataWidget::GenericTestDataWidget(int id, CTestDataManager* manager, QWidget* parent)
    : ToolbarListenerWidget(parent)
    , m_id(id)
    , m_manager(manager)
{
    if (!manager)
        return;
    if (manager->indexOfId(id) >= 0)
        m_name = manager->byId(id)->name();
    connect(manager, &CTestDataManager::aboutToRemoveData, this, &GenericTestDataWidget::aboutToRemoveData);
    connect(manager, &CTestDataManager::nameChanged, this, &GenericTestDataWidget::nameChanged);
}

GenericTestDataWidget::~GenericTestDataWidget() = default;

void GenericTestDataWidget::aboutToRemoveData(int index)
{
    // The signal carries a position, not an id, so it is translated while the item is still in the
    // list.
    if (m_manager && index >= 0 && index < m_manager->count() && m_manager->idAt(index) == m_id)
        emit dataNoLongerValid();
}

void GenericTestDataWidget::nameChanged(int id)
{
    if (id == m_id && m_manager && m_manager->indexOfId(id) >= 0)
        m_name = m_manager->byId(id)->name();
}
