/*
 * Shows a test's analytes from a copy in m_rows, where the row at each position belongs to the id
 * at the same position in m_analyteIds. An edit goes from setData() as a command to the test and
 * leaves m_rows alone; the cell gets its new value when a signal of the analytes manager leads to
 * updateCell(). Both lists are filled once in the constructor and keep their length and order from
 * then on.
 */
#include "RenameAnalytesTableModel.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "Commands.h"
#include "SecurityPolicy.h"

RenameAnalytesTableModel::RenameAnalytesTableModel(QSharedPointer<CTest> test, QObject* parent)
    : QAbstractTableModel(parent)
    , m_test(std::move(test))
    , m_headers { tr("Original Name"), tr("Current Name"), tr("ID"), tr("Units"), tr("Precision") }
{
    CAnalytes* analytes = m_test->analytes();
    for (int id : analytes->ids()) {
        const CAnalyteData analyte = *analytes->byId(id);
        m_analyteIds.append(id);
        // The values stand in the order of the Column enum, which later serves as the position in
        // the row.
        m_rows.append({ analyte.originalName(), analyte.name(), analyte.beadId(), analyte.units(),
            analyte.precision() });
    }
    connect(analytes, &CTestDataManager::nameChanged, this, &RenameAnalytesTableModel::renameAnalyte);
    connect(analytes, &CAnalytes::unitsChanged, this, &RenameAnalytesTableModel::changeUnits);
    connect(analytes, &CAnalytes::precisionChanged, this, &RenameAnalytesTableModel::changePrecision);
}

int RenameAnalytesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RenameAnalytesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RenameAnalytesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.row() >= m_rows.size())
        return QVariant();
    // value() gives an invalid variant for a column outside the row, where at() would assert.
    return m_rows.at(index.row()).value(index.column());
}

QVariant RenameAnalytesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return m_headers.value(section);
}

Qt::ItemFlags RenameAnalytesTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const bool editableColumn = index.column() == CurrentNameColumn || index.column() == UnitsColumn
        || index.column() == PrecisionColumn;
    // Analyte names, units and precision are part of the layout, like the plate and experiment lists.
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    // Without a policy, as without the permission, the table can be read but not edited.
    if (editableColumn && policy && policy->hasPermission(SecurityPolicy::EditLayout))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RenameAnalytesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An unchanged value ends here, so closing an editor without typing creates no command.
    if (!index.isValid() || index.row() >= m_rows.size() || data(index, role) == value)
        return false;
    const QString oldValue = data(index, role).toString();
    const int analyteId = m_analyteIds.at(index.row());
    CAnalytes* analytes = m_test->analytes();
    QUndoCommand* command = nullptr;
    switch (index.column()) {
    case CurrentNameColumn:
        if (!isAcceptableName(analyteId, value.toString()))
            return false;
        command = Commands::renameAnalyte(oldValue, value.toString(), analyteId, analytes);
        break;
    case UnitsColumn:
        command = Commands::setUnits(analyteId, analytes, value.toString());
        break;
    case PrecisionColumn:
        command = Commands::setAnalytePrecision(analyteId, value.toInt(), analytes);
        break;
    default:
        return false;
    }
    return m_test->executeCommand(command);
}

bool RenameAnalytesTableModel::isAcceptableName(int analyteId, const QString& name) const
{
    const CAnalytes* analytes = m_test->analytes();
    if (!CTestDataManager::isAcceptableNameLength(name))
        return false;
    // indexOfName() gives a position, not an id, hence the way through idAt(). With analytes A and
    // B, naming B "A" is refused because A holds it, while a name without a holder gives a
    // negative position and passes. An analyte may also keep the name it holds itself.
    const int holder = analytes->indexOfName(name);
    return holder < 0 || analytes->idAt(holder) == analyteId;
}

void RenameAnalytesTableModel::renameAnalyte(int analyteId)
{
    // The slot takes only the id, so the name is read from the manager. If the analyte is gone by
    // then, the cell keeps its last text.
    const CAnalyteData* analyte = m_test->analytes()->byId(analyteId);
    if (analyte)
        updateCell(analyteId, CurrentNameColumn, analyte->name());
}

void RenameAnalytesTableModel::changeUnits(int analyteId, QString units)
{
    updateCell(analyteId, UnitsColumn, units);
}

void RenameAnalytesTableModel::changePrecision(int analyteId, int precision)
{
    updateCell(analyteId, PrecisionColumn, precision);
}

// An analyte added after the model was built has no row and is left alone.
void RenameAnalytesTableModel::updateCell(int analyteId, int column, const QVariant& value)
{
    // The row is searched by id, because m_rows keeps the order of construction whatever the
    // manager's positions are now.
    const int row = int(m_analyteIds.indexOf(analyteId));
    if (row < 0)
        return;
    m_rows[row][column] = value;
    const QModelIndex cell = index(row, column);
    // data() answers both roles from the same stored value, so both are announced.
    emit dataChanged(cell, cell, { Qt::DisplayRole, Qt::EditRole });
}
