/*
 * Moves and resets the defect lists and masks of one well. Both move operations hand the lists
 * over and leave the source's lists empty, so a moved-from object can be filled again, but its
 * score keeps the old value until it is set or ClearAll runs.
 */
#include "DetectedDefects.h"

#include <utility>

DetectedDefects::DetectedDefects(DetectedDefects&& other) noexcept
    : beadDefects(std::move(other.beadDefects))
    , phaseDefects(std::move(other.phaseDefects))
    , beadMask(std::move(other.beadMask))
    , phaseMask(std::move(other.phaseMask))
    , multiscaleDefects(std::move(other.multiscaleDefects))
    , multiscaleMask(std::move(other.multiscaleMask))
    , multiscaleDefectScore(other.multiscaleDefectScore)
{
    // A moved-from QList is left in a valid but unspecified state; make it empty.
    other.beadDefects.clear();
    other.phaseDefects.clear();
    other.beadMask.clear();
    other.phaseMask.clear();
    other.multiscaleDefects.clear();
    other.multiscaleMask.clear();
}

DetectedDefects& DetectedDefects::operator=(DetectedDefects&& other) noexcept
{
    if (this != &other) {
        // exchange puts an empty list into the source as it takes the old one, so no separate
        // clear is needed here.
        beadDefects = std::exchange(other.beadDefects, {});
        phaseDefects = std::exchange(other.phaseDefects, {});
        beadMask = std::exchange(other.beadMask, {});
        phaseMask = std::exchange(other.phaseMask, {});
        multiscaleDefects = std::exchange(other.multiscaleDefects, {});
        multiscaleMask = std::exchange(other.multiscaleMask, {});
        multiscaleDefectScore = other.multiscaleDefectScore;
    }
    return *this;
}

void DetectedDefects::ClearAll()
{
    beadDefects.clear();
    phaseDefects.clear();
    beadMask.clear();
    phaseMask.clear();
    multiscaleDefects.clear();
    multiscaleMask.clear();
    // Reset along with the lists, which a move does not do for its source.
    multiscaleDefectScore = 0.0;
}
