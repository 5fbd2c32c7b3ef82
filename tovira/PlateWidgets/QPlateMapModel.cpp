/*
 * Shows a plate, or one quadrant of it, as a grid of wells read afresh from the plates manager on
 * each query. Nothing is cached, so a change of the plate needs only a model reset to reach the
 * views. Removal is spread over two signals: the reset opens before the plate goes and closes
 * after it has gone, with m_removing marking the time between. Grid cells and plate wells are
 * converted into each other through the location type given at construction.
 */
#include "QPlateMapModel.h"

#include "CPlateData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "DisplayFormatProxyModel.h"
#include "MultiAnalyteDilutionModel.h"

namespace {
// Views and testers read the display role as text: a well reads as its sample id there.
void registerWellText()
{
    // Converters are registered once for the whole program, while each model calls this, so later
    // calls must find the first one and do nothing.
    if (!QMetaType::hasRegisteredConverterFunction<CWellData, QString>())
        QMetaType::registerConverter<CWellData, QString>(
            [](const CWellData& well) { return well.sampleId(); });
}
} // namespace

// Works on a new test of its own and shows plate 1 if there is one; otherwise the grid is empty.
QPlateMapModel::QPlateMapModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_test(QSharedPointer<CTest>::create())
    , m_plateId(1)
    , m_locationType(CWellLocation::WholePlate)
{
    connectToPlates();
}

QPlateMapModel::QPlateMapModel(QSharedPointer<CTest> test, int plateId, QObject* parent, int locationType)
    : QAbstractTableModel(parent)
    , m_test(std::move(test))
    , m_plateId(plateId)
    , m_locationType(locationType)
{
    connectToPlates();
}

void QPlateMapModel::connectToPlates()
{
    registerWellText();
    CPlates* plates = m_test->plates();
    connect(plates, &CTestDataManager::dataChanged, this, &QPlateMapModel::plateChanged);
    connect(plates, &CPlates::plateSizeChanged, this, &QPlateMapModel::plateChanged);
    // The grid is empty while the plate is gone (a removal that may be undone).
    connect(plates, &CTestDataManager::aboutToRemoveData, this, &QPlateMapModel::plateAboutToBeRemoved);
    connect(plates, &CTestDataManager::dataRemoved, this, &QPlateMapModel::plateRemoved);
    connect(plates, &CTestDataManager::dataAdded, this, &QPlateMapModel::plateAdded);
}

const CPlateData* QPlateMapModel::plate() const
{
    // May be null while the plate is removed, so callers check it. The pointer isn't kept, as a
    // removal could leave it dangling.
    return m_test->plates()->byId(m_plateId);
}

int QPlateMapModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const CPlateData* data = plate();
    if (!data)
        return 0;
    // One quadrant of a 384-well plate has half its 16 rows and half its 24 columns, which gives
    // the same 8 by 12 grid as the other plates.
    return data->plateSize() == CPlateData::Plate384 && m_locationType == CWellLocation::WholePlate ? 16 : 8;
}

int QPlateMapModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const CPlateData* data = plate();
    if (!data)
        return 0;
    return data->plateSize() == CPlateData::Plate384 && m_locationType == CWellLocation::WholePlate ? 24 : 12;
}

CWellLocation QPlateMapModel::locationAt(int row, int column) const
{
    // Row and column count within the view, and the location type tells which part of the plate
    // they refer to.
    return CWellLocation(row, column, CWellLocation::LocationType(m_locationType));
}

QVariant QPlateMapModel::data(const QModelIndex& index, int role) const
{
    // An index of a proxy is refused, because its row and column may mean another well.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    const CPlateData* data = plate();
    if (!data)
        return QVariant();
    const CWellLocation location = locationAt(index.row(), index.column());
    const CWellData well = data->well(location);
    // Delegates get the whole well for display and editing; only the tooltip is made into text
    // here.
    if (role != Qt::ToolTipRole)
        return QVariant::fromValue(well);

    // Without a user configuration, concentrations show 3 decimals.
    const int decimals = m_test->userConfiguration() ? m_test->userConfiguration()->decimalPlaces() : 3;
    // The well is named by its place on the whole plate, even when the grid shows a quadrant.
    return QStringList(
        { QStringLiteral("Well: ") + location.toString(CWellLocation::WholePlate),
            QStringLiteral("Sample ID: ") + well.sampleId(), QStringLiteral("Group: ") + well.group().name(),
            QStringLiteral("Conc.: ") + QString::number(well.expectedConcentration(1), 'f', decimals) })
        .join(QLatin1Char('\n'));
}

