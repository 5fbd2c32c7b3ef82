#pragma once

#include "SampleGroupSeries.h"

// The markers of a group of type Control: circles in the type's colour until the curve gives its own.
class ControlSampleGroupSeries : public SampleGroupSeries
{
    Q_OBJECT

public:
    explicit ControlSampleGroupSeries(QObject* parent = nullptr);
};
