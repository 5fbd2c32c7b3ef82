/*
 * Starts the markers as circles in the colour CGroupData gives the Control type.
 */
#include "ControlSampleGroupSeries.h"

#include "CGroupData.h"

ControlSampleGroupSeries::ControlSampleGroupSeries(QObject* parent)
    : SampleGroupSeries(parent)
{
    setMarkerShape(QScatterSeries::MarkerShapeCircle);
    setColor(CGroupData::colorForType(CGroupData::Control));
}
