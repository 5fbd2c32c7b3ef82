#include "CCurveFit.h"
#include "CGroupData.h"
#include "CWellData.h"
#include "CWellLocation.h"

#include <QMetaType>

namespace {
// Registered under their names before main, so item data, settings and queued signals can carry them.
void registerDataMetaTypes()
{
    qRegisterMetaType<CWellLocation>("CWellLocation");
    qRegisterMetaType<CWellData>("CWellData");
    qRegisterMetaType<CGroupData>("CGroupData");
    qRegisterMetaType<CCurveFitMap>("CCurveFitMap");
}
} // namespace

Q_CONSTRUCTOR_FUNCTION(registerDataMetaTypes)
