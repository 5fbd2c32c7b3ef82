#pragma once

#include <QVariant>

// Reading the numbers a user types or pastes into the well tables.
namespace PlateTableValues {

// A finite number of 0 or more, from a number or from text in the C or the
// user's locale; false for anything else (text that is not a number, a negative
// value, infinity).
bool readNonNegative(const QVariant& value, double* number);

} // namespace PlateTableValues
