/*
 * Turns a cell's value into a finite number of 0 or more and writes it out only on success, so a
 * failed read leaves the caller's number as it was.
 */
#include "PlateTableValues.h"

#include <QLocale>

#include <cmath>

namespace PlateTableValues {

bool readNonNegative(const QVariant& value, double* number)
{
    bool ok = false;
    double result = 0.0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // The C locale goes first, so "1.5" reads as 1.5 whatever the user's locale.
        result = QLocale::c().toDouble(text, &ok);
        if (!ok)
            result = QLocale().toDouble(text, &ok);
    } else {
        result = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(result) || result < 0.0)
        return false;
    *number = result;
    return true;
}

} // namespace PlateTableValues
