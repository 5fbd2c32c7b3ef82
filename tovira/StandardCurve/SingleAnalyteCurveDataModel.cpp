/*
 * Shows one curve for one analyte as a fixed table of property rows whose cached values are
 * rebuilt together. Setting the curve index or the analyte, or a change of the plates, leads to
 * updateCachedData, which either blanks the values or computes the fitted curve and fills them in.
 * Editing the fit goes the other way: setData hands the chosen name to the inherited setFit, which
 * runs a command on the test.
 */
#include "SingleAnalyteCurveDataModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CTreeItem.h"
#include "CustomDataRole.h"
#include "StandardCurve.h"

namespace {

constexpr int valueColumn = 1;

} // namespace

SingleAnalyteCurveDataModel::SingleAnalyteCurveDataModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : StandardCurveItemModel(experimentId, std::move(test), parent)
    , m_root(std::make_unique<CTreeItem>())
{
    m_root->setData(0, QStringLiteral("Property"), Qt::DisplayRole);
    m_root->setData(valueColumn, QStringLiteral("Value"), Qt::DisplayRole);
    const QStringList names { QStringLiteral("Group"), QStringLiteral("Fit"), QStringLiteral("Equation"),
        QStringLiteral("Weighting"), QStringLiteral("LLoQ"), QStringLiteral("MDD"), QStringLiteral("LoD"),
        QStringLiteral("RSquared"), QStringLiteral("Slope") };
    // The row number indexes the names and is also the Row enum value, so both must keep the same
    // order and length.
    for (int row = 0; row < rowCountOfProperties; ++row) {
        auto* item = new CTreeItem(m_root.get());
        item->setData(0, names.at(row), Qt::DisplayRole);
        item->setData(valueColumn, QVariant(), Qt::DisplayRole);
        // Rows from LLoQ to slope also carry their name under ColumnNameRole; the first four rows
        // do not.
        if (row >= LloqRow)
            item->setData(valueColumn, names.at(row), ColumnNameRole);
        m_root->appendChild(item);
    }
    // The curve index is still -1 here, so this first call leaves the values blank.
    updateCachedData();
    listenToTest();
}

SingleAnalyteCurveDataModel::~SingleAnalyteCurveDataModel() = default;

CTreeItem* SingleAnalyteCurveDataModel::rootItem() const
{
    return m_root.get();
}

void SingleAnalyteCurveDataModel::listenToTest()
{
    StandardCurveItemModel::listenToTest();
    CPlates* plates = test()->plates();
    connect(plates, &CTestDataManager::dataChanged, this, &SingleAnalyteCurveDataModel::updateCachedData);
    connect(plates, &CPlates::groupRenamed, this, &SingleAnalyteCurveDataModel::updateCachedData);
}

void SingleAnalyteCurveDataModel::unlistenToTest()
{
    StandardCurveItemModel::unlistenToTest();
    // The null signal and slot drop every connection from the plates to this model, not just the
    // two made in listenToTest.
    disconnect(test()->plates(), nullptr, this, nullptr);
}

void SingleAnalyteCurveDataModel::onCurveInserted(int, int, QString, CCurveFitMap) { }

void SingleAnalyteCurveDataModel::onCurveRemoved(int, int) { }

// The fitted curve is requested by standard name, fit and analyte, so sample groups play no part
// in the rows. The empty override keeps the base handler from starting a refresh.
void SingleAnalyteCurveDataModel::onSampleGroupAdded(int, int, QString) { }

void SingleAnalyteCurveDataModel::onSampleGroupRemoved(int, int, QString) { }

void SingleAnalyteCurveDataModel::setCurveIndex(int curveIndex)
{
    m_curveIndex = curveIndex;
    updateCachedData();
}

void SingleAnalyteCurveDataModel::setAnalyteId(int analyteId)
{
    m_analyteId = analyteId;
    updateCachedData();
}

// Both parts are needed before a curve can be computed. The initial curve index of -1 fails the
// range check.
bool SingleAnalyteCurveDataModel::isShowingCurve() const
{
    return test()->analytes()->byId(m_analyteId) && isCurveIndex(m_curveIndex);
}

void SingleAnalyteCurveDataModel::announceValues()
{
    emit dataChanged(
        index(0, valueColumn), index(rowCountOfProperties - 1, valueColumn), { Qt::DisplayRole });
}

void SingleAnalyteCurveDataModel::updateCachedData()
{
    // Has to come before the lookup below, which indexes the curve list directly. The fit row is
    // blanked for editing as well as for display.
    if (!isShowingCurve()) {
        for (int row = 0; row < rowCountOfProperties; ++row)
            m_root->child(row)->setData(valueColumn, QVariant(), Qt::DisplayRole);
        m_root->child(FitRow)->setData(valueColumn, QVariant(), Qt::EditRole);
        announceValues();
        return;
    }

    const ExperimentCurve curve = experimentData()->curves().at(m_curveIndex);
    // An analyte without an entry in the curve's fit map is shown with FourPL.
    const auto fit = CCurveFit::FitOption(curve.fitMap().value(m_analyteId, CCurveFit::FourPL));
    const StandardCurve fitted = test()->plates()->standardCurve(curve.standardName(), fit, m_analyteId);
    const QString missing = QStringLiteral("N/A");
    // Zero, negative and NaN values all fail the comparison and show as N/A, while 0.25 stays a
    // number.
    const auto positiveOrMissing
        = [&](double value) { return value > 0.0 ? QVariant(value) : QVariant(missing); };

    const auto set = [this](int row, const QVariant& value) {
        m_root->child(row)->setData(valueColumn, value, Qt::DisplayRole);
    };
    set(GroupRow, curve.standardName());
    set(FitRow, CCurveFit::curveFitEnumToString(fit));
    m_root->child(FitRow)->setData(valueColumn, CCurveFit::curveFitEnumToString(fit), Qt::EditRole);
    set(EquationRow, fitted.equation());
    set(WeightingRow, CCurveFit::weightingText(fit));
    set(LloqRow, positiveOrMissing(fitted.lloq()));
    set(MddRow, positiveOrMissing(fitted.mdd()));
    set(LodRow, positiveOrMissing(fitted.lod()));
    // A curve without a fit has no goodness of fit; its 0 would read as a measured one.
    set(RSquaredRow, fitted.hasFit() ? QVariant(fitted.rSquared()) : QVariant(missing));
    set(SlopeRow, fitted.hasValidSlope() ? QVariant(fitted.slope()) : QVariant(missing));
    for (int row : { EquationRow, WeightingRow, LloqRow, MddRow, LodRow, SlopeRow })
        m_root->child(row)->setData(valueColumn, m_analyteId, AnalyteIdRole);
    announceValues();
}

Qt::ItemFlags SingleAnalyteCurveDataModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = StandardCurveItemModel::flags(index);
    // The fit is edited for the curve shown, so only while one is shown.
    if (index.row() == FitRow && index.column() == valueColumn && isShowingCurve() && mayEditLayout())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SingleAnalyteCurveDataModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Confirming the value the index already returns ends here, so no command is run for an
    // unchanged fit.
    if (!index.isValid() || index.data(role) == value)
        return false;
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || index.row() != FitRow
        || index.column() != valueColumn || !isShowingCurve())
        return false;
    // The cached row is not written here. A fit name that setFit does not recognise, or a command
    // that reports failure, returns false without announcing a change.
    if (!setFit(m_curveIndex, m_analyteId, value.toString()))
        return false;
    emit dataChanged(index, index, { role });
    return true;
}
