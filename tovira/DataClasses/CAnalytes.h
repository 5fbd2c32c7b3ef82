#pragma once

#include "CAnalyteData.h"
#include "CCurveFit.h"
#include "CTestDataManager.h"

#include <QList>

// The analytes of a test. Setters ignore ids that no analyte has.
class CAnalytes : public CTestDataManager
{
    Q_OBJECT

public:
    explicit CAnalytes(QObject* parent = nullptr);

    const CAnalyteData* byId(int id) const override;
    CAnalyteData* editableById(int id);
    QString defaultName() const override;
    std::unique_ptr<CTestData> createItem() const override;

    void setUnits(int id, const QString& units);
    // A negative precision is ignored.
    void setPrecision(int id, int precision);
    void setBeadId(int id, int beadId);
    void setOriginalName(int id, const QString& name);
    QList<int> beadIds() const;
    // The first offered fit option for every analyte.
    CCurveFitMap defaultFitMap() const;

signals:
    void unitsChanged(int analyteId, QString newUnits);
    void precisionChanged(int analyteId, int newPrecision);
};
