/*
 * Fills a table with the potency figures of each curve compared with the chosen reference curve.
 * The titles drive it: for every test curve the columns are walked by title, and each title that
 * names an analyte gives one comparison, whose result is spread over the curve's rows. Changes of
 * the plates or of this experiment's curves build all rows again, while a renamed analyte only
 * changes its title. Until a valid reference curve is set, the table has titles but no rows.
 */
#include "MultiAnalyteCurvePotencyModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CurvePotencyFigures.h"
#include "CustomDataRole.h"
#include "QuantitativeAnalysis.h"
#include "WellDataItem.h"

MultiAnalyteCurvePotencyModel::MultiAnalyteCurvePotencyModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : MultiAnalyteCurvePotencyModel(experimentId, std::move(test), QStringList(), parent)
{
}

MultiAnalyteCurvePotencyModel::MultiAnalyteCurvePotencyModel(
    int experimentId, QSharedPointer<CTest> test, QStringList headers, QObject* parent)
    : QStandardItemModel(parent)
    , m_experimentId(experimentId)
    , m_test(std::move(test))
    , m_headers(std::move(headers))
{
    CAnalytes* analytes = m_test->analytes();
    if (m_headers.isEmpty())
        m_headers = QStringList { QStringLiteral("Curve") } + analytes->names();
    setHorizontalHeaderLabels(m_headers);
    // The ids are taken once, while the titles still match the analytes' names. After a rename the
    // old title finds nothing, so onAnalyteRenamed looks for its column by id.
    m_columnAnalytes.reserve(m_headers.size());
    for (const QString& title : std::as_const(m_headers)) {
        const int index = title == QLatin1String("Curve") ? -1 : analytes->indexOfName(title);
        m_columnAnalytes.append(index >= 0 ? analytes->idAt(index) : -1);
    }

    connect(m_test->plates(), &CTestDataManager::dataChanged, this, [this] { repopulateModel(); });
    CExperiments* experiments = m_test->experiments();
    connect(experiments, &CExperiments::curveInserted, this,
        [this](int experimentId) { onCurvesChanged(experimentId); });
    connect(experiments, &CExperiments::curveChanged, this,
        [this](int experimentId) { onCurvesChanged(experimentId); });
    connect(experiments, &CExperiments::curveRemoved, this,
        [this](int experimentId) { onCurvesChanged(experimentId); });
    connect(analytes, &CTestDataManager::nameChanged, this, [this](int id) { onAnalyteRenamed(id); });
}

MultiAnalyteCurvePotencyModel::~MultiAnalyteCurvePotencyModel() = default;

Qt::ItemFlags MultiAnalyteCurvePotencyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Leaves out the editable flag that standard items have by default, so the cells are
    // read-only.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void MultiAnalyteCurvePotencyModel::setReferenceCurve(int curveIndex)
{
    // The index is not checked here: -1 or a position past the last curve gives an empty table.
    m_referenceCurve = curveIndex;
    repopulateModel();
}

void MultiAnalyteCurvePotencyModel::onCurvesChanged(int experimentId)
{
    if (experimentId == m_experimentId)
        repopulateModel();
}

void MultiAnalyteCurvePotencyModel::repopulateModel()
{
    // Removes the rows but keeps the header items, which clear() would remove too. It comes first
    // so that every early return below leaves an empty table instead of outdated figures.
    setRowCount(0);
    const CExperimentData* stored = m_test->experiments()->byId(m_experimentId);
    if (!stored)
        return;
    // Works on a copy, so the loop does not depend on the manager's pointer while the comparisons
    // run.
    const CExperimentData experiment = *stored;
    const QList<ExperimentCurve> curves = experiment.curves();
    if (m_referenceCurve < 0 || m_referenceCurve >= curves.size())
        return;

    const QStringList figures = CurvePotencyFigures::names();
    CAnalytes* analytes = m_test->analytes();
    for (int curve = 0; curve < curves.size(); ++curve) {
        if (curve == m_referenceCurve)
            continue;
        // One list per figure, all growing by one cell per title. With three curves, reference 0
        // and two analytes, curves 1 and 2 take two comparisons each and the table gets 2 x 4 = 8
        // rows.
        QList<QList<QStandardItem*>> rows(figures.size());
        for (const QString& title : std::as_const(m_headers)) {
            if (title == QLatin1String("Curve")) {
                for (int figure = 0; figure < figures.size(); ++figure)
                    rows[figure].append(
                        new WellDataItem(curves.at(curve).standardName(), figures.at(figure)));
                continue;
            }
            const int index = analytes->indexOfName(title);
            if (index < 0) {
                // A title that names no analyte still gets its empty cells; without them the later
                // figures would slide one column to the left.
                for (int figure = 0; figure < figures.size(); ++figure)
                    rows[figure].append(new WellDataItem(QVariant(), figures.at(figure)));
                continue;
            }
            const SuitabilityTesting result = CurvePotencyFigures::assess(
                m_test.data(), experiment, m_referenceCurve, curve, analytes->idAt(index));
            for (int figure = 0; figure < figures.size(); ++figure)
                rows[figure].append(
                    CurvePotencyFigures::createItem(result, CurvePotencyFigures::Figure(figure)));
        }
        for (const QList<QStandardItem*>& row : rows)
            appendRow(row);
    }
}

void MultiAnalyteCurvePotencyModel::onAnalyteRenamed(int analyteId)
{
    const CAnalyteData* analyte = m_test->analytes()->byId(analyteId);
    if (!analyte)
        return;
    for (int column = 0; column < m_columnAnalytes.size(); ++column) {
        if (m_columnAnalytes.at(column) != analyteId)
            continue;
        // The stored title must change along with the visible one, because repopulateModel finds
        // analytes by it: with the old name the column would turn empty at the next rebuild. The
        // figures do not depend on the name, so the rows stay.
        m_headers[column] = analyte->name();
        if (QStandardItem* header = horizontalHeaderItem(column))
            header->setText(analyte->name());
    }
}