QVariant QPlateMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row 0 is A and row 15 is P; a section outside 0 to 25 gives a dash.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString(section >= 0 && section < 26 ? QChar(u'A' + section) : QChar(u'-'));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QList<CWellLocation> QPlateMapModel::locationsForIndexes(const QModelIndexList& indexes) const
{
    QList<CWellLocation> locations;
    locations.reserve(indexes.size());
    for (const QModelIndex& index : indexes) {
        // Invalid indexes are dropped, so the result can be shorter than the input and positions
        // in the two lists needn't match.
        if (index.row() < 0 || index.column() < 0 || !index.model())
            continue;
        locations.append(locationAt(index.row(), index.column()));
    }
    return locations;
}

QModelIndexList QPlateMapModel::indexesForLocations(const QList<CWellLocation>& locations) const
{
    const auto type = CWellLocation::LocationType(m_locationType);
    QModelIndexList indexes;
    indexes.reserve(locations.size());
    for (const CWellLocation& location : locations)
        indexes.append(index(location.row(type), location.column(type)));
    return indexes;
}

QString QPlateMapModel::defaultGroupName(CGroupData::GroupType type) const
{
    QString prefix;
    // A quadrant view puts its number before the name, and the name is made unique with the prefix
    // already in place.
    if (m_locationType >= CWellLocation::Quadrant1 && m_locationType <= CWellLocation::Quadrant4)
        prefix = QStringLiteral("Q%1 ").arg(m_locationType);
    const CPlates* plates = m_test->plates();
    return plates->uniqueGroupName(type, prefix + plates->defaultGroupName(type));
}

QStringList QPlateMapModel::groupNames(CGroupData::GroupType type) const
{
    QStringList names;
    if (const CPlateData* data = plate()) {
        for (const CGroupData& group : data->groups()) {
            if (group.type() == type)
                names.append(group.name());
        }
    }
    return names;
}

QSharedPointer<QAbstractItemModel> QPlateMapModel::dilutionModel() const
{
    auto proxy = QSharedPointer<DisplayFormatProxyModel>::create(m_test);
    // The table is a child of the proxy and is deleted with it, so the caller has only the
    // returned pointer to hold.
    proxy->setSourceModel(new MultiAnalyteDilutionModel(m_test, proxy.data()));
    return proxy;
}

void QPlateMapModel::resetWells(const QModelIndexList& indexes)
{
    const QList<CWellLocation> locations = locationsForIndexes(indexes);
    QList<CWellLocation> grouped;
    for (const CWellLocation& location : locations) {
        const CPlateData* data = plate();
        // Wells whose group is of type Blank count as ungrouped and are left out.
        if (data && data->well(location).group().type() != CGroupData::Blank)
            grouped.append(location);
    }
    // One command clears the wells together, and no command is pushed when there is nothing to
    // clear.
    if (!grouped.isEmpty())
        m_test->executeCommand(Commands::clearWells(m_plateId, grouped, m_test));
}

void QPlateMapModel::plateChanged(int plateId)
{
    // While a removal is under way a reset is already open, and a second one must not start inside
    // it.
    if (plateId != m_plateId || m_removing)
        return;
    beginResetModel();
    endResetModel();
}

void QPlateMapModel::plateAboutToBeRemoved(int index)
{
    // The signal gives a position, which leads to the plate's id only while the plate is still in
    // the manager.
    if (m_test->plates()->idAt(index) != m_plateId)
        return;
    m_removing = true;
    beginResetModel();
}

void QPlateMapModel::plateRemoved()
{
    // The flag tells whether the removed plate was this one, since its id can no longer be looked
    // up. It also keeps endResetModel from running without its begin.
    if (!m_removing)
        return;
    m_removing = false;
    endResetModel();
}

void QPlateMapModel::plateAdded(int index)
{
    // Undoing a removal brings the plate back under its id, and the reset fills the grid again.
    if (m_test->plates()->idAt(index) == m_plateId)
        plateChanged(m_plateId);
}
