/*
 * Keeps one default top concentration and a map of per-analyte overrides.
 */
#include "CReplicateData.h"

CReplicateData::CReplicateData(int replicateCount, int direction, double topConcentration, int order,
    double dilutionFactor, bool insertBlank)
    : m_insertBlank(insertBlank)
    , m_replicateCount(replicateCount)
    , m_topConcentration(topConcentration)
    , m_dilutionFactor(dilutionFactor)
    , m_direction(direction)
    , m_order(order)
{
}

void CReplicateData::setTopConcentration(double value, int analyte)
{
    if (analyte < 0)
        m_topConcentration = value;
    else
        m_topConcentrations.insert(analyte, value);
}

// Copies the default as it is now: with 100, setAnalytes({1, 2}) then setTopConcentration(50, -1)
// leaves both analytes at 100.
void CReplicateData::setAnalytes(const QList<int>& ids)
{
    for (int id : ids)
        m_topConcentrations.insert(id, m_topConcentration);
}
