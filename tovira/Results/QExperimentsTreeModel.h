#pragma once

#include "CCurveFit.h"
#include "ExperimentDropRule.h"
#include "QTreeModel.h"

#include <QIcon>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <optional>

class CExperimentData;
class CExperiments;
class CTest;
class CTreeItem;

// The experiments of a test with their standard curves and the sample groups paired with each curve,
// one column. It mirrors the experiments manager row for row and makes the experiment list's edits
// (rename, remove, add, drops and the optimise operations), each one command through the test.
class QExperimentsTreeModel : public QTreeModel
{
public:
    explicit QExperimentsTreeModel(QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~QExperimentsTreeModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    // Removes the one row `row` under parent (count is not used); true when the test ran the command.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    CTreeItem* rootItem() const override;
    QSharedPointer<CTest> test() const { return m_test; }

    // Adds an experiment of type 0 (quantitative) or 2 (relative potency); false when refused.
    bool addExperiment(int type);
    // One optimise command over every analyte for curve curveIndex of the experiment row
    // experimentIndex; false, with nothing pushed, when the two do not name a curve.
    bool autoFitCurve(int curveIndex, const QModelIndex& experimentIndex);
    bool optimizeCurveFit(int curveIndex, const QModelIndex& experimentIndex);
    bool optimizeOutliers(int curveIndex, const QModelIndex& experimentIndex);
    // Whether a plate of the test holds a group named like the curve's standard.
    bool isStandardOnPlate(int curveIndex, const QModelIndex& experimentIndex) const;

    void connectToExperiments();

    // 0 for an experiment row (and the invalid index), 1 for a curve row, 2 for a group row.
    static int depthOf(const QModelIndex& index);

    // Longest experiment name setData accepts.
    static constexpr int maxNameLength = 99;

private:
    enum class Optimisation { AutoFit, CurveFit, Outliers };

    CExperiments* experiments() const;
    bool mayEditLayout() const;
    // The experiment of a top-level row, null for anything else.
    const CExperimentData* experimentOfRow(const QModelIndex& experimentIndex) const;
    bool optimise(Optimisation kind, int curveIndex, const QModelIndex& experimentIndex);
    // The kind of row an index is, for the drop rule.
    static ExperimentDropRule::Target targetAt(const QModelIndex& index);
    // A drop at row among the children of parent, before the group is looked at; none for the empty
    // area and the columns right of the names.
    std::optional<ExperimentDropRule::Drop> dropAt(int row, int column, const QModelIndex& parent) const;

    CTreeItem* createExperimentItem(const CExperimentData& experiment) const;
    CTreeItem* createCurveItem(const QString& standardName, CTreeItem* parent) const;
    CTreeItem* createSampleGroupItem(const QString& groupName, CTreeItem* parent) const;
    // The curve item of an experiment id, null when the model has no such row.
    CTreeItem* curveItem(int experimentId, int curveIndex, QModelIndex* curveIndexOut) const;
    void replaceSampleGroupRows(const QModelIndex& curve, CTreeItem* item, const QStringList& groups);

    void onExperimentAdded(int index);
    void onExperimentAboutToBeRemoved(int index);
    void onExperimentNameChanged(int id);
    void onCurveInserted(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    void onCurveRemoved(int experimentId, int curveIndex);
    void onCurveChanged(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    void onSampleGroupAdded(int experimentId, int curveIndex, QString sampleGroupName);
    void onSampleGroupRemoved(int experimentId, int curveIndex, QString sampleGroupName);
    void onExperimentDataChanged(int id);
    void updateReferenceCurveIcons();

    QIcon m_quantitativeIcon;
    QIcon m_curveIcon;
    QIcon m_relativePotencyIcon;
    QIcon m_referenceCurveIcon;
    QSharedPointer<CTest> m_test;
    std::unique_ptr<CTreeItem> m_root;
};
