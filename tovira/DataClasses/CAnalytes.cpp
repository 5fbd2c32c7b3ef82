/*
 * Gives the general item list its analyte type and edits analytes by id. A setter finds the item
 * through editableById, changes it and then emits its signals, so listeners already read the new
 * value.
 */
#include "CAnalytes.h"

CAnalytes::CAnalytes(QObject* parent)
    : CTestDataManager(parent)
{
}

// The cast passes a null on, so callers must check the result.
const CAnalyteData* CAnalytes::byId(int id) const
{
    return dynamic_cast<const CAnalyteData*>(CTestDataManager::byId(id));
}

CAnalyteData* CAnalytes::editableById(int id)
{
    return dynamic_cast<CAnalyteData*>(CTestDataManager::editableById(id));
}

QString CAnalytes::defaultName() const
{
    return QStringLiteral("Analyte 1");
}

std::unique_ptr<CTestData> CAnalytes::createItem() const
{
    return std::make_unique<CAnalyteData>();
}

// The specific signal goes out before the general dataChanged; both are sent even if the units are
// the same as before.
void CAnalytes::setUnits(int id, const QString& units)
{
    CAnalyteData* analyte = editableById(id);
    if (!analyte)
        return;
    analyte->setUnits(units);
    emit unitsChanged(id, units);
    emit dataChanged(id);
}

void CAnalytes::setPrecision(int id, int precision)
{
    CAnalyteData* analyte = editableById(id);
    if (!analyte || precision < 0)
        return;
    analyte->setPrecision(precision);
    emit precisionChanged(id, precision);
    emit dataChanged(id);
}

void CAnalytes::setBeadId(int id, int beadId)
{
    CAnalyteData* analyte = editableById(id);
    if (!analyte)
        return;
    analyte->setBeadId(beadId);
    emit dataChanged(id);
}

// Unlike the other setters, this emits no signal.
void CAnalytes::setOriginalName(int id, const QString& name)
{
    if (CAnalyteData* analyte = editableById(id))
        analyte->setOriginalName(name);
}

// One entry per item in list order, so positions match at(i); an item that is no analyte yields 1
// rather than being skipped.
QList<int> CAnalytes::beadIds() const
{
    QList<int> result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i) {
        const auto* analyte = dynamic_cast<const CAnalyteData*>(at(i));
        result.append(analyte ? analyte->beadId() : 1);
    }
    return result;
}

// Ids 3 and 5, for example, give {3: 0, 5: 0}, 0 being FourPL.
CCurveFitMap CAnalytes::defaultFitMap() const
{
    CCurveFitMap fits;
    const int option = CCurveFit::defaultFitOption();
    const QList<int> analyteIds = ids();
    for (int id : analyteIds)
        fits.insert(id, option);
    return fits;
}
