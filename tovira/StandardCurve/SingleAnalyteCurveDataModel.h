#pragma once

#include "StandardCurveItemModel.h"

#include <memory>

class CTreeItem;

// The properties of one curve for one analyte as nine Property / Value rows: group, fit, equation,
// weighting, LLoQ, MDD, LoD, RSquared and slope. Only the fit is editable.
class SingleAnalyteCurveDataModel : public StandardCurveItemModel
{
    Q_OBJECT

public:
    enum Row { GroupRow, FitRow, EquationRow, WeightingRow, LloqRow, MddRow, LodRow, RSquaredRow, SlopeRow };
    static constexpr int rowCountOfProperties = 9;

    SingleAnalyteCurveDataModel(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~SingleAnalyteCurveDataModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    CTreeItem* rootItem() const override;

    void setCurveIndex(int curveIndex);
    void setAnalyteId(int analyteId);
    int curveIndex() const { return m_curveIndex; }
    int analyteId() const { return m_analyteId; }
    // Whether the model shows a curve: a curve index in range and an analyte of the test.
    bool isShowingCurve() const;

protected slots:
    void updateCachedData() override;
    void onCurveInserted(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit) override;
    void onCurveRemoved(int experimentId, int curveIndex) override;
    void onSampleGroupAdded(int experimentId, int curveIndex, QString groupName) override;
    void onSampleGroupRemoved(int experimentId, int curveIndex, QString groupName) override;
    void listenToTest() override;
    void unlistenToTest() override;

private:
    void announceValues();

    std::unique_ptr<CTreeItem> m_root;
    int m_curveIndex = -1;
    int m_analyteId = -1;
};
