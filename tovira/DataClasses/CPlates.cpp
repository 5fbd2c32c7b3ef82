/*
 * Keeps three things in step: the wells of the plates, the registry of group names and a cache of
 * fitted standard curves. A typical edit finds the plate by id, changes its wells, rechecks cached
 * curves where the change can affect a fit, and then emits signals, so a listener asking for a
 * curve finds the cache already updated. A group exists both as a registry entry and as a copy in
 * its wells, so joining, leaving and renaming must change both. Curves are fitted on first request
 * in standardCurve. External standards are plate copies with their own registry, outside the list
 * of plates.
 */
#include "CPlates.h"

#include "CAnalyteData.h"
#include "CAnalytes.h"
#include "CurveFittingApi.h"

#include <QDebug>
#include <QSet>

CPlates::CPlates(QObject* parent)
    : CTestDataManager(parent)
{
    // Children, so that they follow the manager when the test moves to another thread.
    m_plateGroups.setParent(this);
    m_externalStandardGroups.setParent(this);
}

CPlates::~CPlates() = default;

// The cast is unchecked. It relies on the manager holding CPlateData, which is what createItem
// makes, so an item of another type must not be added.
const CPlateData* CPlates::at(int index) const
{
    return static_cast<const CPlateData*>(CTestDataManager::at(index));
}

// An unknown id gives null without a log entry, which suits lookups where a missing plate is a
// normal answer, such as the -1 from plateIdOfGroup. plateOf does the same lookup but logs the
// miss.
const CPlateData* CPlates::byId(int id) const
{
    const int index = indexOfId(id);
    return index < 0 ? nullptr : at(index);
}

CPlateData* CPlates::editableAt(int index)
{
    return static_cast<CPlateData*>(CTestDataManager::editableAt(index));
}

CPlateData* CPlates::editableById(int id)
{
    const int index = indexOfId(id);
    return index < 0 ? nullptr : editableAt(index);
}

QString CPlates::defaultName() const
{
    return QStringLiteral("Plate 1");
}

std::unique_ptr<CTestData> CPlates::createItem() const
{
    return std::make_unique<CPlateData>(CPlateData::Plate384);
}

bool CPlates::validIndex(int index) const
{
    if (index >= 0 && index < count())
        return true;
    qCritical().noquote() << QStringLiteral("Attempt to access plate out of bounds at index ")
            + QString::number(index) + QStringLiteral(" when size is ") + QString::number(count());
    return false;
}

const CPlateData* CPlates::plateOf(int plateId) const
{
    const int index = indexOfId(plateId);
    return validIndex(index) ? at(index) : nullptr;
}

// Entry point for edits whose plate is expected to exist. An unknown id has a negative index,
// which validIndex logs as critical, and the null returned here makes the caller stop before it
// changes or signals anything.
CPlateData* CPlates::plateOf(int plateId)
{
    const int index = indexOfId(plateId);
    return validIndex(index) ? editableAt(index) : nullptr;
}

// Returns copies, so later edits to the stored plates do not show in the list.
QList<CPlateData> CPlates::plates() const
{
    QList<CPlateData> result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i)
        result.append(*at(i));
    return result;
}

// Empties the plate through the usual steps while it is still listed, and drops it from the list
// at the end. An index out of range is ignored.
void CPlates::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    const int id = idAt(index);
    CPlateData* plate = editableAt(index);
    const QList<CWellLocation> wells = plate->wellLocations();
    // Must come before the reset: ungrouping reads the group from the wells to find which registry
    // entries lose their last well.
    ungroupWells(id, wells);
    plate->resetWells(wells);
    refreshCurvesOfPlate(id);
    emit groupMembersChanged(id);
    emit dataChanged(id);
    // Comes last because the curve refresh above finds the plate by id, and listeners to the two
    // signals may still want to read it.
    CTestDataManager::removeAt(index);
}

