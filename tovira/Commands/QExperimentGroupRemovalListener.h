#pragma once

#include "CCurveFit.h"
#include "CExperimentData.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class CExperiments;

// One curve or paired sample group that the experiment manager dropped.
struct ExperimentRemoval
{
    int experimentId = -1;
    bool isCurve = false;
    int curveIndex = -1;
    QString name;
    CCurveFitMap fit;
    QColor colour;
};

// Records the curves and sample groups the experiment manager removes while a plate edit runs, so
// that the edit's undo can put them back in their old places.
class QExperimentGroupRemovalListener : public QObject
{
    Q_OBJECT

public:
    explicit QExperimentGroupRemovalListener(CExperiments* experiments, QObject* parent = nullptr);

    void startListening();
    void stopListening();
    // Replays the removals backwards, so each curve is back at its index before its groups return.
    void restoreRemovedItems();

    QList<ExperimentRemoval> removals() const { return m_removals; }

private slots:
    void curveRemoved(int experimentId, int curveIndex);
    void sampleGroupRemoved(int experimentId, int curveIndex, QString groupName);

private:
    void snapshotExperiments();

    QPointer<CExperiments> m_experiments;
    QMap<int, CExperimentData> m_snapshot;
    QList<ExperimentRemoval> m_removals;
};
