/*
 * Builds a two-level tree of result rows from an experiment's curves and the plates' replicate
 * sets, and fills a top row with its children when it is first read. curveSets collects what the
 * rows stand for, buildRows makes them, and data goes through filledTopRow to fillRow for values
 * and flags. After a plate change updateCachedData compares the fresh sets with m_builtCurves:
 * equal rows are kept and those already read whose inputs differ are announced, while different
 * rows bring a reset. m_resetting silences flag signals during a reset or fill, and m_heldRows
 * gathers row numbers while changes are held.
 */
#include "AbstractExperimentResultsTreeModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "ResourceIcons.h"

#include <algorithm>
#include <cmath>
#include <utility>

const QString AbstractExperimentResultsTreeModel::missingValue = QStringLiteral("-");
const QString AbstractExperimentResultsTreeModel::notDetectedIconPath
    = QStringLiteral(":/resources/nd-flag.png");
const QString AbstractExperimentResultsTreeModel::aboveCurveIconPath
    = QStringLiteral(":/resources/ext-flag-over.png");
const QString AbstractExperimentResultsTreeModel::belowCurveIconPath
    = QStringLiteral(":/resources/ext-flag-under.png");
const QString AbstractExperimentResultsTreeModel::warningIconPath
    = QStringLiteral(":/resources/warn-triangle.png");
const QString AbstractExperimentResultsTreeModel::autoFlagIconPath
    = QStringLiteral(":/resources/icons8-flag-2-48.png");
const QString AbstractExperimentResultsTreeModel::defectIconPath
    = QStringLiteral(":/resources/defect-flag.png");

AbstractExperimentResultsTreeModel::CustomTreeItem::~CustomTreeItem() = default;
AbstractExperimentResultsTreeModel::TopTreeItem::~TopTreeItem() = default;

// Decides whether the existing rows can stay. Order counts: the same two curves swapped give false
// and so a reset. A fit map going from {1: 0} to {1: 2} has the same keys and gives true, and
// updateCachedData then hands the new option to the kept rows.
bool AbstractExperimentResultsTreeModel::sameRows(const QList<CurveSets>& a, const QList<CurveSets>& b)
{
    if (a.size() != b.size())
        return false;
    for (int c = 0; c < a.size(); ++c) {
        const ExperimentCurve& x = a.at(c).curve;
        const ExperimentCurve& y = b.at(c).curve;
        // The fit options are values of the rows; the analytes they are given for make rows.
        if (x.standardName() != y.standardName() || x.color() != y.color()
            || x.fitMap().keys() != y.fitMap().keys())
            return false;
        const auto& plates = a.at(c).plates;
        const auto& otherPlates = b.at(c).plates;
        if (plates.size() != otherPlates.size())
            return false;
        for (int p = 0; p < plates.size(); ++p) {
            if (plates.at(p).plateId != otherPlates.at(p).plateId
                || plates.at(p).sets.size() != otherPlates.at(p).sets.size())
                return false;
            for (int set = 0; set < plates.at(p).sets.size(); ++set) {
                const auto& wells = plates.at(p).sets.at(set);
                const auto& otherWells = otherPlates.at(p).sets.at(set);
                if (wells.size() != otherWells.size())
                    return false;
                for (int w = 0; w < wells.size(); ++w) {
                    if (wells.at(w).location != otherWells.at(w).location
                        || !(wells.at(w).group == otherWells.at(w).group))
                        return false;
                }
            }
        }
    }
    return true;
}

AbstractExperimentResultsTreeModel::AbstractExperimentResultsTreeModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : QAbstractExperimentItemModel(experimentId, std::move(test), parent)
    , m_root(std::make_unique<CTreeItem>())
    , m_notDetectedIcon(ResourceIcons::icon(notDetectedIconPath))
    , m_aboveCurveIcon(ResourceIcons::icon(aboveCurveIconPath))
    , m_belowCurveIcon(ResourceIcons::icon(belowCurveIconPath))
    , m_warningIcon(ResourceIcons::icon(warningIconPath))
{
    m_groupRowFont.setPixelSize(13);
    m_wellRowFont.setPixelSize(11);
    // A virtual call in a constructor reaches this class's version, so connections that a subclass
    // adds in its own override are not made here.
    listenToTest();
}

AbstractExperimentResultsTreeModel::~AbstractExperimentResultsTreeModel() = default;

CTreeItem* AbstractExperimentResultsTreeModel::rootItem() const
{
    return m_root.get();
}

