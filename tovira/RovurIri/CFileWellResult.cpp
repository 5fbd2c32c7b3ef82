/*
 * Formats one well record as a single text of name = value pairs. The two bin arrays show only
 * their sizes, so the text stays short however many counts a well holds.
 */
#include "CFileWellResult.h"

QString CFileWellResult::debugText() const
{
    // Six significant digits: 23.4567891 shows as 23.4568 and 1234567 as 1.23457e+06, so two
    // nearly equal readings can print the same.
    auto num = [](double value) { return QString::number(value, 'g', 6); };
    // Flags print as 0 or 1. The check value is not part of the text, and a start time that was
    // not set prints as nothing after its equals sign, as in a fresh record read from a file of
    // version 3 or lower.
    return QStringLiteral("FileWellResult: m_plateNumber = ") + QString::number(m_plateNumber)
        + QStringLiteral(", m_wellNumber = ") + QString::number(m_wellNumber)
        + QStringLiteral(", m_plateTypeIndex = ") + QString::number(m_plateTypeIndex)
        + QStringLiteral(", m_focusBinSizeMicroSeconds = ") + QString::number(m_focusBinSizeMicroSeconds)
        + QStringLiteral(", m_focusBins size = ") + QString::number(m_focusBins.size())
        + QStringLiteral(", m_wellScanBinSizeMicroSeconds = ")
        + QString::number(m_wellScanBinSizeMicroSeconds) + QStringLiteral(", m_wellScanBins size = ")
        + QString::number(m_wellScanBins.size()) + QStringLiteral(", m_hasAlgResults = ")
        + QString::number(int(m_hasAlgResults)) + QStringLiteral(", m_baselineNoise = ")
        + num(m_baselineNoise) + QStringLiteral(", m_outerFocusPeakMicroSteps = ")
        + QString::number(m_outerFocusPeakMicroSteps) + QStringLiteral(", m_innerFocusPeakMicroSteps = ")
        + QString::number(m_innerFocusPeakMicroSteps) + QStringLiteral(", m_temperatureC = ")
        + num(m_temperatureC) + QStringLiteral(", m_outerFocusPeakCounts = ")
        + QString::number(m_outerFocusPeakCounts) + QStringLiteral(", m_plateStatus = ")
        + QString::number(m_plateStatus) + QStringLiteral(", m_numTotalFailures = ")
        + QString::number(m_numTotalFailures) + QStringLiteral(", m_startTime = ")
        + m_startTime.toString(Qt::TextDate) + QStringLiteral(", m_plateTemperatureC = ")
        + num(m_plateTemperatureC) + QStringLiteral(", m_numFocusFailures = ")
        + QString::number(m_numFocusFailures) + QStringLiteral(", m_numWellScanFailures = ")
        + QString::number(m_numWellScanFailures) + QStringLiteral(", m_isExtendedScan = ")
        + QString::number(int(m_isExtendedScan));
}
