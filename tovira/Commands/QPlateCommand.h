#pragma once

#include "CGroupData.h"
#include "CPlates.h"
#include "QManagerCommand.h"

#include <QList>
#include <QString>

class CExperiments;

// Base of the edits of one plate. Its snapshot covers all plates, the plate-group registry and the
// standard-curve cache (by handle, so undo reuses the fitted curves instead of refitting).
class QPlateCommand : public QManagerCommand
{
public:
    QPlateCommand(int plateId, CTestDataManager* plates, QUndoCommand* parent);

    void saveState() override;
    void restoreState() override;
    QString auditTarget() const override { return m_plateName; }

    // For edits that keep old values instead of a snapshot: the curve cache before the redo, whose
    // fits the undo takes up again once the old values are back.
    void keepCurveCache();
    void reuseKeptFits();

    // Groups that the restore brought back, and groups that it dropped.
    void announceRestoredGroups();
    void announceDroppedGroups();

    int plateId() const { return m_plateId; }
    QString plateName() const { return m_plateName; }

protected:
    CPlates* plates() const;
    // The experiment manager of the test that owns the plates, or null for plates outside a test.
    CExperiments* experimentsOfTest() const;

    int m_plateIndex;
    int m_plateId;
    QString m_plateName;

private:
    CPlates::CurveCache m_curveCache;
    bool m_registrySaved = false;
    int m_registryNextId = 1;
    QList<int> m_registryIds;
    QList<CGroupData> m_savedGroups;
    QList<CGroupData> m_groupsBeforeRestore;
};