QModelIndex AbstractExperimentResultsTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    CTreeItem* parentItem = static_cast<CTreeItem*>(index.internalPointer())->parentItem();
    if (!parentItem || parentItem == m_root.get())
        return QModelIndex();
    // The cast relies on appendRow, which makes a TopTreeItem for a child of the root, and on the
    // tree having no third level.
    return createIndex(static_cast<TopTreeItem*>(parentItem)->rowNumber, 0, parentItem);
}

// The root's display data sets the number of columns, so it is the same under every parent.
int AbstractExperimentResultsTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return m_root->columnCount(Qt::DisplayRole);
}

// The old root is destroyed here while model indexes hold raw item pointers, so replace it only
// between beginResetModel and endResetModel, as rebuild does.
void AbstractExperimentResultsTreeModel::setRoot(std::unique_ptr<CTreeItem> root)
{
    m_root = std::move(root);
}

void AbstractExperimentResultsTreeModel::createRootItem()
{
    setRoot(std::make_unique<CTreeItem>());
}

void AbstractExperimentResultsTreeModel::setUnits(QString units)
{
    m_units = units;
}

// While changes are held, announceRows only gathers row numbers; letting go emits them together.
// Sorting puts neighbours side by side, as announceRows needs to join them: held rows 4, 2 and 3
// go out as the one range 2 to 4.
void AbstractExperimentResultsTreeModel::setChangesHeld(bool held)
{
    if (held == m_changesHeld)
        return;
    m_changesHeld = held;
    if (held)
        return;
    QList<int> rows(m_heldRows.cbegin(), m_heldRows.cend());
    m_heldRows.clear();
    std::sort(rows.begin(), rows.end());
    announceRows(rows);
}

void AbstractExperimentResultsTreeModel::listenToTest()
{
    QAbstractExperimentItemModel::listenToTest();
    CPlates* plates = test()->plates();
    connect(plates, &CPlates::groupMembersChanged, this, &AbstractExperimentResultsTreeModel::onPlateChanged);
    connect(
        plates, &CTestDataManager::dataChanged, this, &AbstractExperimentResultsTreeModel::onPlateChanged);
    connect(
        plates, &CTestDataManager::nameChanged, this, &AbstractExperimentResultsTreeModel::onPlateChanged);
    const QSharedPointer<CUserConfigurationFile> configuration = test()->userConfiguration();
    // unlistenToTest leaves the connections to the configuration and the analytes in place, so
    // UniqueConnection keeps a second listenToTest from doubling them. The connections to the
    // plates are dropped there and need no such guard.
    if (configuration) {
        connect(configuration.data(), &CUserConfigurationFile::autoFlagRulesChanged, this,
            &AbstractExperimentResultsTreeModel::updateAutoFlags, Qt::UniqueConnection);
        connect(configuration.data(), &CUserConfigurationFile::showResultsBelowLodChanged, this,
            &AbstractExperimentResultsTreeModel::showResultsBelowLodChanged, Qt::UniqueConnection);
    }
    connect(test()->analytes(), &CTestDataManager::nameChanged, this,
        &AbstractExperimentResultsTreeModel::onAnalyteRenamed, Qt::UniqueConnection);
}

// Cuts every connection from the plates to this model, also those made by a base or derived class.
void AbstractExperimentResultsTreeModel::unlistenToTest()
{
    QAbstractExperimentItemModel::unlistenToTest();
    disconnect(test()->plates(), nullptr, this, nullptr);
}

void AbstractExperimentResultsTreeModel::onAnalyteRenamed(int /*analyteId*/)
{
    // The rows are made anew, but the root, and with it the columns, stays.
    rebuild(false);
}

// m_platesUsed answers for the groups the plate held at the last update, the loop for those it
// holds now. The set is asked first because it also knows a plate that has since been removed,
// whose id indexOfId no longer finds.
bool AbstractExperimentResultsTreeModel::touchesExperiment(int plateId) const
{
    if (m_platesUsed.contains(plateId))
        return true;
    const CPlates* plates = test()->plates();
    if (plates->indexOfId(plateId) < 0)
        return false;
    const CExperimentData* experiment = experimentData();
    if (!experiment)
        return false;
    const CPlateData* plate = plates->byId(plateId);
    const QList<ExperimentCurve> curves = experiment->curves();
    for (const ExperimentCurve& curve : curves) {
        if (plate->hasGroup(curve.standardName()))
            return true;
        const QStringList groups = curve.sampleGroups();
        for (const QString& group : groups) {
            if (plate->hasGroup(group))
                return true;
        }
    }
    return false;
}

