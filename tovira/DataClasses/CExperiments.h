#pragma once

#include "CCurveFit.h"
#include "CExperimentData.h"
#include "CTestDataManager.h"

#include <QColor>
#include <QList>
#include <QString>

// The experiments of a test. Curves are addressed by experiment id and index in its curve list;
// every change is announced, ending with dataChanged of the experiment.
class CExperiments : public CTestDataManager
{
    Q_OBJECT

public:
    explicit CExperiments(QObject* parent = nullptr);

    const CExperimentData* at(int index) const override;
    const CExperimentData* byId(int id) const override;
    CExperimentData* editableAt(int index);
    CExperimentData* editableById(int id);
    QString defaultName() const override;
    std::unique_ptr<CTestData> createItem() const override;

    bool insertCurve(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit, QColor color,
        bool standardAsSampleGroup);
    bool appendCurve(
        int experimentId, QString standardName, CCurveFitMap fit, QColor color, bool standardAsSampleGroup);
    bool addCurve(int experimentId, QString standardName, bool standardAsSampleGroup);
    bool replaceCurve(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit, QColor color,
        bool standardAsSampleGroup);
    int removeCurve(int experimentId, int curveIndex);
    void addSampleGroup(int experimentId, int curveIndex, QString name, QColor color);
    void addSampleGroupToAllCurves(int experimentId, QString name, QColor color);
    // As addSampleGroup for each name, the colour at its position, in one pass over the curve's groups.
    void addSampleGroups(
        int experimentId, int curveIndex, const QStringList& names, const QList<QColor>& colors);
    void removeSampleGroup(int experimentId, int curveIndex, QString name);
    void removeSampleGroupFromAllCurves(int experimentId, QString name);
    int setCurveColor(int experimentId, int curveIndex, QColor color);
    int setSampleGroupColor(int experimentId, int curveIndex, QString name, QColor color);
    void setExperimentType(int experimentId, int type);
    QList<CExperimentData> experiments() const;

signals:
    void curveInserted(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    void curveChanged(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    void curveRemoved(int experimentId, int curveIndex);
    void sampleGroupAdded(int experimentId, int curveIndex, QString sampleGroupName);
    void sampleGroupRemoved(int experimentId, int curveIndex, QString sampleGroupName);

public slots:
    void groupRemovedOnPlate(int plateId, QString groupName);
    void groupRenamed(int plateId, QString oldName, QString newName);

private:
    // The experiment when the index names one of its curves, otherwise null (with a warning).
    CExperimentData* curveOwner(int experimentId, int curveIndex);
};
