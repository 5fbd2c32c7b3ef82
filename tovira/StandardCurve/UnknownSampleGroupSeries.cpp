/*
 * Sets the marker shape and starting colour of an Unknown group's series at construction.
 */
#include "UnknownSampleGroupSeries.h"

#include "CGroupData.h"

UnknownSampleGroupSeries::UnknownSampleGroupSeries(QObject* parent)
    : SampleGroupSeries(parent)
{
    setMarkerShape(QScatterSeries::MarkerShapeCircle);
    setColor(CGroupData::colorForType(CGroupData::Unknown));
}
