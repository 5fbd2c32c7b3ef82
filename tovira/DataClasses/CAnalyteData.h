/*
 * Holds the values of one analyte; the setters store what they are given, without checks or
 * signals. Changes to an analyte in a CAnalytes list go through that class, which refuses a
 * negative precision and tells listeners.
 */
#pragma once

#include "CTestData.h"

#include <QString>

// One measured substance: its units, bead region, display precision and name in the data file.
class CAnalyteData : public CTestData
{
public:
    CAnalyteData();
    CAnalyteData(const CAnalyteData& other) = default;
    CAnalyteData& operator=(const CAnalyteData& other) = default;

    QString units() const { return m_units; }
    void setUnits(const QString& units) { m_units = units; }
    int beadId() const { return m_beadId; }
    void setBeadId(int beadId) { m_beadId = beadId; }
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }
    QString originalName() const { return m_originalName; }
    void setOriginalName(const QString& name) { m_originalName = name; }

private:
    QString m_units;
    // The same number CAnalytes::beadIds reports for an item that is no analyte.
    int m_beadId = 1;
    int m_precision = 2;
    QString m_originalName;
};
