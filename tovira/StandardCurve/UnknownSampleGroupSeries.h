#pragma once

#include "SampleGroupSeries.h"

// The markers of a group of type Unknown: circles in the type's colour until the curve gives its own.
class UnknownSampleGroupSeries : public SampleGroupSeries
{
    Q_OBJECT

public:
    explicit UnknownSampleGroupSeries(QObject* parent = nullptr);
};