void AbstractExperimentResultsTreeModel::onPlateChanged(int plateId)
{
    // A plate that holds none of the experiment's groups, before or after the change, cannot change
    // a row or a curve of the tree.
    if (touchesExperiment(plateId))
        updateCachedData();
}

void AbstractExperimentResultsTreeModel::updateCachedData()
{
    if (!m_built) {
        rebuild(false);
        return;
    }
    // Both cacheStandardCurves and curveSets add to m_platesUsed, so it is emptied before either
    // runs. The curve cache must be fresh before inputsChanged is asked below, since that compares
    // curve ids taken from it.
    m_platesUsed.clear();
    cacheStandardCurves();
    const QList<CurveSets> curves = curveSets();
    if (!sameRows(curves, m_builtCurves)) {
        resetRows(curves);
        return;
    }
    m_builtCurves = curves;
    QHash<QString, CCurveFitMap> fits;
    for (const CurveSets& curve : curves)
        fits.insert(curve.curve.standardName(), curve.curve.fitMap());
    // Kept rows still hold the fits of the last update, and inputsChanged looks up curve ids by
    // them, so they are renewed before it is called. A row with a negative analyteId covers
    // several analytes and takes only the map.
    const auto setFits = [&fits](CTreeItem* item) {
        auto* row = static_cast<CustomTreeItem*>(item);
        row->fitMap = fits.value(row->standardName);
        if (row->analyteId >= 0)
            row->fitOption = row->fitMap.value(row->analyteId);
    };
    QList<int> changed;
    for (int row = 0; row < m_root->childCount(); ++row) {
        auto* top = static_cast<TopTreeItem*>(m_root->child(row));
        setFits(top);
        for (int child = 0; child < top->childCount(); ++child)
            setFits(top->child(child));
        // A row never read is filled from the new values when it is.
        if (top->seen && inputsChanged(top)) {
            // Clearing seen as well keeps the row quiet: a second change before anyone reads it
            // again announces nothing more. The next read stores new inputs and sets seen again.
            top->filled = false;
            top->seen = false;
            changed.append(row);
        }
    }
    announceRows(changed);
}

// Makes the rows from scratch whatever the old ones were. The root is replaced only for a new
// header, and the caches are renewed before buildRows so that it can rely on them.
void AbstractExperimentResultsTreeModel::rebuild(bool newHeader)
{
    // Views must get no dataChanged between beginResetModel and endResetModel; applyAutoFlag emits
    // none while this is set.
    m_resetting = true;
    beginResetModel();
    if (newHeader)
        createRootItem();
    m_platesUsed.clear();
    cacheStandardCurves();
    const QList<CurveSets> curves = curveSets();
    m_root->removeAllChildren();
    buildRows(curves);
    m_builtCurves = curves;
    m_built = true;
    // Held numbers refer to the old rows, and the reset makes views read the tree again anyway.
    m_heldRows.clear();
    endResetModel();
    m_resetting = false;
}

// Unlike rebuild this leaves the curve cache and m_platesUsed alone: updateCachedData has just
// renewed both and passes in the sets that it compared.
void AbstractExperimentResultsTreeModel::resetRows(const QList<CurveSets>& curves)
{
    m_resetting = true;
    beginResetModel();
    m_root->removeAllChildren();
    buildRows(curves);
    m_builtCurves = curves;
    m_heldRows.clear();
    endResetModel();
    m_resetting = false;
}

// Expects the row numbers in ascending order; unsorted ones would still be announced, but in more
// and smaller ranges.
void AbstractExperimentResultsTreeModel::announceRows(const QList<int>& topRows)
{
    if (m_changesHeld) {
        for (int row : topRows)
            m_heldRows.insert(row);
        return;
    }
    // Without columns there is no valid index to announce.
    const int lastColumn = columnCount() - 1;
    if (lastColumn < 0)
        return;
    // Joins neighbouring rows into one signal. For rows 0, 1, 2, 5 the first pass runs j from 0 to
    // 2 and announces rows 0 to 2; the next starts at i = 3 and announces row 5 alone.
    for (int i = 0; i < topRows.size();) {
        int j = i;
        while (j + 1 < topRows.size() && topRows.at(j + 1) == topRows.at(j) + 1)
            ++j;
        emit dataChanged(index(topRows.at(i), 0), index(topRows.at(j), lastColumn));
        i = j + 1;
    }
    // The children changed as well; proxies keep their own copies of those rows.
    for (int row : topRows) {
        const int children = m_root->child(row)->childCount();
        if (children == 0)
            continue;
        const QModelIndex parent = index(row, 0);
        emit dataChanged(index(0, 0, parent), index(children - 1, lastColumn, parent));
    }
}