void CPlates::setPlateSize(int plateId, int size)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    if (!CPlateData::isValidPlateSize(size)) {
        qWarning() << "Plate size code" << size << "refused";
        return;
    }
    // Rows and columns count from 0, so the 96-well grid is rows 0 to 7 and columns 0 to 11: the
    // well at row 7, column 11 stays, the one at row 3, column 12 is ungrouped. This happens
    // before the resize, while the groups of the outer wells can still be read. A group with no
    // well left on the smaller grid also leaves the registry. Growing the plate needs none of
    // this.
    if (plate->plateSize() == CPlateData::Plate384 && size == CPlateData::Plate96) {
        QList<CWellLocation> outside;
        for (const CWellLocation& location : plate->wellLocations()) {
            if (location.row() >= 8 || location.column() >= 12)
                outside.append(location);
        }
        ungroupWells(plateId, outside);
    }
    plate->setPlateSize(size);
    refreshCurvesOfPlate(plateId);
    emit plateSizeChanged(plateId);
    emit groupMembersChanged(plateId);
    emit dataChanged(plateId);
}

void CPlates::setPlateType(int plateId, const QString& type)
{
    if (CPlateData* plate = plateOf(plateId))
        plate->setPlateType(type);
}

// Shared body of the four quadrant setters, which differ in the member function they pass. An
// empty name is ignored, so a quadrant's name cannot be cleared this way, and no signal goes out.
void CPlates::setQuadName(int plateId, const QString& name, void (CPlateData::*setter)(const QString&))
{
    if (name.isEmpty())
        return;
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    (plate->*setter)(name);
    emit dataChanged(plateId);
}

void CPlates::setQuad1Name(int plateId, const QString& name)
{
    setQuadName(plateId, name, &CPlateData::setQuad1Name);
}

void CPlates::setQuad2Name(int plateId, const QString& name)
{
    setQuadName(plateId, name, &CPlateData::setQuad2Name);
}

void CPlates::setQuad3Name(int plateId, const QString& name)
{
    setQuadName(plateId, name, &CPlateData::setQuad3Name);
}

void CPlates::setQuad4Name(int plateId, const QString& name)
{
    setQuadName(plateId, name, &CPlateData::setQuad4Name);
}

void CPlates::renumberReplicates(int plateId)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    plate->renumberReplicates();
    emit dataChanged(plateId);
}

// Extends the list to whole replicate sets, so that a set is not split when its wells join a
// group. The result has no well twice, even when the input repeats one or lists several wells of
// the same set.
QList<CWellLocation> CPlates::withReplicateWells(int plateId, const QList<CWellLocation>& wells) const
{
    const CPlateData* plate = plateOf(plateId);
    if (!plate)
        return {};
    QList<CWellLocation> members;
    members.reserve(wells.size());
    QSet<CWellLocation> seen;
    for (const CWellLocation& location : wells) {
        // A well seen before was either listed earlier or brought in by a partner from its set, so
        // its set has been added already.
        if (seen.contains(location))
            continue;
        for (const CWellLocation& other : plate->replicateWells(location)) {
            if (!seen.contains(other)) {
                seen.insert(other);
                members.append(other);
            }
        }
        seen.insert(location);
        members.append(location);
    }
    return members;
}

// Applies a replicate layout to the wells and then puts them, with their replicate sets, into one
// group. Returns the name the group really got, which can differ from the one asked for. An empty
// result means a missing plate, a refused layout or name, but also success for Blank, which has no
// group to name.
QString CPlates::groupWells(int plateId, const QList<CWellLocation>& wells, const CGroupData::GroupType& type,
    CReplicateData layout, const QString& name)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return QString();
    // A layout that names no analytes applies to all of them. The layout is a by-value copy, so
    // the caller's object keeps its empty list.
    if (layout.analytes().isEmpty())
        layout.setAnalytes(analyteIds(-1));
    if (!plate->applyReplicateData(layout, type, wells))
        return QString();
    // The sets are read after applyReplicateData, so the group covers them as that call left them.
    return joinGroup(plateId, *plate, withReplicateWells(plateId, wells), type, name);
}

