#pragma once

#include "QTreeModel.h"

#include <QModelIndexList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CGroupData;
class CTest;
class CTreeItem;
class CWellData;
class CWellLocation;

// What the two excluded-wells tables share: a flat list of rows under the root, headed by
// "Plate", "Location", "Well ID", "Group" and "Sample ID"; rebuilt whenever a plate, a group name
// or an analyte name changes; edits as commands of the test, allowed with permission 102.
class ExcludedWellsModelBase : public QTreeModel
{
    Q_OBJECT

public:
    ~ExcludedWellsModelBase() override;

    CTreeItem* rootItem() const override { return m_root.get(); }

    static QStringList leadingTitles();

public slots:
    virtual void populateModel() = 0;

protected:
    ExcludedWellsModelBase(QSharedPointer<CTest> test, QObject* parent);

    // Fills the rows between the announcements of one reset.
    void rebuild(const std::function<void()>& fill);
    // Calls visit for every well in a sample group, plates in the manager's order, wells row by row.
    void forEachGroupedWell(const std::function<void(int plateId, const QString& plateName,
            const CWellLocation& location, const CWellData& well)>& visit) const;
    // A row with the five leading columns of the well.
    CTreeItem* newRow(
        int plateId, const QString& plateName, const CWellLocation& location, const CWellData& well);

    bool mayExclude() const;
    // Sets one exclusion, or one reason, through the test's commands; the test's answer.
    bool exclude(const QModelIndex& cell, int analyteId, bool excluded);
    bool setReason(const QModelIndex& cell, int analyteId, const QString& reason);
    // Restores, as one "Modify Outliers" step, the wells of the given cells (analyte id and reason
    // of each given by the callbacks).
    bool restore(const QModelIndexList& cells, const std::function<int(const QModelIndex&)>& analyteOf,
        const std::function<QString(const QModelIndex&)>& reasonOf);

    QSharedPointer<CTest> m_test;

private:
    std::unique_ptr<CTreeItem> m_root;
};
