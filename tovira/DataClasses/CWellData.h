#pragma once

#include "CGroupData.h"

#include <QMap>
#include <QMetaType>
#include <QString>

class QDataStream;

// Content of one well: sample id, group, replicate set, run status and the per-analyte values.
// An analyte without an entry reads as the field's default.
class CWellData
{
public:
    CWellData() = default;
    // The activity flag and the three auxiliary values are fixed at construction.
    CWellData(bool isActive, double auxValue1, double auxValue2, double auxValue3);

    double expectedConcentration(int analyte) const { return m_expectedConcentrations.value(analyte, 0.0); }
    double response(int analyte) const { return m_responses.value(analyte, 0.0); }
    double dilutionFactor(int analyte) const { return m_dilutionFactors.value(analyte, 1.0); }
    QMap<QString, double> rawSignalValues(int analyte) const { return m_rawSignalValues.value(analyte); }
    bool isOutlier(int analyte) const { return m_outliers.value(analyte, false); }
    QString outlierReason(int analyte) const { return m_outlierReasons.value(analyte); }

    QString sampleId() const { return m_sampleId; }
    QMap<int, double> expectedConcentrations() const { return m_expectedConcentrations; }
    QMap<int, double> dilutionFactors() const { return m_dilutionFactors; }
    CGroupData group() const { return m_group; }
    int replicateGroup() const { return m_replicateGroup; }
    int runStatus() const { return m_runStatus; }
    bool isActive() const { return m_isActive; }
    double auxValue1() const { return m_auxValue1; }
    double auxValue2() const { return m_auxValue2; }
    double auxValue3() const { return m_auxValue3; }

    // Analytes with raw-signal values whose outlier flag is set.
    int outlierCount() const;

    // An analyte below 0 addresses every analyte that has a response in this well.
    void setExpectedConcentration(double value, int analyte);
    void setResponse(double value, int analyte);
    void setDilutionFactor(double value, int analyte); // below 1.0 is stored as 1.0
    void setOutlier(bool outlier, int analyte);
    void setOutlierReason(const QString& reason, int analyte);
    void setRawSignalValues(const QMap<QString, double>& values, int analyte);
    void setRawSignalValue(const QString& name, double value, int analyte);

    void setSampleId(const QString& sampleId) { m_sampleId = sampleId; }
    void setGroup(const CGroupData& group) { m_group = group; }
    void setReplicateGroup(int number) { m_replicateGroup = number; }
    void setRunStatus(int status) { m_runStatus = status; }

    bool operator==(const CWellData& other) const;
    bool operator!=(const CWellData& other) const { return !(*this == other); }

private:
    friend QDataStream& operator>>(QDataStream& stream, CWellData& well);

    template <typename Apply> void forAnalytes(int analyte, Apply apply);

    QString m_sampleId = QStringLiteral("");
    QMap<int, double> m_expectedConcentrations;
    QMap<int, double> m_responses;
    QMap<int, double> m_dilutionFactors;
    QMap<int, QMap<QString, double>> m_rawSignalValues;
    QMap<int, bool> m_outliers;
    QMap<int, QString> m_outlierReasons;
    CGroupData m_group { CGroupData::Blank };
    bool m_isActive = true;
    int m_replicateGroup = 0;
    int m_runStatus = 0;
    double m_auxValue1 = 0.0;
    double m_auxValue2 = 0.0;
    double m_auxValue3 = 0.0;
};

QDataStream& operator<<(QDataStream& stream, const CWellData& well);
QDataStream& operator>>(QDataStream& stream, CWellData& well);

Q_DECLARE_METATYPE(CWellData)