// The snapshot that inputsChanged later compares with. The wells are in child order, so
// wells.at(i) belongs to child i, which fillRow relies on; a row without children gives its own
// single well. When the plate is gone the snapshot stays empty.
AbstractExperimentResultsTreeModel::RowInputs AbstractExperimentResultsTreeModel::inputsOf(
    const TopTreeItem* top) const
{
    RowInputs inputs;
    const CPlates* plates = test()->plates();
    if (plates->indexOfId(top->plateId) < 0)
        return inputs;
    const CPlateData* plate = plates->byId(top->plateId);
    inputs.plateName = plate->name();
    if (top->childCount() == 0) {
        inputs.wells.append(plate->well(top->wellLocation));
    } else {
        inputs.wells.reserve(top->childCount());
        for (int child = 0; child < top->childCount(); ++child)
            inputs.wells.append(
                plate->well(static_cast<const CustomTreeItem*>(top->child(child))->wellLocation));
    }
    inputs.curveIds = curveIdsOf(top);
    inputs.fitOption = shownFitOf(top);
    return inputs;
}

// Rows with the same standard, fit and analyte share one list, worked out on first request and
// kept in m_rowCurveIds until cacheStandardCurves empties it.
QStringList AbstractExperimentResultsTreeModel::curveIdsOf(const CustomTreeItem* row) const
{
    // A multi-analyte row reads the fits of every analyte: its key has no fit of its own.
    const StandardCurveKey key(row->standardName, row->analyteId >= 0 ? row->fitOption : -1, row->analyteId);
    const auto ids = m_rowCurveIds.constFind(key);
    if (ids != m_rowCurveIds.cend())
        return *ids;
    QStringList result;
    if (row->analyteId >= 0) {
        result.append(curveId(row->standardName, row->fitOption, row->analyteId));
    } else {
        // An analyte without a fit is looked up with option 0, and its id is empty when the cache
        // holds no such curve. The list so keeps one entry for each analyte id, and a fit added
        // later shows as a difference.
        const QList<int> analyteIds = test()->analytes()->ids();
        result.reserve(analyteIds.size());
        for (int analyte : analyteIds)
            result.append(curveId(row->standardName, row->fitMap.value(analyte, 0), analyte));
    }
    m_rowCurveIds.insert(key, result);
    return result;
}

// Stops at the first difference, so wells are compared only when plate name, fit and curve ids all
// match. The order of the wells must be the one that inputsOf stored.
bool AbstractExperimentResultsTreeModel::inputsChanged(const TopTreeItem* top) const
{
    const RowInputs& old = top->inputs;
    const CPlates* plates = test()->plates();
    // A plate that has gone counts as a change once; a snapshot taken without the plate is empty
    // and equals RowInputs().
    if (plates->indexOfId(top->plateId) < 0)
        return !(old == RowInputs());
    const CPlateData* plate = plates->byId(top->plateId);
    if (plate->name() != old.plateName || shownFitOf(top) != old.fitOption || curveIdsOf(top) != old.curveIds)
        return true;
    if (top->childCount() == 0)
        return old.wells.size() != 1 || !(plate->well(top->wellLocation) == old.wells.first());
    if (old.wells.size() != top->childCount())
        return true;
    for (int child = 0; child < top->childCount(); ++child) {
        if (!(plate->well(static_cast<const CustomTreeItem*>(top->child(child))->wellLocation)
                == old.wells.at(child)))
            return true;
    }
    return false;
}

// Needs a valid index, of a top row or of one of its children. A child leads to its parent because
// a group and its wells are filled together.
AbstractExperimentResultsTreeModel::TopTreeItem* AbstractExperimentResultsTreeModel::filledTopRow(
    const QModelIndex& index) const
{
    auto* item = static_cast<CTreeItem*>(index.internalPointer());
    CTreeItem* top = item->parentItem() == m_root.get() ? item : item->parentItem();
    auto* row = static_cast<TopTreeItem*>(top);
    // Reading a row is what fills it: the model's own state, not what it shows, changes.
    if (!row->filled)
        const_cast<AbstractExperimentResultsTreeModel*>(this)->fillRow(row);
    return row;
}

