/*
 * Sets the marker shape and starting colour of a Standard group's series at construction.
 */
#include "StandardSampleGroupSeries.h"

#include "CGroupData.h"

StandardSampleGroupSeries::StandardSampleGroupSeries(QObject* parent)
    : SampleGroupSeries(parent)
{
    setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    setColor(CGroupData::colorForType(CGroupData::Standard));
}
