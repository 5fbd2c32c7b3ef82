#pragma once

#include "CGroupData.h"
#include "CReplicateData.h"
#include "CWellLocation.h"
#include "QPlateCommand.h"

#include <QList>
#include <QSharedPointer>

#include <memory>

class CTest;
class QExperimentGroupRemovalListener;

// Groups wells into a new or an existing sample group of the plate.
class QGroupWellsCommand : public QPlateCommand
{
public:
    // The test is used here only, to reach its managers; the command keeps no hold on it.
    QGroupWellsCommand(int plateId, const QString& groupName, const CGroupData::GroupType& type,
        const QList<CWellLocation>& wells, CReplicateData replicates, QSharedPointer<CTest> test,
        QUndoCommand* parent = nullptr);
    ~QGroupWellsCommand() override;

    void redo() override;
    void undo() override;
    QVariant auditNewValue() const override { return m_groupName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    QString m_groupName;
    CGroupData::GroupType m_groupType;
    QList<CWellLocation> m_wells;
    CReplicateData m_replicates;
    std::unique_ptr<QExperimentGroupRemovalListener> m_listener;
    // The name the group got, which differs from the one asked for when that was taken or empty.
    QString m_resultName;
};
