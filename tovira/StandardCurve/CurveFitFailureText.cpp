/*
 * Turns the reason a standard curve has no fit into a sentence for the user, and gives the label
 * that shows it a common look. sentence() asks explanationOf for a cause and a remedy and joins
 * them with the curve's name and fit.
 */
#include "CurveFitFailureText.h"

#include "CCurveFit.h"
#include "StandardCurve.h"

#include <QLabel>

namespace CurveFitFailureText {

namespace {

    // The cause is a clause set after a colon, so it starts in lower case and has no full stop.
    // The remedy is a whole sentence, or empty when there is no advice.
    struct Explanation
    {
        QString cause;
        QString remedy;
    };

    Explanation explanationOf(const StandardCurve& curve)
    {
        const QString fit = CCurveFit::curveFitEnumToString(curve.fitOption());
        switch (curve.fitFailure()) {
        case CurveFitFailure::NoPoints:
            return { QStringLiteral(
                         "it has no standard point: its wells have no response or are all excluded"),
                QStringLiteral("Include standard wells to see the standard curve plot.") };
        case CurveFitFailure::NoPositiveResponse:
            return { QStringLiteral("none of its standards has a response above zero"),
                QStringLiteral("Check the standards' responses to see the standard curve plot.") };
        case CurveFitFailure::OnePoint:
            return { QStringLiteral("it has a single standard point, and a curve needs at least two"),
                QStringLiteral("Include more standard wells to see the standard curve plot.") };
        // The six is only wording here; the limit itself is applied where the failure is set, and
        // the two must agree.
        case CurveFitFailure::TooFewSplineLevels:
            return { QStringLiteral("a cubic spline needs standards at six or more concentrations"),
                QStringLiteral("Choose another fit in the Curve Editor to see the standard curve plot.") };
        case CurveFitFailure::NoConcentration:
            return { QStringLiteral("its standards have no expected concentration above zero"),
                QStringLiteral(
                    "Enter the standards' expected concentrations to see the standard curve plot.") };
        // Counts distinct levels, not points: standards at 10, 10 and 0 are three points but only
        // one concentration above zero.
        case CurveFitFailure::OneConcentration:
            return {
                QStringLiteral(
                    "its standards have only one distinct expected concentration above zero, and a curve "
                    "needs two"),
                QStringLiteral(
                    "Enter the standards' expected concentrations to see the standard curve plot.")
            };
        // A weight that divides by the response, for example, has no value at 0. The text names
        // the weighting, not the whole fit.
        case CurveFitFailure::ZeroWeighting:
            return { QStringLiteral(
                         "a standard's response of 0 leaves the %1 weighting nothing to weigh it by")
                         .arg(CCurveFit::weightingText(curve.fitOption())),
                QStringLiteral("Exclude the standards whose response is 0 to see the standard curve plot.") };
        // Here there is no model to try, whereas Model below means that one was tried and failed.
        // The advice is the same for both.
        case CurveFitFailure::CurveType:
            return { QStringLiteral("the fitting has no %1 model for these standards").arg(fit),
                QStringLiteral("Choose another fit in the Curve Editor to see the standard curve plot.") };
        case CurveFitFailure::Model:
            return { QStringLiteral("the %1 model could not be fitted to its standards").arg(fit),
                QStringLiteral("Choose another fit in the Curve Editor to see the standard curve plot.") };
        // Reached by a curve without a fit that has no recorded reason; it gets the general text
        // below and no remedy.
        case CurveFitFailure::None:
            break;
        }
        return { QStringLiteral("it was not fitted"), QString() };
    }

} // namespace

// Empty for a fitted curve, so a caller can test the result to decide whether there is a message.
// For OnePoint the text ends "could not be fitted: it has a single standard point, and a curve
// needs at least two. Include more standard wells to see the standard curve plot."
QString sentence(const StandardCurve& curve)
{
    if (curve.hasFit())
        return QString();
    const Explanation explanation = explanationOf(curve);
    // All three values go into one arg call, which fills the places in a single pass. With chained
    // calls, a group name containing "%2" would itself be replaced.
    QString text
        = QStringLiteral("The standard curve %1 (%2) could not be fitted: %3.")
              .arg(curve.groupName(), CCurveFit::curveFitEnumToString(curve.fitOption()), explanation.cause);
    if (!explanation.remedy.isEmpty())
        text += QLatin1Char(' ') + explanation.remedy;
    return text;
}

QColor messageColour()
{
    return QColor(128, 128, 128);
}

QColor messageGround()
{
    return QColor(240, 240, 240);
}

void styleMessageLabel(QLabel* label)
{
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // name() gives the "#rrggbb" form that style sheets accept: 128 becomes "#808080" and 240
    // becomes "#f0f0f0".
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; }")
                             .arg(messageColour().name(), messageGround().name()));
    // Changes a copy of the label's own font, so that only the size differs and the family stays.
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
}

} // namespace CurveFitFailureText
