/*
 * Accepts a dragged group name and lets ExperimentDropRule judge it as a drop onto the experiment.
 * Entering asks the rule for its outcome, moving looks only at the payload, and dropping asks the
 * rule anew for a command, which the test then executes.
 */
#include "QCurveDroppableWidget.h"

#include "CTest.h"
#include "DragDropGroup.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

QCurveDroppableWidget::QCurveDroppableWidget(QWidget* parent)
    : QWidget(parent)
{
}

QCurveDroppableWidget::~QCurveDroppableWidget() = default;

ExperimentDropRule::Drop QCurveDroppableWidget::drop() const
{
    ExperimentDropRule::Drop onto;
    onto.experimentId = m_experimentId;
    onto.target = ExperimentDropRule::Target::Experiment;
    return onto;
}

// False without a test. Outcomes of the rule other than NewCurve are refused too, even if they
// would be valid drops elsewhere.
bool QCurveDroppableWidget::acceptsGroup(const QString& groupName) const
{
    return m_test
        && ExperimentDropRule::decide(*m_test, drop(), groupName) == ExperimentDropRule::Outcome::NewCurve;
}

void QCurveDroppableWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (DragDropGroup::canUnpack(event->mimeData()) && acceptsGroup(DragDropGroup::unpack(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QCurveDroppableWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Moves reach the widget only after it accepted the drag's entry, so the rule is not run again
    // for each of them.
    if (DragDropGroup::canUnpack(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QCurveDroppableWidget::dropEvent(QDropEvent* event)
{
    // The drag may have changed hands since it entered (another program, a permission, an undo): the
    // checks of the drag enter hold only for the drop itself.
    QUndoCommand* command = m_test && DragDropGroup::canUnpack(event->mimeData())
        ? ExperimentDropRule::command(*m_test, drop(), DragDropGroup::unpack(event->mimeData()))
        : nullptr;
    // No test, a payload that cannot be unpacked and a rule that yields no command all end here,
    // with the test unchanged.
    if (!command) {
        event->ignore();
        return;
    }
    m_test->executeCommand(command);
    event->acceptProposedAction();
}