// Groups exactly the listed wells, without drawing in their replicate partners, and then gives
// them the replicate numbers passed along. Numbers pair with wells by position and the shorter
// list sets the limit: with three wells and two numbers, the third well's number is not touched
// here.
QString CPlates::groupStoredWells(int plateId, const QList<CWellLocation>& wells,
    const QList<int>& replicateNumbers, const CGroupData::GroupType& type, const QString& name)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return QString();
    // As a layout of one well a set would: each well on its own, its sample id cleared.
    QList<CWellLocation> members;
    members.reserve(wells.size());
    QSet<CWellLocation> seen;
    for (const CWellLocation& location : wells) {
        plate->setSampleId(location, QStringLiteral(""));
        if (!seen.contains(location)) {
            seen.insert(location);
            members.append(location);
        }
    }
    const QString groupName = joinGroup(plateId, *plate, members, type, name);
    for (qsizetype i = 0; i < wells.size() && i < replicateNumbers.size(); ++i)
        plate->setReplicateGroup(wells.at(i), replicateNumbers.at(i));
    return groupName;
}

// Common last step of both grouping methods: takes the wells out of their old groups, finds or
// creates the target group, writes it into the wells, rechecks the curves and signals. groupAdded
// goes out before groupMembersChanged, so listeners know the group before they hear about its
// members.
QString CPlates::joinGroup(int plateId, CPlateData& plate, QList<CWellLocation> members,
    const CGroupData::GroupType& type, const QString& name)
{
    // Has to run before the name lookup below, because it can remove registry entries and so shift
    // indexes. If the members are the whole of the group they are joining, that group is removed
    // here and created again further down, with both groupRemoved and groupAdded emitted.
    ungroupWells(plateId, members);

    // Blank wells belong to no group, so there is nothing to register.
    if (type == CGroupData::Blank) {
        refreshCurvesOfPlate(plateId);
        emit groupMembersChanged(plateId);
        emit dataChanged(plateId);
        return QString();
    }

    QString groupName = name;
    bool created = false;
    int registered = m_plateGroups.indexOfName(name);
    // A registered group lies on one plate only, so it is this plate's when this plate has it.
    if (registered >= 0 && plate.hasGroup(name)) {
        // The wells already in the group are written again with the new ones. None of them can be
        // in members, whose wells have just been ungrouped.
        members.append(plate.wellsInGroup(*m_plateGroups.groupAt(registered)));
        qDebug().noquote() << QStringLiteral("Appending to group ") + name;
    } else {
        groupName = m_plateGroups.addNamedGroup(type, name);
        if (groupName.isEmpty()) {
            emit groupMembersChanged(plateId);
            emit dataChanged(plateId);
            return QString();
        }
        // Relies on addNamedGroup placing the new entry at the end of the registry.
        registered = m_plateGroups.count() - 1;
        created = true;
        qDebug().noquote() << QStringLiteral("Creating group ") + groupName;
    }
    // Taken from the registry, not built from the arguments: a group being extended keeps its
    // registered type, whatever type the caller passed.
    const CGroupData group = *m_plateGroups.groupAt(registered);
    plate.setGroup(members, group);
    refreshCurvesOfPlate(plateId);
    if (created)
        emit groupAdded(plateId, group);
    emit groupMembersChanged(plateId);
    emit dataChanged(plateId);
    return groupName;
}

// Clears the group of the listed wells and unregisters groups that end up without wells. With a
// group of four wells, listing two leaves it registered with the other two, while listing all four
// removes it and emits groupRemoved. Curves are not rechecked and no data signal is sent, so
// callers do both once their own change is complete.
void CPlates::ungroupWells(int plateId, const QList<CWellLocation>& wells)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    // Collected by name first, so that the test for remaining wells runs once per group, after all
    // its listed wells are cleared.
    QMap<QString, QList<CWellLocation>> byGroup;
    for (const CWellLocation& location : wells) {
        const CGroupData group = plate->well(location).group();
        if (group.type() != CGroupData::Blank)
            byGroup[group.name()].append(location);
    }
    for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it) {
        plate->clearGroup(it.value());
        if (plate->hasGroup(it.key()))
            continue;
        // Looked up anew for each group, since an earlier removal shifts the indexes behind it.
        const int index = m_plateGroups.indexOfName(it.key());
        if (index >= 0)
            m_plateGroups.removeAt(index);
        emit groupRemoved(plateId, it.key());
    }
}

void CPlates::resetWells(int plateId, const QList<CWellLocation>& wells)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    // Before the reset, because the old groups are read from the wells.
    ungroupWells(plateId, wells);
    plate->resetWells(wells);
    refreshCurvesOfPlate(plateId);
    emit groupMembersChanged(plateId);
    emit dataChanged(plateId);
}