void AbstractExperimentResultsTreeModel::fillRow(TopTreeItem* top)
{
    // Set before any work, so that a data call made during the fill does not start another one. A
    // row whose plate is gone also counts as filled and simply gets no values.
    top->filled = true;
    top->seen = true;
    top->inputs = inputsOf(top);
    CPlates* plates = test()->plates();
    if (plates->indexOfId(top->plateId) < 0)
        return;
    const CPlateData* plate = plates->byId(top->plateId);
    // Filling happens inside a view's call to data, where applyAutoFlag must not emit dataChanged.
    // The old value is put back at the end, so that a fill within a reset does not end the reset's
    // silence early.
    const bool wasResetting = std::exchange(m_resetting, true);
    if (top->childCount() > 0) {
        QList<CWellLocation> locations;
        locations.reserve(top->childCount());
        for (int child = 0; child < top->childCount(); ++child) {
            auto* childItem = static_cast<CustomTreeItem*>(top->child(child));
            locations.append(childItem->wellLocation);
            populateWellRow(plate, top->inputs.wells.at(child), childItem);
        }
        // The summary comes after its wells, and locations and wells match by index.
        populateGroupRow(plate, locations, top->inputs.wells, top);
    } else {
        // first() is valid here: the plate exists, and inputsOf stores exactly one well for a row
        // without children.
        populateWellRow(plate, top->inputs.wells.first(), top);
    }
    // Flags judge the displayed values, so they can only follow the populate calls.
    flagRows({ top });
    m_resetting = wasResetting;
}

// Answers from what appendRow already stored in the item, so that data need not fill the row.
// False means that the value has to come from a filled row.
bool AbstractExperimentResultsTreeModel::keyData(
    const CustomTreeItem* row, int column, int role, QVariant* value) const
{
    if (column != 0 || role != GroupDataRole)
        return false;
    *value = QVariant::fromValue(row->group);
    return true;
}

// True means that value is the final answer, even when it is invalid: asking for
// Qt::CheckStateRole gives true and an empty QVariant. False leaves the answer to the caller, as
// for a role outside the list or a WellId whose plate is gone.
bool AbstractExperimentResultsTreeModel::sortKeyData(
    const CustomTreeItem* row, SortKey key, int role, bool namedLocation, QVariant* value) const
{
    static const QList<int> sortRoles { Qt::DisplayRole, ColumnNameRole, AnalyteIdRole, Qt::CheckStateRole,
        FlagStateRole };
    if (!sortRoles.contains(role))
        return false;
    const bool summary = row->childCount() > 0;
    *value = QVariant();
    if (key == SortKey::Location && role == ColumnNameRole && !summary && namedLocation)
        *value = QStringLiteral("Location");
    if (role != Qt::DisplayRole)
        return true;
    switch (key) {
    case SortKey::Group:
        *value = row->group.name();
        break;
    case SortKey::Location:
        // A summary row names the wells of its children, joined by spaces, since its own
        // wellLocation is just one of them.
        if (summary) {
            QList<CWellLocation> locations;
            for (int child = 0; child < row->childCount(); ++child)
                locations.append(static_cast<const CustomTreeItem*>(row->child(child))->wellLocation);
            *value = wellNames(locations);
        } else {
            *value = row->wellLocation.toString(CWellLocation::WholePlate);
        }
        break;
    case SortKey::WellId: {
        const CPlates* plates = test()->plates();
        if (plates->indexOfId(row->plateId) < 0)
            return false;
        *value = plates->byId(row->plateId)->well(row->wellLocation).replicateGroup();
        break;
    }
    case SortKey::Standard:
        *value = row->standardName;
        break;
    case SortKey::Fit:
        *value = CCurveFit::curveFitEnumToString(CCurveFit::FitOption(row->fitOption));
        break;
    }
    return true;
}

// Rows not filled are left out, since fillRow flags them by the rules in force when they are read.
// For the filled ones applyAutoFlag announces the cells that change.
void AbstractExperimentResultsTreeModel::updateAutoFlags()
{
    QList<CTreeItem*> rows;
    for (int row = 0; row < m_root->childCount(); ++row) {
        auto* top = static_cast<TopTreeItem*>(m_root->child(row));
        if (top->filled)
            rows.append(top);
    }
    flagRows(rows);
}

