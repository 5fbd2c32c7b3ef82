#include "AbstractExperimentResultsTreeModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"

#include <algorithm>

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

AbstractExperimentResultsTreeModel::AbstractExperimentResultsTreeModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : QAbstractExperimentItemModel(experimentId, std::move(test), parent)
    , m_root(std::make_unique<CTreeItem>())
    , m_notDetectedIcon(notDetectedIconPath)
    , m_aboveCurveIcon(aboveCurveIconPath)
    , m_belowCurveIcon(belowCurveIconPath)
    , m_warningIcon(warningIconPath)
{
    m_groupRowFont.setPixelSize(13);
    m_wellRowFont.setPixelSize(11);
    listenToTest();
}

AbstractExperimentResultsTreeModel::~AbstractExperimentResultsTreeModel() = default;

CTreeItem* AbstractExperimentResultsTreeModel::rootItem() const
{
    return m_root.get();
}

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
    if (configuration) {
        connect(configuration.data(), &CUserConfigurationFile::autoFlagRulesChanged, this,
            &AbstractExperimentResultsTreeModel::updateAutoFlags, Qt::UniqueConnection);
        connect(configuration.data(), &CUserConfigurationFile::showResultsBelowLodChanged, this,
            &AbstractExperimentResultsTreeModel::showResultsBelowLodChanged, Qt::UniqueConnection);
    }
    connect(test()->analytes(), &CTestDataManager::nameChanged, this,
        &AbstractExperimentResultsTreeModel::onAnalyteRenamed, Qt::UniqueConnection);
}

void AbstractExperimentResultsTreeModel::unlistenToTest()
{
    QAbstractExperimentItemModel::unlistenToTest();
    disconnect(test()->plates(), nullptr, this, nullptr);
}

void AbstractExperimentResultsTreeModel::onAnalyteRenamed(int /*analyteId*/)
{
    rebuild(false);
}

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
    rebuild(false);
}

void AbstractExperimentResultsTreeModel::rebuild(bool newHeader)
{
    m_resetting = true;
    beginResetModel();
    if (newHeader)
        createRootItem();
    m_platesUsed.clear();
    cacheStandardCurves();
    buildRows();
    populateTreeWithData();
    // Inside the reset the views read everything afresh: the flags need no signals of their own.
    updateAutoFlags();
    endResetModel();
    m_resetting = false;
}

void AbstractExperimentResultsTreeModel::cacheStandardCurves()
{
    m_curveCache.clear();
    const CExperimentData* experiment = experimentData();
    if (!experiment)
        return;
    CPlates* plates = test()->plates();
    const QList<ExperimentCurve> curves = experiment->curves();
    for (const ExperimentCurve& curve : curves) {
        const int plateId = plates->plateIdOfGroup(curve.standardName());
        if (plateId >= 0)
            notePlateUsed(plateId);
        const CCurveFitMap fits = curve.fitMap();
        for (auto it = fits.cbegin(); it != fits.cend(); ++it) {
            const StandardCurveKey key(curve.standardName(), it.value(), it.key());
            m_curveCache.insert(key,
                plates->standardCurve(curve.standardName(), CCurveFit::FitOption(it.value()), it.key())
                    .curveId());
        }
    }
}

QString AbstractExperimentResultsTreeModel::curveId(
    const QString& standardName, int fitOption, int analyteId) const
{
    return m_curveCache.value(StandardCurveKey(standardName, fitOption, analyteId));
}

void AbstractExperimentResultsTreeModel::populateTreeWithData()
{
    CPlates* plates = test()->plates();
    for (int row = 0; row < m_root->childCount(); ++row) {
        auto* item = static_cast<CustomTreeItem*>(m_root->child(row));
        if (plates->indexOfId(item->plateId) < 0)
            continue;
        const CPlateData* plate = plates->byId(item->plateId);
        if (item->childCount() > 0) {
            QList<CWellLocation> locations;
            QList<CWellData> wells;
            locations.reserve(item->childCount());
            wells.reserve(item->childCount());
            for (int child = 0; child < item->childCount(); ++child) {
                auto* childItem = static_cast<CustomTreeItem*>(item->child(child));
                const CWellData well = plate->well(childItem->wellLocation);
                locations.append(childItem->wellLocation);
                wells.append(well);
                populateWellRow(plate, well, childItem);
            }
            populateGroupRow(plate, locations, wells, item);
        } else {
            populateWellRow(plate, plate->well(item->wellLocation), item);
        }
    }
}

void AbstractExperimentResultsTreeModel::showResultsBelowLodChanged()
{
    populateTreeWithData();
    const int rows = m_root->childCount();
    if (rows == 0)
        return;
    const int lastColumn = columnCount() - 1;
    emit dataChanged(index(0, 0), index(rows - 1, lastColumn));
    // The children changed as well; proxies keep their own copies of those rows.
    for (int row = 0; row < rows; ++row) {
        const int children = m_root->child(row)->childCount();
        if (children == 0)
            continue;
        const QModelIndex parent = index(row, 0);
        emit dataChanged(index(0, 0, parent), index(children - 1, lastColumn, parent));
    }
    // The values changed, so the flag rules are evaluated again.
    updateAutoFlags();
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

void AbstractExperimentResultsTreeModel::applyAutoFlag(
    CTreeItem* row, int column, const QString& parameter, bool hasRule, const QVariant& icon)
{
    // Rows made by this rebuild carry no flags yet: without a rule there is nothing to clear.
    if (!hasRule && m_resetting)
        return;
    QVariant decoration;
    QVariant toolTip;
    if (hasRule) {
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

QModelIndex AbstractExperimentResultsTreeModel::indexOfItem(CTreeItem* item, int column) const
{
    if (!item || item == m_root.get())
        return QModelIndex();
    return createIndex(item->row(), column, item);
}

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
    if (!result.sets.isEmpty())
        notePlateUsed(plateId);
    return result;
}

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

AbstractExperimentResultsTreeModel::CustomTreeItem* AbstractExperimentResultsTreeModel::appendRow(
    CTreeItem* parent, const ExperimentCurve& curve, int plateId, const SetWell& well)
{
    auto* row = new CustomTreeItem(parent, well.group);
    row->plateId = plateId;
    row->wellLocation = well.location;
    row->standardName = curve.standardName();
    row->colour = curve.color();
    parent->appendChild(row);
    return row;
}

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
    if (role != Qt::FontRole || !index.isValid())
        return QAbstractExperimentItemModel::data(index, role);
    const auto* item = static_cast<const CustomTreeItem*>(index.internalPointer());
    QFont font = item->isGroupRow ? m_groupRowFont : m_wellRowFont;
    font.setItalic(!item->isGroupRow && item->parentItem() != m_root.get());
    font.setStrikeOut(item->struckOut && !item->uprightColumns.contains(index.column()));
    return font;
}

bool AbstractExperimentResultsTreeModel::isUnchanged(
    const QModelIndex& index, const QVariant& value, int role) const
{
    const QVariant current = data(index, role);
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
    const bool exclude = state == Qt::Checked;
    QMap<CWellLocation, bool> selection { { row->wellLocation, exclude } };
    if (!index.parent().isValid()) {
        const QList<CWellLocation> replicates = plates->byId(row->plateId)->replicateWells(row->wellLocation);
        for (const CWellLocation& replicate : replicates)
            selection.insert(replicate, exclude);
    }
    return test()->executeCommand(Commands::selectOutliers(row->plateId, selection, plates, analyteId));
}