// Renames the registry entry first, as that step can be refused, and then rewrites the wells. A
// group without wells is renamed too; the signal then carries plate id -1.
bool CPlates::renameGroup(const QString& oldName, const QString& newName)
{
    const int index = m_plateGroups.indexOfName(oldName);
    if (index < 0)
        return false;
    // A copy, since the entry it comes from is about to change and the wells are still to be found
    // by the old group.
    const CGroupData oldGroup = *m_plateGroups.groupAt(index);
    if (!m_plateGroups.rename(m_plateGroups.idAt(index), newName))
        return false;
    // Searching by the old name still works here because the wells carry it until the lines below
    // replace it.
    const int plateId = plateIdOfGroup(oldName);
    if (CPlateData* plate = editableById(plateId)) {
        const QList<CWellLocation> wells = plate->wellsInGroup(oldGroup);
        plate->clearGroup(wells);
        plate->setGroup(wells, *m_plateGroups.groupAt(index));
    }
    emit groupRenamed(plateId, oldName, newName);
    return true;
}

// Goes by the groups stored in the wells, not by the registry, so a registered group without wells
// gives -1. Each call searches the plates one by one; loops over many names should remember the
// result, as updateCurvesOfPlate does.
int CPlates::plateIdOfGroup(const QString& name) const
{
    for (int i = 0; i < count(); ++i) {
        if (at(i)->hasGroup(name))
            return idAt(i);
    }
    return -1;
}

// Reads the type from the wells of the plate that holds the group, whereas group() below reads the
// registry. Both answer Blank for an unknown name.
int CPlates::groupType(const QString& name) const
{
    const CPlateData* plate = byId(plateIdOfGroup(name));
    return plate ? plate->group(name).type() : CGroupData::Blank;
}

CGroupData CPlates::group(const QString& name) const
{
    const int index = m_plateGroups.indexOfName(name);
    return index < 0 ? CGroupData(CGroupData::Blank) : *m_plateGroups.groupAt(index);
}

QList<CGroupData> CPlates::groups() const
{
    return m_plateGroups.groups();
}

QStringList CPlates::groupNames() const
{
    return m_plateGroups.names();
}

QStringList CPlates::allGroupNames() const
{
    return m_plateGroups.names() + m_externalStandardGroups.names();
}

// External standards need no type check, as importExternalStandard registers them as Standard.
QStringList CPlates::standardGroupNames() const
{
    QStringList names;
    for (const CGroupData& group : m_plateGroups.groups()) {
        if (group.type() == CGroupData::Standard)
            names.append(group.name());
    }
    return names + m_externalStandardGroups.names();
}

QString CPlates::defaultGroupName(int type) const
{
    return m_plateGroups.defaultGroupName(type);
}

// The name passes through both registries in turn, because plate groups and external standards are
// looked up by the same names in standardCurve.
QString CPlates::uniqueGroupName(int type, QString wanted) const
{
    const QString unique = m_plateGroups.uniqueGroupName(type, wanted);
    return m_externalStandardGroups.uniqueGroupName(type, unique);
}

// Turns the analyte argument of the setters into a list: 0 or more means that one analyte, a
// negative value means all known ones. Without an analyte collection the list is empty; a setter
// then writes nothing but still sends its signal.
QList<int> CPlates::analyteIds(int analyte) const
{
    if (analyte >= 0)
        return { analyte };
    return m_analytes ? m_analytes->ids() : QList<int>();
}

// Frame of the single-well setters: applies edit to the well and, if asked, to its replicate set,
// then signals once however many wells were written. refreshCurves is for edits that can alter a
// curve, such as concentrations, responses and outlier flags; the others skip the cost of
// rechecking the cache.
template <typename Edit>
void CPlates::editWell(
    int plateId, const CWellLocation& well, bool withReplicates, bool refreshCurves, Edit edit)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    if (withReplicates) {
        for (const CWellLocation& other : plate->replicateWells(well))
            edit(*plate, other);
    }
    edit(*plate, well);
    if (refreshCurves)
        refreshCurvesOfPlate(plateId);
    emit dataChanged(plateId);
}

