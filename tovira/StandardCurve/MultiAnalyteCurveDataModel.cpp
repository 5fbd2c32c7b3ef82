/*
 * Presents the fits of one curve as a flat list of analytes below a root item that holds the
 * column headers. updateCachedData rebuilds all rows from the curve's fit map, for instance when
 * another curve is set or an analyte is renamed. Edits take the other direction: setData passes
 * the new text to setFit with the curve index and the row's analyte id, and leaves the cached rows
 * alone.
 */
#include "MultiAnalyteCurveDataModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CTest.h"
#include "CTreeItem.h"
#include "CustomDataRole.h"

namespace {

// The cells of this column also carry the analyte id under AnalyteIdRole, by which setData knows
// whose fit to change.
constexpr int fitColumn = 1;

} // namespace

MultiAnalyteCurveDataModel::MultiAnalyteCurveDataModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : StandardCurveItemModel(experimentId, std::move(test), parent)
    , m_root(std::make_unique<CTreeItem>())
{
    m_root->setData(0, QStringLiteral("Analyte"), Qt::DisplayRole);
    m_root->setData(fitColumn, QStringLiteral("Fit"), Qt::DisplayRole);
    updateCachedData();
    StandardCurveItemModel::listenToTest();
    connect(this->test()->analytes(), &CTestDataManager::nameChanged, this,
        &MultiAnalyteCurveDataModel::updateCachedData);
}

MultiAnalyteCurveDataModel::~MultiAnalyteCurveDataModel() = default;

CTreeItem* MultiAnalyteCurveDataModel::rootItem() const
{
    return m_root.get();
}

// This handler and the next three are empty because the rows stand for analytes: a curve or sample
// group that comes or goes adds or removes none.
void MultiAnalyteCurveDataModel::onCurveInserted(int, int, QString, CCurveFitMap) { }

void MultiAnalyteCurveDataModel::onCurveRemoved(int, int) { }

void MultiAnalyteCurveDataModel::onSampleGroupAdded(int, int, QString) { }

void MultiAnalyteCurveDataModel::onSampleGroupRemoved(int, int, QString) { }

void MultiAnalyteCurveDataModel::setCurveIndex(int curveIndex)
{
    m_curveIndex = curveIndex;
    updateCachedData();
}

void MultiAnalyteCurveDataModel::updateCachedData()
{
    beginResetModel();
    m_root->removeAllChildren();
    const CAnalytes* analytes = test()->analytes();
    // With no analytes, or an index that belongs to no curve, the reset ends with an empty list.
    if (analytes->count() > 0 && isCurveIndex(m_curveIndex)) {
        const CCurveFitMap fitMap = experimentData()->curves().at(m_curveIndex).fitMap();
        const QList<int> ids = analytes->ids();
        const QStringList names = analytes->names();
        // ids and names are read in parallel, so entry i of both must belong to the same analyte.
        // An analyte missing from the fit map is shown as FourPL.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const QString fit = CCurveFit::curveFitEnumToString(
                CCurveFit::FitOption(fitMap.value(ids.at(i), CCurveFit::FourPL)));
            auto* item = new CTreeItem(m_root.get());
            item->setData(0, names.at(i), Qt::DisplayRole);
            item->setData(fitColumn, fit, Qt::DisplayRole);
            item->setData(fitColumn, fit, Qt::EditRole);
            item->setData(fitColumn, ids.at(i), AnalyteIdRole);
            m_root->appendChild(item);
        }
    }
    endResetModel();
}

Qt::ItemFlags MultiAnalyteCurveDataModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = StandardCurveItemModel::flags(index);
    if (index.column() == fitColumn && mayEditLayout())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool MultiAnalyteCurveDataModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An unchanged value is refused here, so picking the fit already shown does not reach setFit.
    if (!index.isValid() || index.data(role) == value)
        return false;
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || index.column() != fitColumn)
        return false;
    return setFit(m_curveIndex, index.data(AnalyteIdRole).toInt(), value.toString());
}
