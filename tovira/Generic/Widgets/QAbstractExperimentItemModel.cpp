/*
 * Ties a tree model to one experiment of a test and refreshes its cached data when that experiment
 * changes. The test must not be null, and updates arrive between listenToTest and unlistenToTest.
 */
#include "QAbstractExperimentItemModel.h"

#include "CExperiments.h"
#include "CTest.h"

QAbstractExperimentItemModel::QAbstractExperimentItemModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : QTreeModel(parent)
    , m_experimentId(experimentId)
    , m_test(std::move(test))
{
}

QAbstractExperimentItemModel::~QAbstractExperimentItemModel() = default;

void QAbstractExperimentItemModel::listenToTest()
{
    connect(m_test->experiments(), &CTestDataManager::dataChanged, this,
        &QAbstractExperimentItemModel::onExperimentDataChanged);
}

void QAbstractExperimentItemModel::unlistenToTest()
{
    // Drops every connection from the experiments to this model, not just the one made in
    // listenToTest.
    disconnect(m_test->experiments(), nullptr, this, nullptr);
}

void QAbstractExperimentItemModel::onExperimentDataChanged(int experimentId)
{
    if (experimentId == m_experimentId)
        updateCachedData();
}

const CExperimentData* QAbstractExperimentItemModel::experimentData() const
{
    return m_test->experiments()->byId(m_experimentId);
}
