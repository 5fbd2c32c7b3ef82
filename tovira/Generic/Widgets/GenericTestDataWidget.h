#pragma once

#include "CTestDataManager.h"
#include "ToolbarListenerWidget.h"

#include <QPointer>
#include <QString>

// Base of the pages bound to one item of a test-data manager (a plate or an experiment). Keeps the
// item's id and name, follows renames of the item and announces when the item is about to go.
class GenericTestDataWidget : public ToolbarListenerWidget
{
    Q_OBJECT

public:
    GenericTestDataWidget(int id, CTestDataManager* manager, QWidget* parent = nullptr);
    ~GenericTestDataWidget() override;

    int id() const { return m_id; }
    QString name() const { return m_name; }
    CTestDataManager* manager() const { return m_manager; }

signals:
    // The page's item is about to disappear (or, for a subclass, no longer fits the page).
    void dataNoLongerValid();

public slots:
    void aboutToRemoveData(int index);
    // Overrides call this first; connections reach the override through it.
    virtual void nameChanged(int id);

protected:
    int m_id;
    QString m_name;
    QPointer<CTestDataManager> m_manager;
};
