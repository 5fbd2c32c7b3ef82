#pragma once

#include "CGroupData.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

class QDataStream;

// The per-analyte values of a well (CWellData). A well holds hundreds of analytes when a panel is
// large, so they are kept as one small record per analyte in a sorted array rather than as maps;
// a field reads as its default until its bit is set.
namespace WellValues {

enum Field : quint8 {
    ExpectedConcentration = 0x01,
    Response = 0x02,
    DilutionFactor = 0x04,
    Outlier = 0x08,
    RawSignals = 0x10, // the analyte has raw-signal values, possibly none by name
};

// A field that is not set holds its default, so records compare field by field.
struct Analyte
{
    int analyte = 0;
    quint8 fields = 0;
    bool outlier = false;
    double expectedConcentration = 0.0;
    double response = 0.0;
    double dilutionFactor = 1.0;
};

// One named raw-signal value; names repeat from analyte to analyte and share their text.
struct RawSignal
{
    int analyte = 0;
    QString name;
    double value = 0.0;
};

struct Reason
{
    int analyte = 0;
    QString text;
};

} // namespace WellValues

Q_DECLARE_TYPEINFO(WellValues::Analyte, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(WellValues::RawSignal, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(WellValues::Reason, Q_RELOCATABLE_TYPE);

// Content of one well: sample id, group, replicate set, run status and the per-analyte values.
// An analyte without an entry reads as the field's default.
class CWellData
{
public:
    CWellData() = default;
    // The activity flag and the three auxiliary values are fixed at construction.
    CWellData(bool isActive, double auxValue1, double auxValue2, double auxValue3);

    double expectedConcentration(int analyte) const;
    double response(int analyte) const;
    double dilutionFactor(int analyte) const;
    QMap<QString, double> rawSignalValues(int analyte) const;
    bool isOutlier(int analyte) const;
    QString outlierReason(int analyte) const;

    QString sampleId() const { return m_sampleId; }
    QMap<int, double> expectedConcentrations() const;
    QMap<int, double> dilutionFactors() const;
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

    using AnalyteValues = WellValues::Analyte;
    using RawSignal = WellValues::RawSignal;
    using Reason = WellValues::Reason;

    const AnalyteValues* find(int analyte) const;
    AnalyteValues& entry(int analyte);
    QMap<int, double> fieldMap(WellValues::Field field, double AnalyteValues::*value) const;
    void setRawSignal(int analyte, const QString& name, double value);
    void removeRawSignals(int analyte);
    template <typename Apply> void forAnalytes(int analyte, Apply apply);

    QString m_sampleId = QStringLiteral("");
    QList<AnalyteValues> m_analytes; // sorted by analyte; each with at least one field set
    QList<RawSignal> m_rawSignals; // sorted by analyte, then by name
    QList<Reason> m_reasons; // sorted by analyte
    qsizetype m_lastEntry = -1; // the record the last setter changed, where the next one often is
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
