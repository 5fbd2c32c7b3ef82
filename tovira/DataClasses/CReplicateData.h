#pragma once

#include <QList>
#include <QMap>

// How the wells of a new or extended group are laid out: replicate sets, their direction and the
// dilution series of expected concentrations.
class CReplicateData
{
public:
    // Note the argument order, which differs from the member order.
    CReplicateData(int replicateCount = 1, int direction = 0, double topConcentration = 0.0, int order = 1,
        double dilutionFactor = 1.0, bool insertBlank = false);

    bool insertBlank() const { return m_insertBlank; }
    int replicateCount() const { return m_replicateCount; }
    double dilutionFactor() const { return m_dilutionFactor; }
    int direction() const { return m_direction; }
    int order() const { return m_order; }

    double topConcentration(int analyte) const
    {
        return m_topConcentrations.value(analyte, m_topConcentration);
    }
    QList<int> analytes() const { return m_topConcentrations.keys(); }

    // An analyte below 0 sets the default of analytes without an entry of their own.
    void setTopConcentration(double value, int analyte);
    // Gives every listed analyte the current default; other entries stay.
    void setAnalytes(const QList<int>& ids);

    void setInsertBlank(bool insertBlank) { m_insertBlank = insertBlank; }
    void setReplicateCount(int count) { m_replicateCount = count; }
    void setDilutionFactor(double factor) { m_dilutionFactor = factor; }
    void setDirection(int direction) { m_direction = direction; }
    void setOrder(int order) { m_order = order; }

private:
    bool m_insertBlank;
    int m_replicateCount;
    double m_topConcentration;
    QMap<int, double> m_topConcentrations;
    double m_dilutionFactor;
    int m_direction;
    int m_order;
};
