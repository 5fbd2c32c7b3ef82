/*
 * Declares an item model for the fits of one curve, which setCurveIndex selects. The rows are a
 * cache in a CTreeItem tree owned by the model; each refresh resets the model, so a QModelIndex
 * kept from before it must not be used again.
 */
#pragma once

#include "StandardCurveItemModel.h"

#include <memory>

// Incomplete here, so the destructor that frees m_root has to be defined where the type is
// complete.
class CTreeItem;

// The fit of one curve for every analyte of the test: one Analyte / Fit row per analyte, every fit
// editable.
class MultiAnalyteCurveDataModel : public StandardCurveItemModel
{
    Q_OBJECT

public:
    MultiAnalyteCurveDataModel(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~MultiAnalyteCurveDataModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    CTreeItem* rootItem() const override;

    // Rebuilds the rows even if the index is the current one.
    void setCurveIndex(int curveIndex);
    int curveIndex() const { return m_curveIndex; }

protected slots:
    void updateCachedData() override;
    void onCurveInserted(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit) override;
    void onCurveRemoved(int experimentId, int curveIndex) override;
    void onSampleGroupAdded(int experimentId, int curveIndex, QString groupName) override;
    void onSampleGroupRemoved(int experimentId, int curveIndex, QString groupName) override;

private:
    std::unique_ptr<CTreeItem> m_root;
    int m_curveIndex = -1;
};
