/*
 * Holds one well's counts, settings and results as open fields, which CRawDataBinaryFile fills in
 * file order.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One well record of an instrument raw data file.
class CFileWellResult
{
public:
    virtual ~CFileWellResult() = default;

    QString debugText() const;

    int m_plateNumber = -1;
    int m_wellNumber = -1;
    int m_focusBinSizeMicroSeconds = 0;
    int m_wellScanBinSizeMicroSeconds = 0;
    QList<unsigned short> m_focusBins;
    QList<unsigned short> m_wellScanBins;
    bool m_hasAlgResults = false;
    double m_temperatureC = 0.0;
    // Zero means the record carries no check value, and the reader then compares nothing.
    int m_checkValue = 0;
    int m_outerFocusPeakMicroSteps = 0;
    double m_baselineNoise = 0.0;
    int m_innerFocusPeakMicroSteps = 0;
    int m_outerFocusPeakCounts = 0;
    // Read only from version 3 on.
    int m_plateTypeIndex = -1;
    int m_plateStatus = 0;
    double m_plateTemperatureC = 0.0;
    // Read only from version 4 on.
    QDateTime m_startTime;
    int m_numTotalFailures = 0;
    int m_numWellScanFailures = 0;
    int m_numFocusFailures = 0;
    // Read only from version 5 on.
    bool m_isExtendedScan = false;
};