// Spreads to the replicate set. The analyte ids are resolved once, before the edit runs on the
// wells.
void CPlates::setExpectedConcentration(int plateId, const CWellLocation& well, double value, int analyte)
{
    const QList<int> ids = analyteIds(analyte);
    editWell(plateId, well, true, true, [&](CPlateData& plate, const CWellLocation& target) {
        for (int id : ids)
            plate.setExpectedConcentration(target, value, id);
    });
}

// Takes a separate value for each analyte id, where setExpectedConcentration gives one value to
// one or all analytes. Analytes missing from the map keep their value.
void CPlates::restoreExpectedConcentrations(int plateId, const CWellLocation& well, QMap<int, double> values)
{
    editWell(plateId, well, true, true, [&](CPlateData& plate, const CWellLocation& target) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            plate.setExpectedConcentration(target, it.value(), it.key());
    });
}

void CPlates::setDilutionFactor(int plateId, const CWellLocation& well, double value, int analyte)
{
    const QList<int> ids = analyteIds(analyte);
    editWell(plateId, well, true, false, [&](CPlateData& plate, const CWellLocation& target) {
        for (int id : ids)
            plate.setDilutionFactor(target, value, id);
    });
}

void CPlates::restoreDilutionFactors(int plateId, const CWellLocation& well, QMap<int, double> values)
{
    editWell(plateId, well, true, false, [&](CPlateData& plate, const CWellLocation& target) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            plate.setDilutionFactor(target, it.value(), it.key());
    });
}

void CPlates::setSampleId(int plateId, const CWellLocation& well, const QString& id)
{
    editWell(plateId, well, true, false,
        [&](CPlateData& plate, const CWellLocation& target) { plate.setSampleId(target, id); });
}

// Written to this well alone, so its replicates keep their own responses, unlike expected
// concentrations, dilution factors and sample ids.
void CPlates::setResponse(int plateId, const CWellLocation& well, double value, int analyte)
{
    const QList<int> ids = analyteIds(analyte);
    editWell(plateId, well, false, true, [&](CPlateData& plate, const CWellLocation& target) {
        for (int id : ids)
            plate.setResponse(target, value, id);
    });
}

// The analyte is handed on as given, without the expansion by analyteIds that the value setters
// use.
void CPlates::setOutlier(int plateId, const CWellLocation& well, bool outlier, int analyte)
{
    editWell(plateId, well, false, true,
        [&](CPlateData& plate, const CWellLocation& target) { plate.setOutlier(target, outlier, analyte); });
}

void CPlates::setOutlierReason(int plateId, const CWellLocation& well, QString reason, int analyte)
{
    editWell(plateId, well, false, false, [&](CPlateData& plate, const CWellLocation& target) {
        plate.setOutlierReason(target, reason, analyte);
    });
}

void CPlates::setRawSignalValue(
    int plateId, const CWellLocation& well, const QString& name, double value, int analyte)
{
    const QList<int> ids = analyteIds(analyte);
    editWell(plateId, well, false, false, [&](CPlateData& plate, const CWellLocation& target) {
        for (int id : ids)
            plate.setRawSignalValue(target, name, value, id);
    });
}

void CPlates::setRawSignalValues(
    int plateId, const CWellLocation& well, QMap<QString, double> values, int analyte)
{
    const QList<int> ids = analyteIds(analyte);
    editWell(plateId, well, false, false, [&](CPlateData& plate, const CWellLocation& target) {
        for (int id : ids)
            plate.setRawSignalValues(target, values, id);
    });
}

void CPlates::setReplicateGroup(int plateId, const CWellLocation& well, int replicateGroup)
{
    editWell(plateId, well, false, false, [&](CPlateData& plate, const CWellLocation& target) {
        plate.setReplicateGroup(target, replicateGroup);
    });
}

void CPlates::setRunStatus(int plateId, const CWellLocation& well, int status)
{
    editWell(plateId, well, false, false,
        [&](CPlateData& plate, const CWellLocation& target) { plate.setRunStatus(target, status); });
}

