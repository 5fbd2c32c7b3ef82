#pragma once

#include "CGroupData.h"
#include "CGroups.h"
#include "CPlateData.h"
#include "CReplicateData.h"
#include "CTestDataManager.h"
#include "ExcludedWell.h"
#include "PlateValueMaps.h"
#include "StandardCurve.h"
#include "StandardCurveKey.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include <optional>

class CAnalytes;
class CurveFittingApi;

// The plates of a test, the test-wide registry of their sample groups, the external standards
// and the cache of fitted standard curves. Every change of wells and groups goes through here
// and is announced by signals after the data has changed.
class CPlates : public CTestDataManager
{
    Q_OBJECT

public:
    using CurveCache = QHash<StandardCurveKey, StandardCurve>;

    explicit CPlates(QObject* parent = nullptr);
    ~CPlates() override;

    const CPlateData* at(int index) const override;
    const CPlateData* byId(int id) const override;
    CPlateData* editableAt(int index);
    CPlateData* editableById(int id);
    void removeAt(int index) override;
    QString defaultName() const override;
    std::unique_ptr<CTestData> createItem() const override;

    void setAnalytes(CAnalytes* analytes) { m_analytes = analytes; }
    CAnalytes* analytes() const { return m_analytes; }
    void setCurveFittingApi(QSharedPointer<CurveFittingApi> api) { m_curveFittingApi = std::move(api); }
    QSharedPointer<CurveFittingApi> curveFittingApi() const { return m_curveFittingApi; }

    // Writes a critical message for an index outside the plate list.
    bool validIndex(int index) const;

    QList<CPlateData> plates() const;
    void setPlateSize(int plateId, int size);
    void setPlateType(int plateId, const QString& type);
    void setQuad1Name(int plateId, const QString& name);
    void setQuad2Name(int plateId, const QString& name);
    void setQuad3Name(int plateId, const QString& name);
    void setQuad4Name(int plateId, const QString& name);
    void renumberReplicates(int plateId);

    // The group's name, or an empty text when nothing was grouped.
    QString groupWells(int plateId, const QList<CWellLocation>& wells, const CGroupData::GroupType& type,
        CReplicateData layout, const QString& name);
    // For a reader that rebuilds a stored group: as groupWells with a layout of one well a set,
    // but the wells keep their per-analyte values, which the file holds, and take the given
    // replicate numbers (by position) once they are in the group.
    QString groupStoredWells(int plateId, const QList<CWellLocation>& wells,
        const QList<int>& replicateNumbers, const CGroupData::GroupType& type, const QString& name);
    void ungroupWells(int plateId, const QList<CWellLocation>& wells);
    void resetWells(int plateId, const QList<CWellLocation>& wells);
    bool renameGroup(const QString& oldName, const QString& newName);
    int plateIdOfGroup(const QString& name) const;
    int groupType(const QString& name) const;
    CGroupData group(const QString& name) const;
    QList<CGroupData> groups() const;
    QStringList groupNames() const;
    QStringList allGroupNames() const;
    QStringList standardGroupNames() const;
    QString defaultGroupName(int type) const;
    QString uniqueGroupName(int type, QString wanted) const;
    QList<int> analyteIds(int analyte) const;
    // Each well preceded by the other wells of its replicate set, no well twice.
    QList<CWellLocation> withReplicateWells(int plateId, const QList<CWellLocation>& wells) const;

    void setExpectedConcentration(int plateId, const CWellLocation& well, double value, int analyte);
    void restoreExpectedConcentrations(int plateId, const CWellLocation& well, QMap<int, double> values);
    void setDilutionFactor(int plateId, const CWellLocation& well, double value, int analyte);
    void restoreDilutionFactors(int plateId, const CWellLocation& well, QMap<int, double> values);
    void setSampleId(int plateId, const CWellLocation& well, const QString& id);
    void setResponse(int plateId, const CWellLocation& well, double value, int analyte);
    void setOutlier(int plateId, const CWellLocation& well, bool outlier, int analyte);
    void setOutlierReason(int plateId, const CWellLocation& well, QString reason, int analyte);
    void setRawSignalValue(
        int plateId, const CWellLocation& well, const QString& name, double value, int analyte);
    void setRawSignalValues(
        int plateId, const CWellLocation& well, QMap<QString, double> values, int analyte);
    void setReplicateGroup(int plateId, const CWellLocation& well, int replicateGroup);
    void setRunStatus(int plateId, const CWellLocation& well, int status);

