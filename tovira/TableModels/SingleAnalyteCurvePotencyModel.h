#pragma once

#include <QSharedPointer>
#include <QStandardItemModel>
#include <QStringList>

class CTest;

// The relative-potency table of an experiment with one row per analyte and test curve: the
// curve's parallelism with the reference curve, its relative potency and the potency's confidence
// limits. Read-only; shown one analyte at a time behind an analyte filter.
class SingleAnalyteCurvePotencyModel : public QStandardItemModel
{
    Q_OBJECT

public:
    SingleAnalyteCurvePotencyModel(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    // Titles out of "Curve", "Analyte" and the four figures; an empty list gives "Curve" and the
    // four figures.
    SingleAnalyteCurvePotencyModel(
        int experimentId, QSharedPointer<CTest> test, QStringList headers, QObject* parent = nullptr);
    ~SingleAnalyteCurvePotencyModel() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The index of the reference curve in the experiment's curve list; the table is empty while it
    // names no curve.
    void setReferenceCurve(int curveIndex);
    int referenceCurve() const { return m_referenceCurve; }

public slots:
    void repopulateModel();
    void onGroupRenamed(int plateId, QString oldName, QString newName);
    void onAnalyteRenamed(int analyteId);

private:
    int m_experimentId;
    QSharedPointer<CTest> m_test;
    int m_referenceCurve = -1;
    QStringList m_headers;
};
