#pragma once

#include <QObject>

// Kept for the chart module's vocabulary; the chart draws wells with WellSeries.
class WellScatterSeries : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};