void AbstractExperimentResultsTreeModel::cacheStandardCurves()
{
    m_curveCache.clear();
    // These lists are made from ids in m_curveCache and must go with it; otherwise curveIdsOf
    // would return old ids and inputsChanged would miss a changed curve.
    m_rowCurveIds.clear();
    const CExperimentData* experiment = experimentData();
    if (!experiment)
        return;
    CPlates* plates = test()->plates();
    const QList<ExperimentCurve> curves = experiment->curves();
    for (const ExperimentCurve& curve : curves) {
        const int plateId = plates->plateIdOfGroup(curve.standardName());
        // The standard's plate may give the tree no row, yet its wells shape the curve, so it
        // counts as used and its changes pass touchesExperiment.
        if (plateId >= 0)
            notePlateUsed(plateId);
        const CCurveFitMap fits = curve.fitMap();
        for (auto it = fits.cbegin(); it != fits.cend(); ++it) {
            // The map runs from analyte id to fit option, while the key takes the fit first: an
            // entry {3: 1} becomes (name, 1, 3).
            const StandardCurveKey key(curve.standardName(), it.value(), it.key());
            m_curveCache.insert(key,
                plates->standardCurve(curve.standardName(), CCurveFit::FitOption(it.value()), it.key())
                    .curveId());
        }
    }
}

// Gives an empty string for a combination that cacheStandardCurves did not store.
QString AbstractExperimentResultsTreeModel::curveId(
    const QString& standardName, int fitOption, int analyteId) const
{
    return m_curveCache.value(StandardCurveKey(standardName, fitOption, analyteId));
}

void AbstractExperimentResultsTreeModel::showResultsBelowLodChanged()
{
    // Every row is filled again, flags included, when it is next read.
    QList<int> rows;
    for (int row = 0; row < m_root->childCount(); ++row) {
        // This setting is not part of RowInputs, so inputsChanged could not notice it and filled
        // is cleared directly. seen and the stored inputs stay, so later plate changes are still
        // compared for rows already read.
        static_cast<TopTreeItem*>(m_root->child(row))->filled = false;
        rows.append(row);
    }
    announceRows(rows);
}

AbstractExperimentResultsTreeModel::FlagDecoration AbstractExperimentResultsTreeModel::resultFlagDecoration(
    const QList<FittedConcFlag>& fittedFlags, const QList<BackCalcFlag>& backCalcFlags, bool showBloq) const
{
    FlagDecoration decoration;
    const auto set = [&decoration](const QIcon& icon, const QString& toolTip, const QString& flag) {
        decoration.icon = icon;
        decoration.toolTip = toolTip;
        decoration.flag = flag;
    };
    // The order of the tests is the priority, and the first match wins. BackCalcBelowCurve
    // together with FitConcBelowLOD gives EXT, not ND; FitConcBelowLOD together with
    // FitConcBelowLLOQ gives ND. FitConcBelowLLOQ alone with showBloq false leaves the decoration
    // empty.
    if (backCalcFlags.contains(BackCalcAboveCurve) || backCalcFlags.contains(BackCalcNearTopExtrapolated))
        set(m_aboveCurveIcon, tr("Response is above the curve - using extrapolated values"),
            QStringLiteral("EXT"));
    else if (backCalcFlags.contains(BackCalcBelowCurve))
        set(m_belowCurveIcon, tr("Response is below the curve - using extrapolated values"),
            QStringLiteral("EXT"));
    else if (fittedFlags.contains(FitConcBelowLOD))
        set(m_notDetectedIcon, tr("Result is below limit of detection (LoD)"), QStringLiteral("ND"));
    else if (fittedFlags.contains(FitConcBelowLLOQ) && showBloq)
        set(m_warningIcon, tr("Result is below the lower limit of quantification (LLoQ)"),
            QStringLiteral("BLOQ"));
    return decoration;
}

// Brings the tooltip and icon of one cell in line with the rule, which includes clearing what an
// earlier rule left. It writes to the item directly, so it has to announce the change itself.
void AbstractExperimentResultsTreeModel::applyAutoFlag(
    CTreeItem* row, int column, const QString& parameter, bool hasRule, const QVariant& icon)
{
    // Rows made by this rebuild carry no flags yet: without a rule there is nothing to clear.
    if (!hasRule && m_resetting)
        return;
    QVariant decoration;
    QVariant toolTip;
    if (hasRule) {
        // Text such as missingValue is no number: the cell gets no flag and loses the one it had.
        bool isNumber = false;
        const double value = row->data(column, Qt::DisplayRole).toDouble(&isNumber);
        if (isNumber) {
            const AutoFlagResult result = test()->autoFlag(value, parameter);
            if (result.flagged) {
                decoration = icon;
                toolTip = result.text;
            }
        }
    }
    QList<int> roles;
    const bool hadToolTip = row->data(column, Qt::ToolTipRole).isValid();
    if ((hadToolTip || toolTip.isValid()) && row->setData(column, toolTip, Qt::ToolTipRole))
        roles << Qt::ToolTipRole;
    // Icons never compare equal, so whether the decoration changed is judged by its presence.
    const bool hadDecoration = row->data(column, Qt::DecorationRole).isValid();
    // A new icon is stored even over an old one, because the two cannot be compared, but the role
    // is announced only when an icon appears or goes.
    if (hadDecoration != decoration.isValid() || decoration.isValid()) {
        row->setData(column, decoration, Qt::DecorationRole);
        if (hadDecoration != decoration.isValid())
            roles << Qt::DecorationRole;
    }
    if (!roles.isEmpty() && !m_resetting) {
        const QModelIndex cell = indexOfItem(row, column);
        emit dataChanged(cell, cell, roles);
    }
}

