/*
 * Presents a QAuditTrail as a flat, read-only table with one row per entry. It keeps no copy: each
 * call to data fetches the entry from the trail, and any change signalled by the trail becomes a
 * full model reset. The trail is held by a QPointer, so the model does not own it and turns empty
 * when it is deleted.
 */
#include "QAuditTrailTableModel.h"

#include "QAuditTrail.h"
#include "ResourceIcons.h"

QAuditTrailTableModel::QAuditTrailTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_approvalIcon(ResourceIcons::icon(QStringLiteral(":/resources/icons8-Approval-48.png")))
{
}

void QAuditTrailTableModel::setAuditTrail(QAuditTrail* trail)
{
    if (m_trail == trail)
        return;
    // The pointer changes between begin and end, so that views drop their old indexes before the
    // row count can differ.
    beginResetModel();
    // Cuts every connection from the old trail to this model; without it, changes there would
    // still reset a model that shows another trail.
    if (m_trail)
        disconnect(m_trail, nullptr, this, nullptr);
    m_trail = trail;
    if (m_trail) {
        connect(m_trail, &QAuditTrail::auditTrailChanged, this, &QAuditTrailTableModel::reset);
        // A trail deleted under the model must not leave rows that point nowhere.
        connect(m_trail, &QObject::destroyed, this, &QAuditTrailTableModel::reset);
    }
    endResetModel();
}

int QAuditTrailTableModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, so a valid parent has no rows. QPointer is already null when
    // destroyed is emitted, so the reset that follows finds zero rows here.
    if (parent.isValid() || !m_trail)
        return 0;
    return m_trail->count();
}

int QAuditTrailTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QAuditTrailTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers get nothing from the model.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Signature:
        return QStringLiteral("Signature");
    case Time:
        return QStringLiteral("Time");
    case User:
        return QStringLiteral("User");
    case Computer:
        return QStringLiteral("Computer");
    case Description:
        return QStringLiteral("Description");
    case Entity:
        return QStringLiteral("Entity");
    case Before:
        return QStringLiteral("Before");
    case After:
        return QStringLiteral("After");
    default:
        return QVariant();
    }
}

QVariant QAuditTrailTableModel::data(const QModelIndex& index, int role) const
{
    // An index can outlive the entry it was made for, for example after removeLastEntry, so the
    // row is checked against the present count.
    if (!index.isValid() || !m_trail || index.row() >= m_trail->count() || index.column() >= ColumnCount)
        return QVariant();
    const AuditTrailEntry entry = m_trail->entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // Both roles give the same value, and the time stays a QDateTime, which lets the column's
    // delegate choose how to show it.
    case Qt::EditRole:
        switch (index.column()) {
        case Signature:
            return entry.isSigned() ? QStringLiteral("SIGNED") : QString();
        case Time:
            return entry.time();
        case User:
            return entry.user();
        case Computer:
            return entry.computer();
        case Description:
            return entry.description();
        case Entity:
            return entry.entity();
        case Before:
            return entry.before();
        case After:
            return entry.after();
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == Signature && entry.isSigned())
            return m_approvalIcon;
        break;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignTop);
    }
    return QVariant();
}

void QAuditTrailTableModel::reset()
{
    // The trail has already changed when its signal arrives, and the signal does not say which
    // row, so there is nothing to do between the two calls.
    beginResetModel();
    endResetModel();
}
