/*
 * Gathers pasted values well by well and hands them back as whole maps. Setting a well again
 * replaces its earlier value, and a well that was not set has no entry, so an absent value stays
 * distinct from zero.
 */
#pragma once

#include "CWellLocation.h"

#include <QMap>
#include <QString>

// The values of one paste into a plate's well tables: sample ids and, per analyte, expected
// concentrations and dilution factors.
class PlateValueMaps
{
public:
    void setSampleId(const CWellLocation& well, const QString& id) { m_sampleIds.insert(well, id); }
    void setExpectedConcentration(int analyteId, const CWellLocation& well, double value)
    {
        // The analyte's map is created here on first use.
        m_expectedConcentrations[analyteId].insert(well, value);
    }
    void setDilutionFactor(int analyteId, const CWellLocation& well, double value)
    {
        m_dilutionFactors[analyteId].insert(well, value);
    }

    QMap<CWellLocation, QString> sampleIds() const { return m_sampleIds; }
    QMap<CWellLocation, double> expectedConcentrations(int analyteId) const
    {
        // An analyte without values gives an empty map, and asking adds no entry.
        return m_expectedConcentrations.value(analyteId);
    }
    QMap<CWellLocation, double> dilutionFactors(int analyteId) const
    {
        return m_dilutionFactors.value(analyteId);
    }

private:
    QMap<CWellLocation, QString> m_sampleIds;
    QMap<int, QMap<CWellLocation, double>> m_expectedConcentrations;
    QMap<int, QMap<CWellLocation, double>> m_dilutionFactors;
};