// Works for top rows and children alike; null and the root have no cell and give an invalid index.
QModelIndex AbstractExperimentResultsTreeModel::indexOfItem(CTreeItem* item, int column) const
{
    if (!item || item == m_root.get())
        return QModelIndex();
    return createIndex(item->row(), column, item);
}

// Splits the wells that were run into replicate sets, with no well in two sets. With wells 1, 2, 3
// where 1 and 3 are replicates, well 1 gives the set {1, 3}, well 2 gives {2}, and well 3 is
// skipped as handled.
AbstractExperimentResultsTreeModel::PlateSets AbstractExperimentResultsTreeModel::replicateSetsOf(
    const CPlateData& plate, int plateId, const QStringList& pairedGroups)
{
    PlateSets result;
    result.plateId = plateId;
    QSet<CWellLocation> handled;
    const QList<CWellLocation> locations = plate.wellLocations();
    for (const CWellLocation& location : locations) {
        if (handled.contains(location))
            continue;
        const CWellData well = plate.well(location);
        // Only the first well of a set is tested against the groups. A well that was not run is
        // passed over without being marked, and its replicates that were run still form a set, led
        // by the first of them in plate order.
        if (well.runStatus() == 0 || !pairedGroups.contains(well.group().name()))
            continue;
        QList<SetWell> set { { location, well.group() } };
        handled.insert(location);
        const QList<CWellLocation> replicates = plate.replicateWells(location);
        for (const CWellLocation& replicate : replicates) {
            if (replicate == location || handled.contains(replicate))
                continue;
            const CWellData member = plate.well(replicate);
            if (member.runStatus() == 0)
                continue;
            set.append({ replicate, member.group() });
            handled.insert(replicate);
        }
        result.sets.append(set);
    }
    // Noted so that a later change is recognised even if it takes the last of these wells out of
    // the groups.
    if (!result.sets.isEmpty())
        notePlateUsed(plateId);
    return result;
}

// A curve without any wells still gets an entry, so sameRows sees it come and go; plates without
// sets are left out. Filling m_platesUsed is a side effect that callers count on, so they clear it
// first.
QList<AbstractExperimentResultsTreeModel::CurveSets> AbstractExperimentResultsTreeModel::curveSets()
{
    QList<CurveSets> result;
    const CExperimentData* experiment = experimentData();
    if (!experiment)
        return result;
    const CPlates* plates = test()->plates();
    const QList<ExperimentCurve> curves = experiment->curves();
    for (const ExperimentCurve& curve : curves) {
        CurveSets sets { curve, {} };
        for (int p = 0; p < plates->count(); ++p) {
            PlateSets plateSets = replicateSetsOf(*plates->at(p), plates->idAt(p), curve.sampleGroups());
            if (!plateSets.sets.isEmpty())
                sets.plates.append(std::move(plateSets));
        }
        result.append(std::move(sets));
    }
    return result;
}

// A child of the root must be a TopTreeItem, because other methods cast to it without checking.
// The analyte and fit of the row are not set here.
AbstractExperimentResultsTreeModel::CustomTreeItem* AbstractExperimentResultsTreeModel::appendRow(
    CTreeItem* parent, const ExperimentCurve& curve, int plateId, const SetWell& well)
{
    CustomTreeItem* row = nullptr;
    if (parent == m_root.get()) {
        auto* top = new TopTreeItem(parent, well.group);
        // Taken before appendChild, so the first row gets 0. Inserting or removing a single row
        // under the root would leave the numbers after it wrong, and parent relies on them.
        top->rowNumber = parent->childCount();
        row = top;
    } else {
        row = new CustomTreeItem(parent, well.group);
    }
    row->plateId = plateId;
    row->wellLocation = well.location;
    row->standardName = curve.standardName();
    row->colour = curve.color();
    parent->appendChild(row);
    return row;
}