// Marks or clears a whole list with one curve recheck and one signal at the end, instead of one
// for each well as repeated setOutlier calls would cause.
void CPlates::setOutliers(int plateId, const QList<ExcludedWell>& wells, bool outlier)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    for (const ExcludedWell& entry : wells) {
        plate->setOutlier(entry.well(), outlier, entry.analyteId());
        // Clearing a flag also empties its reason; the reason carried by the entry counts only
        // when marking.
        plate->setOutlierReason(entry.well(), outlier ? entry.reason() : QString(), entry.analyteId());
    }
    refreshCurvesOfPlate(plateId);
    emit dataChanged(plateId);
}

void CPlates::markOutliers(int plateId, QList<ExcludedWell> wells)
{
    setOutliers(plateId, wells, true);
}

void CPlates::clearOutliers(int plateId, QList<ExcludedWell> wells)
{
    setOutliers(plateId, wells, false);
}

// Adds entries for replicate wells the map lacks. With A1 and A2 in one set and only A1 given as
// 5, the map ends with 5 for both.
template <typename T>
void CPlates::spreadToReplicates(const CPlateData& plate, QMap<CWellLocation, T>& values) const
{
    // Each given value spreads as given, so later wells overwrite what earlier ones spread.
    const QMap<CWellLocation, T> given = values;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        for (const CWellLocation& other : plate.replicateWells(it.key()))
            values.insert(other, it.value());
    }
}

// Writes sample ids, expected concentrations and dilution factors for many wells as one change,
// with a single signal. Maps are extended to the replicate sets before they are written, so
// callers need to give only one well of a set.
void CPlates::bulkUpdate(int plateId, PlateValueMaps values)
{
    CPlateData* plate = plateOf(plateId);
    if (!plate)
        return;
    QMap<CWellLocation, QString> sampleIds = values.sampleIds();
    spreadToReplicates(*plate, sampleIds);
    for (auto it = sampleIds.cbegin(); it != sampleIds.cend(); ++it)
        plate->setSampleId(it.key(), it.value());

    bool expectedChanged = false;
    for (int id : analyteIds(-1)) {
        QMap<CWellLocation, double> expected = values.expectedConcentrations(id);
        // Noted across all analytes, so one analyte with values is enough to trigger the recheck
        // after the loop.
        expectedChanged = expectedChanged || !expected.isEmpty();
        spreadToReplicates(*plate, expected);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            plate->setExpectedConcentration(it.key(), it.value(), id);
        QMap<CWellLocation, double> dilutions = values.dilutionFactors(id);
        spreadToReplicates(*plate, dilutions);
        for (auto it = dilutions.cbegin(); it != dilutions.cend(); ++it)
            plate->setDilutionFactor(it.key(), it.value(), id);
    }
    // Sample ids and dilution factors alone do not trigger a recheck, in line with their
    // single-well setters.
    if (expectedChanged)
        refreshCurvesOfPlate(plateId);
    emit dataChanged(plateId);
}

StandardCurve CPlates::buildCurve(const CPlateData& plate, const StandardCurveKey& key) const
{
    StandardCurve curve(plate, key.groupName(), CCurveFit::FitOption(key.fitOption()), key.analyteId());
    curve.fit(m_curveFittingApi);
    return curve;
}

// Returns the cached curve for this group, fit option and analyte, or fits and caches one. Plate
// groups are searched before external standards. The result is a copy, so it stays valid when the
// cache changes later.
StandardCurve CPlates::standardCurve(
    const QString& groupName, const CCurveFit::FitOption& fitOption, int analyteId)
{
    const StandardCurveKey key(groupName, fitOption, analyteId);
    const auto cached = m_curveCache.constFind(key);
    if (cached != m_curveCache.cend())
        return cached.value();

    // For an unknown group this empty plate is used as it is. The resulting curve is cached as
    // well, so the warning is not repeated at each request; once wells join a group of that name,
    // the recheck in joinGroup compares it with the real standards.
    CPlateData plate(CPlateData::Plate384);
    if (m_plateGroups.indexOfName(groupName) >= 0 && byId(plateIdOfGroup(groupName)))
        plate = *byId(plateIdOfGroup(groupName));
    else if (m_externalStandards.contains(groupName))
        plate = m_externalStandards.value(groupName);
    else
        qWarning().noquote() << QStringLiteral("Attempt to generate curve for group that doesn't exist: ")
                + groupName;

    const StandardCurve curve = buildCurve(plate, key);
    m_curveCache.insert(key, curve);
    return curve;
}

