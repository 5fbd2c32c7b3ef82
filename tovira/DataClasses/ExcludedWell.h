#pragma once

#include "CWellLocation.h"

#include <QString>

// One well of a plate excluded (or restored) for one analyte, with the reason to store.
class ExcludedWell
{
public:
    ExcludedWell() = default;
    ExcludedWell(int analyteId, const CWellLocation& well, const QString& reason)
        : m_analyteId(analyteId)
        , m_well(well)
        , m_reason(reason)
    {
    }

    int analyteId() const { return m_analyteId; }
    CWellLocation well() const { return m_well; }
    QString reason() const { return m_reason; }

private:
    int m_analyteId = -1;
    CWellLocation m_well;
    QString m_reason;
};