// One well that is not an outlier for the analyte is enough; an empty list gives false.
bool AbstractExperimentResultsTreeModel::hasIncludedWell(const QList<CWellData>& wells, int analyteId)
{
    return std::any_of(wells.cbegin(), wells.cend(),
        [analyteId](const CWellData& well) { return !well.isOutlier(analyteId); });
}

QString AbstractExperimentResultsTreeModel::wellNames(const QList<CWellLocation>& locations)
{
    QStringList names;
    names.reserve(locations.size());
    for (const CWellLocation& location : locations)
        names.append(location.toString(CWellLocation::WholePlate));
    return names.join(QLatin1Char(' '));
}

// Equal colours share one cached image. The key includes alpha, so two colours that differ only in
// opacity get separate images, and returning by value is cheap because QImage shares its pixels.
QImage AbstractExperimentResultsTreeModel::colourImage(const QColor& colour)
{
    auto it = m_colourImages.find(colour.rgba());
    if (it == m_colourImages.end()) {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(colour);
        it = m_colourImages.insert(colour.rgba(), image);
    }
    return *it;
}

// Only stores the choice; data makes the font from it on request. The columns in keptUpright
// escape the strike-out even when struckOut is true.
void AbstractExperimentResultsTreeModel::setRowFonts(
    CTreeItem* row, bool groupRow, bool struckOut, const QList<int>& keptUpright)
{
    auto* item = static_cast<CustomTreeItem*>(row);
    item->isGroupRow = groupRow;
    item->struckOut = struckOut;
    item->uprightColumns = keptUpright;
}

QVariant AbstractExperimentResultsTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const auto* item = static_cast<const CustomTreeItem*>(index.internalPointer());
    CTreeItem* top
        = item->parentItem() == m_root.get() ? const_cast<CustomTreeItem*>(item) : item->parentItem();
    auto* topRow = static_cast<TopTreeItem*>(top);
    if (!topRow->filled) {
        // The proxies filter and sort rows they may never show: that alone fills none.
        QVariant key;
        if (keyData(item, index.column(), role, &key)) {
            // A proxy may have placed the row by this key, so its inputs are recorded even though
            // it stays unfilled. Otherwise updateCachedData would pass over the row and the proxy
            // would keep an outdated order or filter.
            if (!topRow->seen) {
                topRow->seen = true;
                topRow->inputs = inputsOf(topRow);
            }
            return key;
        }
        filledTopRow(index);
    }
    if (role != Qt::FontRole)
        return QAbstractExperimentItemModel::data(index, role);
    QFont font = item->isGroupRow ? m_groupRowFont : m_wellRowFont;
    // Italic is for wells under a group; a well that is a top row itself is not slanted.
    font.setItalic(!item->isGroupRow && item->parentItem() != m_root.get());
    font.setStrikeOut(item->struckOut && !item->uprightColumns.contains(index.column()));
    return font;
}

bool AbstractExperimentResultsTreeModel::isUnchanged(
    const QModelIndex& index, const QVariant& value, int role) const
{
    const QVariant current = data(index, role);
    // The state may come as a Qt::CheckState or as an int, and variants of different types need
    // not compare equal, so the numbers are compared. A cell without a check state counts as
    // changed.
    if (role == Qt::CheckStateRole)
        return current.isValid() && current.toInt() == value.toInt();
    return current == value;
}

bool AbstractExperimentResultsTreeModel::setRowExcluded(
    const QModelIndex& index, const QVariant& checkState, int analyteId)
{
    bool isNumber = false;
    const int state = checkState.toInt(&isNumber);
    const auto* row = static_cast<const CustomTreeItem*>(index.internalPointer());
    CPlates* plates = test()->plates();
    if (!isNumber || plates->indexOfId(row->plateId) < 0)
        return false;
    // Only a full check excludes: Qt::Checked is 2, so the states 0 and 1 both include the wells
    // again.
    const bool exclude = state == Qt::Checked;
    QMap<CWellLocation, bool> selection { { row->wellLocation, exclude } };
    // A top row stands for its whole replicate set, a child for its own well. If the replicates
    // include the row's own location, insert just writes the same value again.
    if (!index.parent().isValid()) {
        const QList<CWellLocation> replicates = plates->byId(row->plateId)->replicateWells(row->wellLocation);
        for (const CWellLocation& replicate : replicates)
            selection.insert(replicate, exclude);
    }
    // Nothing in the tree is changed here; the result tells whether the test accepted the command.
    return test()->executeCommand(Commands::selectOutliers(row->plateId, selection, plates, analyteId));
}
