#pragma once

#include <QColor>
#include <QString>

class QLabel;
class StandardCurve;

// What the chart area tells the user about a standard curve that has no fit.
namespace CurveFitFailureText {

// One sentence naming the curve and why it has no fit, then what the user can do about it; empty
// for a fitted curve.
QString sentence(const StandardCurve& curve);

// The colours of the chart area's messages, wherever they are drawn: grey words on light grey.
QColor messageColour();
QColor messageGround();

// Gives a label the look of the chart area's messages: grey words, centred and wrapped, at 12 points
// on a light grey ground.
void styleMessageLabel(QLabel* label);

} // namespace CurveFitFailureText
