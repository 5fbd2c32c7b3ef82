#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>

class QAuditTrail;

// A table over the audit trail of one test: signature, time, user, computer,
// description, entity, before and after.
class QAuditTrailTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Signature, Time, User, Computer, Description, Entity, Before, After, ColumnCount };

    explicit QAuditTrailTableModel(QObject* parent = nullptr);

    // The trail shown; the model follows its changes. Null shows nothing.
    void setAuditTrail(QAuditTrail* trail);
    QAuditTrail* auditTrail() const { return m_trail; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

public slots:
    void reset();

private:
    QIcon m_approvalIcon;
    QPointer<QAuditTrail> m_trail;
};
