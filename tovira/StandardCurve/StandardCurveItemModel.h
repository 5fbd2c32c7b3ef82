#pragma once

#include "CCurveFit.h"
#include "QAbstractExperimentItemModel.h"

#include <QString>

class QUndoCommand;

// Base of the curve property models: binds a model to the curve signals of the experiments manager.
// Every curve signal refreshes the model unless a subclass says otherwise.
class StandardCurveItemModel : public QAbstractExperimentItemModel
{
    Q_OBJECT

public:
    using QAbstractExperimentItemModel::QAbstractExperimentItemModel;

protected slots:
    void listenToTest() override;
    virtual void onCurveInserted(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    virtual void onCurveRemoved(int experimentId, int curveIndex);
    virtual void onCurveChanged(int experimentId, int curveIndex, QString standardName, CCurveFitMap fit);
    virtual void onSampleGroupAdded(int experimentId, int curveIndex, QString groupName);
    virtual void onSampleGroupRemoved(int experimentId, int curveIndex, QString groupName);

protected:
    bool mayEditLayout() const;
    bool isCurveIndex(int curveIndex) const;
    // Runs the replacement of the curve's fit for one analyte; false when the text is not a fit,
    // the curve or analyte is unknown, or the test refuses the command.
    bool setFit(int curveIndex, int analyteId, const QString& fitText);
};
