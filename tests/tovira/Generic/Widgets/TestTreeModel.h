/*
 * Turns nested TestNode values into CTreeItem objects under one root item, which also holds the
 * header texts.
 */
#pragma once

// A small QTreeModel for the tests: built from nested rows of texts and rebuilt with
// a model reset, as the results trees are.

#include "CTreeItem.h"
#include "QTreeModel.h"

#include <QStringList>

#include <memory>

struct TestNode
{
    QStringList texts;
    QList<TestNode> children;
};

class TestTreeModel : public QTreeModel
{
public:
    explicit TestTreeModel(const QStringList& headers, QObject* parent = nullptr)
        : QTreeModel(parent)
        , m_root(new CTreeItem(nullptr))
    {
        // Column c of the root carries header c.
        for (int c = 0; c < headers.size(); ++c)
            m_root->setData(c, headers.at(c), Qt::DisplayRole);
    }

    CTreeItem* rootItem() const override { return m_root.get(); }

    void setRows(const QList<TestNode>& rows)
    {
        // The reset must begin before the old items go, because views may still hold indexes that
        // point to them.
        beginResetModel();
        m_root->removeAllChildren();
        addRows(m_root.get(), rows);
        endResetModel();
    }

private:
    static void addRows(CTreeItem* parent, const QList<TestNode>& rows)
    {
        for (const TestNode& node : rows) {
            auto* item = new CTreeItem(parent);
            for (int c = 0; c < node.texts.size(); ++c)
                item->setData(c, node.texts.at(c), Qt::DisplayRole);
            // The item joins its parent before its own children are added; a node without children
            // ends the recursion.
            parent->appendChild(item);
            addRows(item, node.children);
        }
    }

    // Lives as long as the model. setRows replaces only its children, so the headers stay.
    std::unique_ptr<CTreeItem> m_root;
};
