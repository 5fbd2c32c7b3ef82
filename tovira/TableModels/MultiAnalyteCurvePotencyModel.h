#pragma once

#include <QList>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QStringList>

class CTest;

// The relative-potency table of an experiment with one column per analyte and four rows per test
// curve, one per figure (parallelism, relative potency and the potency's confidence limits), each
// row marked with its figure's name so that a statistic filter shows one figure at a time.
class MultiAnalyteCurvePotencyModel : public QStandardItemModel
{
public:
    MultiAnalyteCurvePotencyModel(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    // "Curve" and analyte names; an empty list gives "Curve" and every analyte of the test.
    MultiAnalyteCurvePotencyModel(
        int experimentId, QSharedPointer<CTest> test, QStringList headers, QObject* parent = nullptr);
    ~MultiAnalyteCurvePotencyModel() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setReferenceCurve(int curveIndex);
    int referenceCurve() const { return m_referenceCurve; }
    void repopulateModel();

private:
    void onCurvesChanged(int experimentId);
    void onAnalyteRenamed(int analyteId);

    int m_experimentId;
    QSharedPointer<CTest> m_test;
    int m_referenceCurve = -1;
    QStringList m_headers;
    // The analyte of each column, -1 where a title names none.
    QList<int> m_columnAnalytes;
};
