#pragma once

#include "ExperimentDropRule.h"

#include <QSharedPointer>
#include <QWidget>

class CTest;

// A container onto which a standard group dragged from the plate tree is dropped to become a new
// standard curve of the experiment. Drops are switched on by whoever places it.
class QCurveDroppableWidget : public QWidget
{
public:
    explicit QCurveDroppableWidget(QWidget* parent = nullptr);
    ~QCurveDroppableWidget() override;

    void setExperimentId(int experimentId) { m_experimentId = experimentId; }
    int experimentId() const { return m_experimentId; }
    void setTest(QSharedPointer<CTest> test) { m_test = std::move(test); }

    // Whether a drop of this group name would add a curve now: permission 104 and a standard group of
    // the test's plates that the experiment does not use yet.
    bool acceptsGroup(const QString& groupName) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A drop anywhere here is one onto the experiment itself.
    ExperimentDropRule::Drop drop() const;

    int m_experimentId = -1;
    QSharedPointer<CTest> m_test;
};
