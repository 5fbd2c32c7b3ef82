#pragma once

#include "QTreeModel.h"

#include <QSharedPointer>

class CExperimentData;
class CTest;

// A tree model bound to one experiment of an open test. Subclasses connect and build their first
// rows from their own constructors; the base only rebuilds on changes of its experiment.
class QAbstractExperimentItemModel : public QTreeModel
{
    Q_OBJECT

public:
    QAbstractExperimentItemModel(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~QAbstractExperimentItemModel() override;

    int experimentId() const { return m_experimentId; }
    QSharedPointer<CTest> test() const { return m_test; }

protected slots:
    virtual void listenToTest();
    virtual void unlistenToTest();
    virtual void updateCachedData() = 0;
    virtual void onExperimentDataChanged(int experimentId);

protected:
    // The experiment's record, null once the experiment is gone; never kept past the caller's use.
    const CExperimentData* experimentData() const;

private:
    const int m_experimentId;
    QSharedPointer<CTest> m_test;
};
