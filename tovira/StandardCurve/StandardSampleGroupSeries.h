#pragma once

#include "SampleGroupSeries.h"

// The markers of a group of type Standard: rectangles in the type's colour until the curve gives its own.
class StandardSampleGroupSeries : public SampleGroupSeries
{
    Q_OBJECT

public:
    explicit StandardSampleGroupSeries(QObject* parent = nullptr);
};
