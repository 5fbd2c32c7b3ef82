#include "CWellData.h"

#include "StreamVersionGuard.h"

#include <QDataStream>

CWellData::CWellData(bool isActive, double auxValue1, double auxValue2, double auxValue3)
    : m_isActive(isActive)
    , m_auxValue1(auxValue1)
    , m_auxValue2(auxValue2)
    , m_auxValue3(auxValue3)
{
}

template <typename Apply> void CWellData::forAnalytes(int analyte, Apply apply)
{
    if (analyte >= 0) {
        apply(analyte);
        return;
    }
    // Iterate a copy of the keys: the setter may be the response setter itself.
    const QList<int> analytes = m_responses.keys();
    for (int id : analytes)
        apply(id);
}

int CWellData::outlierCount() const
{
    int count = 0;
    for (auto it = m_rawSignalValues.cbegin(); it != m_rawSignalValues.cend(); ++it) {
        if (m_outliers.value(it.key(), false))
            ++count;
    }
    return count;
}

void CWellData::setExpectedConcentration(double value, int analyte)
{
    forAnalytes(analyte, [&](int id) { m_expectedConcentrations.insert(id, value); });
}

void CWellData::setResponse(double value, int analyte)
{
    forAnalytes(analyte, [&](int id) { m_responses.insert(id, value); });
}

void CWellData::setDilutionFactor(double value, int analyte)
{
    const double stored = value < 1.0 ? 1.0 : value;
    forAnalytes(analyte, [&](int id) { m_dilutionFactors.insert(id, stored); });
}

void CWellData::setOutlier(bool outlier, int analyte)
{
    forAnalytes(analyte, [&](int id) { m_outliers.insert(id, outlier); });
}

void CWellData::setOutlierReason(const QString& reason, int analyte)
{
    forAnalytes(analyte, [&](int id) { m_outlierReasons.insert(id, reason); });
}

void CWellData::setRawSignalValues(const QMap<QString, double>& values, int analyte)
{
    forAnalytes(analyte, [&](int id) { m_rawSignalValues.insert(id, values); });
}

void CWellData::setRawSignalValue(const QString& name, double value, int analyte)
{
    forAnalytes(analyte, [&](int id) { m_rawSignalValues[id].insert(name, value); });
}

bool CWellData::operator==(const CWellData& other) const
{
    return m_sampleId == other.m_sampleId && m_replicateGroup == other.m_replicateGroup
        && m_group == other.m_group && m_isActive == other.m_isActive && m_runStatus == other.m_runStatus
        && m_expectedConcentrations == other.m_expectedConcentrations && m_responses == other.m_responses
        && m_dilutionFactors == other.m_dilutionFactors && m_rawSignalValues == other.m_rawSignalValues
        && m_outliers == other.m_outliers && m_outlierReasons == other.m_outlierReasons
        && qFuzzyCompare(1.0 + m_auxValue1, 1.0 + other.m_auxValue1)
        && qFuzzyCompare(1.0 + m_auxValue2, 1.0 + other.m_auxValue2)
        && qFuzzyCompare(1.0 + m_auxValue3, 1.0 + other.m_auxValue3);
}

QDataStream& operator<<(QDataStream& stream, const CWellData& well)
{
    StreamVersionGuard guard(stream);
    stream << well.expectedConcentrations() << well.dilutionFactors() << well.sampleId()
           << qint32(well.replicateGroup()) << well.group();
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CWellData& well)
{
    StreamVersionGuard guard(stream);
    QMap<int, double> expected;
    QMap<int, double> dilutions;
    QString sampleId;
    qint32 replicateGroup = 0;
    CGroupData group(CGroupData::Blank);
    stream >> expected >> dilutions >> sampleId >> replicateGroup >> group;
    if (stream.status() != QDataStream::Ok)
        return stream; // a truncated or corrupt record changes nothing
    well.m_expectedConcentrations = expected;
    well.m_dilutionFactors.clear();
    for (auto it = dilutions.cbegin(); it != dilutions.cend(); ++it)
        well.m_dilutionFactors.insert(it.key(), it.value() < 1.0 ? 1.0 : it.value()); // as the setter stores
    well.m_sampleId = sampleId;
    well.m_replicateGroup = replicateGroup;
    well.m_group = group;
    return stream;
}
