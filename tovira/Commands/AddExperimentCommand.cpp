/*
 * Adds an experiment through its manager and gives it the requested type in the same step.
 */
#include "AddExperimentCommand.h"

#include "CExperiments.h"

AddExperimentCommand::AddExperimentCommand(CTestDataManager* experiments, int type, QUndoCommand* parent)
    : QAddDataCommand(experiments, QString(), parent)
    , m_type(type)
{
    setText(QStringLiteral("Add Experiment (")
        + (type < 2 ? QStringLiteral("Quantitative") : QStringLiteral("Relative Potency"))
        + QLatin1Char(')'));
}

int AddExperimentCommand::addItem()
{
    const int id = manager()->addDefault();
    // With a manager of another class the new item keeps the type addDefault() gave it.
    if (auto* experiments = qobject_cast<CExperiments*>(manager()))
        experiments->setExperimentType(id, m_type);
    return id;
}
