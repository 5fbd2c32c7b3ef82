/*
 * Compares the curves of one experiment with a chosen reference curve, analyte by analyte, and
 * lists the resulting figures. repopulateModel() drops all rows and assesses everything anew; it
 * runs from setReferenceCurve() and whenever plate data or the curves change. Renames take a
 * cheaper path that alters text or roles in the existing rows without a new assessment. The header
 * titles decide what each column's cells hold.
 */
#include "SingleAnalyteCurvePotencyModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CurvePotencyFigures.h"
#include "CustomDataRole.h"
#include "QuantitativeAnalysis.h"
#include "WellDataItem.h"

SingleAnalyteCurvePotencyModel::SingleAnalyteCurvePotencyModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : SingleAnalyteCurvePotencyModel(experimentId, std::move(test), QStringList(), parent)
{
}

SingleAnalyteCurvePotencyModel::SingleAnalyteCurvePotencyModel(
    int experimentId, QSharedPointer<CTest> test, QStringList headers, QObject* parent)
    : QStandardItemModel(parent)
    , m_experimentId(experimentId)
    , m_test(std::move(test))
    , m_headers(std::move(headers))
{
    if (m_headers.isEmpty())
        m_headers = QStringList { QStringLiteral("Curve") } + CurvePotencyFigures::names();
    // Only headers are set here. m_referenceCurve is still -1, so there are no rows until
    // setReferenceCurve() names a curve.
    setHorizontalHeaderLabels(m_headers);

    CPlates* plates = m_test->plates();
    CExperiments* experiments = m_test->experiments();
    connect(plates, &CTestDataManager::dataChanged, this, &SingleAnalyteCurvePotencyModel::repopulateModel);
    connect(
        experiments, &CExperiments::curveInserted, this, &SingleAnalyteCurvePotencyModel::repopulateModel);
    connect(experiments, &CExperiments::curveChanged, this, &SingleAnalyteCurvePotencyModel::repopulateModel);
    connect(experiments, &CExperiments::curveRemoved, this, &SingleAnalyteCurvePotencyModel::repopulateModel);
    connect(plates, &CPlates::groupRenamed, this, &SingleAnalyteCurvePotencyModel::onGroupRenamed);
    connect(m_test->analytes(), &CTestDataManager::nameChanged, this,
        &SingleAnalyteCurvePotencyModel::onAnalyteRenamed);
}

SingleAnalyteCurvePotencyModel::~SingleAnalyteCurvePotencyModel() = default;

Qt::ItemFlags SingleAnalyteCurvePotencyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void SingleAnalyteCurvePotencyModel::setReferenceCurve(int curveIndex)
{
    m_referenceCurve = curveIndex;
    repopulateModel();
}

void SingleAnalyteCurvePotencyModel::repopulateModel()
{
    // Rows go first, so each early return below leaves an empty table instead of old figures.
    // Unlike clear(), this keeps the headers.
    setRowCount(0);
    const CExperimentData* stored = m_test->experiments()->byId(m_experimentId);
    if (!stored)
        return;
    const CExperimentData experiment = *stored;
    const QList<ExperimentCurve> curves = experiment.curves();
    // Checked on each run, since a removed curve can leave the index past the end. With three
    // curves, 0 to 2 are valid and 3 gives an empty table.
    if (m_referenceCurve < 0 || m_referenceCurve >= curves.size())
        return;

    const QStringList figures = CurvePotencyFigures::names();
    CAnalytes* analytes = m_test->analytes();
    const QList<int> analyteIds = analytes->ids();
    for (int analyteId : analyteIds) {
        const QString analyteName = analytes->byId(analyteId)->name();
        for (int curve = 0; curve < curves.size(); ++curve) {
            // The reference is not compared with itself: three curves and two analytes give 2 x 2
            // = 4 rows.
            if (curve == m_referenceCurve)
                continue;
            // One assessment serves all figure columns of the row.
            const SuitabilityTesting result
                = CurvePotencyFigures::assess(m_test.data(), experiment, m_referenceCurve, curve, analyteId);
            QList<QStandardItem*> row;
            row.reserve(m_headers.size());
            for (const QString& title : std::as_const(m_headers)) {
                // The position in names() is cast to Figure below, so the names and the enum have
                // to keep the same order. A title that is no figure gives -1.
                const int figure = figures.indexOf(title);
                QStandardItem* item = nullptr;
                if (figure >= 0) {
                    item = CurvePotencyFigures::createItem(result, CurvePotencyFigures::Figure(figure));
                } else if (title == QLatin1String("Curve")) {
                    item = new WellDataItem(curves.at(curve).standardName(), QString());
                } else if (title == QLatin1String("Analyte")) {
                    item = new WellDataItem(analyteName, QString());
                } else {
                    // An unknown title still gets a blank cell, otherwise the cells after it would
                    // slip one column to the left.
                    item = new WellDataItem();
                }
                // The analyte goes on every cell, so it can be read from whichever column is at
                // hand.
                item->setData(analyteId, AnalyteIdRole);
                item->setData(analyteName, AnalyteNameRole);
                row.append(item);
            }
            appendRow(row);
        }
    }
}

void SingleAnalyteCurvePotencyModel::onGroupRenamed(int, QString oldName, QString newName)
{
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* cell = item(row, 0);
        // Rows are matched by the text of column 0 alone; the plate id of the signal is not used.
        if (cell && cell->text() == oldName)
            cell->setText(newName);
    }
}

void SingleAnalyteCurvePotencyModel::onAnalyteRenamed(int analyteId)
{
    const CAnalyteData* analyte = m_test->analytes()->byId(analyteId);
    if (!analyte)
        return;
    const QString name = analyte->name();
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            QStandardItem* cell = item(row, column);
            const QVariant id = cell ? cell->data(AnalyteIdRole) : QVariant();
            // A cell without the role gives an invalid variant, and its toInt() of 0 could pass
            // for an analyte with id 0.
            if (id.isValid() && id.toInt() == analyteId)
                cell->setData(name, AnalyteNameRole);
        }
    }
}