// Decides whether an existing fit may be kept: builds the curve from the plate's present wells
// without fitting and compares its inputs with those of the fitted one. Empty means that a new fit
// is needed.
std::optional<StandardCurve> CPlates::withFitOf(
    const CPlateData& plate, const StandardCurveKey& key, const StandardCurve& fitted) const
{
    StandardCurve rebuilt(plate, key.groupName(), CCurveFit::FitOption(key.fitOption()), key.analyteId());
    if (!rebuilt.hasFitInputsOf(fitted))
        return std::nullopt;
    // The same standards: the fit stands, and the flagged wells around it are taken as they are now.
    rebuilt.adoptFit(fitted);
    return rebuilt;
}

void CPlates::refreshCurvesOfPlate(int plateId)
{
    updateCurvesOfPlate(plateId, false);
}

// Goes through the cached curves whose group lies on this plate. A curve with unchanged inputs
// keeps its fit, and others are dropped, to be fitted again when next requested. Nothing is fitted
// here, which keeps edits quick.
void CPlates::updateCurvesOfPlate(int plateId, bool refitAll)
{
    const CPlateData* plate = byId(plateId);
    if (!plate || m_curveCache.isEmpty())
        return;
    // Changes are gathered here and made after the loop, because inserting or removing entries
    // during the walk could upset its iterators.
    QList<StandardCurveKey> dropped;
    QList<StandardCurve> kept;
    // Finding a group's plate walks every well, so it is done once per group name.
    QHash<QString, bool> onThisPlate;
    for (auto it = m_curveCache.cbegin(); it != m_curveCache.cend(); ++it) {
        const StandardCurveKey& key = it.key();
        auto found = onThisPlate.constFind(key.groupName());
        if (found == onThisPlate.cend())
            found = onThisPlate.insert(key.groupName(), plateIdOfGroup(key.groupName()) == plateId);
        if (!found.value())
            continue;
        // With changed analysis parameters, equal inputs no longer show that a fit is still right,
        // so the comparison is skipped.
        if (refitAll) {
            dropped.append(key);
            continue;
        }
        if (std::optional<StandardCurve> same = withFitOf(*plate, key, it.value()))
            kept.append(*same);
        else
            dropped.append(key);
    }
    for (const StandardCurveKey& key : std::as_const(dropped))
        m_curveCache.remove(key);
    for (const StandardCurve& curve : std::as_const(kept))
        m_curveCache.insert(StandardCurveKey(curve.groupName(), curve.fitOption(), curve.analyteId()), curve);
}

// Takes over fits from another cache where the present wells give the same inputs, which saves
// fitting them again. Keys already cached here keep their own curve, and groups not registered on
// the plates, external standards among them, are passed over.
void CPlates::reuseFits(const CurveCache& earlier)
{
    QList<StandardCurve> reused;
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        const StandardCurveKey& key = it.key();
        if (m_curveCache.contains(key) || m_plateGroups.indexOfName(key.groupName()) < 0)
            continue;
        const CPlateData* plate = byId(plateIdOfGroup(key.groupName()));
        if (!plate)
            continue;
        if (std::optional<StandardCurve> same = withFitOf(*plate, key, it.value()))
            reused.append(*same);
    }
    for (const StandardCurve& curve : std::as_const(reused))
        m_curveCache.insert(StandardCurveKey(curve.groupName(), curve.fitOption(), curve.analyteId()), curve);
}

// Needed beside updateCurvesOfPlate because external standards belong to no listed plate, so the
// walk over plates does not reach their curves.
void CPlates::refreshExternalStandardCurves()
{
    QList<StandardCurveKey> dropped;
    for (auto it = m_curveCache.cbegin(); it != m_curveCache.cend(); ++it) {
        if (m_externalStandards.contains(it.key().groupName()))
            dropped.append(it.key());
    }
    for (const StandardCurveKey& key : std::as_const(dropped))
        m_curveCache.remove(key);
}

