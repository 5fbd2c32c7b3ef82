/*
 * Identifies a fitted curve by value, so that equal group, fit option and analyte find the same
 * entry in a hashed or an ordered container. A default key has an empty name, option 0 and analyte
 * -1.
 */
#pragma once

#include <QHashFunctions>
#include <QString>

// Cache key of a fitted standard curve: group, fit option and analyte.
class StandardCurveKey
{
public:
    StandardCurveKey() = default;
    StandardCurveKey(const QString& groupName, int fitOption, int analyteId)
        : m_groupName(groupName)
        , m_fitOption(fitOption)
        , m_analyteId(analyteId)
    {
    }

    QString groupName() const { return m_groupName; }
    int fitOption() const { return m_fitOption; }
    int analyteId() const { return m_analyteId; }

    bool operator==(const StandardCurveKey& other) const
    {
        return m_groupName == other.m_groupName && m_fitOption == other.m_fitOption
            && m_analyteId == other.m_analyteId;
    }
    bool operator!=(const StandardCurveKey& other) const { return !(*this == other); }
    bool operator<(const StandardCurveKey& other) const
    {
        if (m_groupName != other.m_groupName)
            return m_groupName < other.m_groupName;
        if (m_fitOption != other.m_fitOption)
            return m_fitOption < other.m_fitOption;
        return m_analyteId < other.m_analyteId;
    }

private:
    QString m_groupName;
    int m_fitOption = 0;
    int m_analyteId = -1;
};

// Hashes the same three fields that operator== compares, so equal keys get equal hashes. A field
// added to the key has to go into ==, < and this function together.
inline size_t qHash(const StandardCurveKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.groupName(), key.analyteId(), key.fitOption());
}
