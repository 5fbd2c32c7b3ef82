#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QStandardItem;
class CExperimentData;
class CTest;
struct SuitabilityTesting;

// The four figures of a relative-potency comparison of a test curve with the reference curve, as
// the potency tables show them: numbers, or "N/A" where there is no meaningful figure.
class CurvePotencyFigures
{
public:
    enum Figure { Parallelism = 0, RelativePotency = 1, CiLow = 2, CiHigh = 3 };

    // "Parallelism", "Relative Potency", "CI Low", "CI High", in this order.
    static QStringList names();
    // Parallelism: its value when 0 or more. The potency and its limits: their values when the
    // test curve is suitable and the value is a positive finite ratio. "N/A" otherwise.
    static QVariant value(const SuitabilityTesting& result, Figure figure);
    // A right-aligned cell of one figure with its name as column name.
    static QStandardItem* createItem(const SuitabilityTesting& result, Figure figure);

    // The similarity test of one test curve against the reference curve of the experiment for an
    // analyte (fit options from the curves' fit maps, 4PL when an analyte has no entry).
    static SuitabilityTesting assess(
        CTest* test, const CExperimentData& experiment, int referenceCurve, int testCurve, int analyteId);

    static QString notAvailable() { return QStringLiteral("N/A"); }
};