void CPlates::onAnalysisParametersChanged()
{
    refreshExternalStandardCurves();
    // The loop runs over a copy of the ids, so a listener that adds or removes plates on
    // dataChanged does not disturb it.
    const QList<int> plateIds = ids();
    for (int id : plateIds) {
        updateCurvesOfPlate(id, true);
        emit dataChanged(id);
    }
}

// Both curves come through the cache and are fitted first if necessary. They are held as copies,
// since the second request may insert into the cache that the first came from.
SuitabilityTesting CPlates::assessCurvesSimilarity(
    const StandardCurveKey& reference, const StandardCurveKey& test)
{
    const StandardCurve referenceCurve = standardCurve(
        reference.groupName(), CCurveFit::FitOption(reference.fitOption()), reference.analyteId());
    const StandardCurve testCurve
        = standardCurve(test.groupName(), CCurveFit::FitOption(test.fitOption()), test.analyteId());
    return testCurve.assessSimilarity(referenceCurve.curveId(), m_curveFittingApi);
}

// Copies the plate holding a standard group from another manager and stores it under a name new to
// this one. The source changes too: its group is renamed, so that the copied wells already carry
// the new name. analyteMap goes from the bead id of an analyte here to the analyte id in the
// source. Returns the new name, or an empty string on failure.
QString CPlates::importExternalStandard(const QString& groupName, CPlates* source, QMap<int, int> analyteMap)
{
    const CPlateData* sourcePlate = source ? source->byId(source->plateIdOfGroup(groupName)) : nullptr;
    if (!sourcePlate) {
        qWarning().noquote() << QStringLiteral("External standard not imported: no group ") + groupName;
        return QString();
    }
    const QString wanted = QStringLiteral("Ext: ") + groupName;
    const QString newName = m_externalStandardGroups.uniqueGroupName(
        CGroupData::Standard, m_plateGroups.uniqueGroupName(CGroupData::Standard, wanted));
    // A refused rename leaves the source wells under the old name: the stored plate would hold no
    // wells of the external standard, and its curve would be silently empty.
    if (!source->renameGroup(groupName, newName)) {
        qWarning().noquote() << QStringLiteral("External standard not imported: the group ") + groupName
                + QStringLiteral(" could not be renamed to ") + newName;
        return QString();
    }

    CPlateData copy(*sourcePlate);
    const QList<CWellLocation> wells = copy.wellLocations();
    const QList<int> ids = analyteIds(-1);
    for (int id : ids) {
        const CAnalyteData* analyte = m_analytes ? m_analytes->byId(id) : nullptr;
        // The end iterator stands for both cases without source data: the analyte is unknown here,
        // or the map has no entry for its bead id.
        const auto mapped = analyte ? analyteMap.constFind(analyte->beadId()) : analyteMap.cend();
        for (const CWellLocation& location : wells) {
            // Cleared first because the copy may hold values of a different source analyte under
            // the same id. An analyte without a mapping keeps these zeros and empty signals.
            copy.setResponse(location, 0.0, id);
            copy.setExpectedConcentration(location, 0.0, id);
            copy.setOutlier(location, false, id);
            copy.setRawSignalValues(location, {}, id);
            if (mapped == analyteMap.cend())
                continue;
            // If analyte 3 here has bead id 12 and the map holds 12 to 7, the source's values for
            // analyte 7 are stored under 3. They are read from the source plate, not from the
            // copy, where an earlier pass may have overwritten analyte 7.
            const int sourceId = mapped.value();
            const CWellData from = sourcePlate->well(location);
            copy.setResponse(location, from.response(sourceId), id);
            copy.setExpectedConcentration(location, from.expectedConcentration(sourceId), id);
            copy.setOutlier(location, from.isOutlier(sourceId), id);
            copy.setRawSignalValues(location, from.rawSignalValues(sourceId), id);
        }
    }

    // Must be registered under exactly this name, because the copied wells carry it and the curve
    // is looked up by it. The plate is stored only after that has succeeded.
    if (m_externalStandardGroups.addNamedGroup(CGroupData::Standard, newName) != newName) {
        qWarning().noquote() << QStringLiteral("External standard not imported: name refused ") + newName;
        return QString();
    }
    m_externalStandards.insert(newName, copy);
    return newName;
}