    void markOutliers(int plateId, QList<ExcludedWell> wells);
    void clearOutliers(int plateId, QList<ExcludedWell> wells);
    void bulkUpdate(int plateId, PlateValueMaps values);

    // Standard curves, fitted once per key when asked for and kept until their standards change.
    StandardCurve standardCurve(
        const QString& groupName, const CCurveFit::FitOption& fitOption, int analyteId);
    // Drops the cached curves of the plate's groups whose standards changed, so the next request
    // fits them again; the others keep their fit and take the plate's wells as they are now.
    void refreshCurvesOfPlate(int plateId);
    // Drops the cached curves of the external standards.
    void refreshExternalStandardCurves();
    // Puts back the curves of an earlier cache that the cache lacks now and whose standards are
    // again what they were fitted to (after an undo that wrote old values back), without a fit.
    void reuseFits(const CurveCache& earlier);
    SuitabilityTesting assessCurvesSimilarity(
        const StandardCurveKey& reference, const StandardCurveKey& test);
    // The name of the new external standard, or an empty text (with a warning) when the group could
    // not be imported; nothing is added then.
    QString importExternalStandard(const QString& groupName, CPlates* source, QMap<int, int> analyteMap);

    // Whole-state access for undo snapshots; the cache is implicitly shared, so this copies nothing.
    CurveCache curveCache() const { return m_curveCache; }
    void setCurveCache(const CurveCache& cache) { m_curveCache = cache; }
    CGroups* plateGroupRegistry() { return &m_plateGroups; }
    CGroups* externalStandardGroupRegistry() { return &m_externalStandardGroups; }
    QMap<QString, CPlateData> externalStandards() const { return m_externalStandards; }

signals:
    void plateSizeChanged(int plateId);
    void groupAdded(int plateId, CGroupData data);
    void groupRenamed(int plateId, QString oldName, QString newName);
    void groupRemoved(int plateId, QString groupName);
    void groupMembersChanged(int plateId);

public slots:
    void onAnalysisParametersChanged();

private:
    // The plate of the id after the bounds check, or null.
    const CPlateData* plateOf(int plateId) const;
    CPlateData* plateOf(int plateId);
    // The members leave their groups and join the named one: appended to it when it lies on this
    // plate, else a new group under the name made unique. The group's name, or an empty text.
    QString joinGroup(int plateId, CPlateData& plate, QList<CWellLocation> members,
        const CGroupData::GroupType& type, const QString& name);
    void setQuadName(int plateId, const QString& name, void (CPlateData::*setter)(const QString&));
    StandardCurve buildCurve(const CPlateData& plate, const StandardCurveKey& key) const;
    // The curve of key built from the plate as it is now, with the fit of fitted when the standards
    // are those fitted was fitted to; nothing otherwise.
    std::optional<StandardCurve> withFitOf(
        const CPlateData& plate, const StandardCurveKey& key, const StandardCurve& fitted) const;
    // refreshCurvesOfPlate; refitAll drops every curve of the plate (new analysis parameters).
    void updateCurvesOfPlate(int plateId, bool refitAll);
    // Runs the edit on the well (after its replicates when asked), then refreshes and announces.
    template <typename Edit>
    void editWell(int plateId, const CWellLocation& well, bool withReplicates, bool refreshCurves, Edit edit);
    void setOutliers(int plateId, const QList<ExcludedWell>& wells, bool outlier);
    template <typename T>
    void spreadToReplicates(const CPlateData& plate, QMap<CWellLocation, T>& values) const;

    CGroups m_plateGroups;
    CGroups m_externalStandardGroups;
    QMap<QString, CPlateData> m_externalStandards;
    CurveCache m_curveCache;
    QSharedPointer<CurveFittingApi> m_curveFittingApi;
    CAnalytes* m_analytes = nullptr;
};
