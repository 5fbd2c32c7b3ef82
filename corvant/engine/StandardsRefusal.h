#pragma once
// Standard sets that no fit may accept, whatever the curve type: a fit of them would end with
// status 0 and read every sample off a curve its data cannot define.

#include "QuantitationTypes.h"

#include <QList>
#include <QString>

// Empty when the standards may be fitted as the type; otherwise why they are refused, with the
// kind of refusal in cause. The concentrations are the caller's (zeros not yet replaced); the
// responses are those the model is fitted to, in replicate groups of reps[k] points.
QString standardsRefusal(const QList<double>& concentrations, const QList<double>& responses,
    const QList<unsigned char>& reps, SCTypes type, FitFailure& cause);
