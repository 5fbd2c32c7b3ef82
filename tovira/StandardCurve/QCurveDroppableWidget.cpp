#include "QCurveDroppableWidget.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CTest.h"
#include "Commands.h"
#include "DragDropGroup.h"
#include "SecurityPolicy.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

QCurveDroppableWidget::QCurveDroppableWidget(QWidget* parent)
    : QWidget(parent)
{
}

QCurveDroppableWidget::~QCurveDroppableWidget() = default;

bool QCurveDroppableWidget::acceptsGroup(const QString& groupName) const
{
    if (!m_test)
        return false;
    const QSharedPointer<SecurityPolicy> policy = m_test->securityPolicy();
    if (!policy || !policy->hasPermission(SecurityPolicy::EditLayout))
        return false;
    return m_test->unusedStandardGroups(m_experimentId).contains(groupName);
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
    if (DragDropGroup::canUnpack(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void QCurveDroppableWidget::dropEvent(QDropEvent* event)
{
    // The drag may have changed hands since it entered (another program, a permission, an undo): the
    // checks of the drag enter hold only for the drop itself.
    const QString name = DragDropGroup::unpack(event->mimeData());
    if (!DragDropGroup::canUnpack(event->mimeData()) || !acceptsGroup(name)) {
        event->ignore();
        return;
    }
    m_test->executeCommand(Commands::addStandardCurve(
        m_experimentId, m_test->experiments(), name, m_test->analytes()->defaultFitMap(), true));
    event->acceptProposedAction();
}
