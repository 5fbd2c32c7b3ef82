// The drop target that turns a dragged standard group into a new curve: what it accepts on entering,
// what a drop adds (one undoable "Add Standard Curve"), and the checks made again at the drop.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "DragDropGroup.h"
#include "QCurveDroppableWidget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// The handlers as the drag machinery calls them; without a drag in progress, the application
// must not see drag events.
class Target : public QCurveDroppableWidget
{
public:
    using QCurveDroppableWidget::dragEnterEvent;
    using QCurveDroppableWidget::dragMoveEvent;
    using QCurveDroppableWidget::dropEvent;
};

// Hands an event of the kind to the widget and tells whether the widget accepted it.
template <typename Event> bool send(Target& target, const QMimeData* data)
{
    // Both copy and move are offered, so the handler has a choice of action and the check on the
    // returned action below means something.
    Event event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    // The flag is cleared before the call, so a true result can only come from the handler itself
    // and not from the state the event was constructed in.
    event.setAccepted(false);
    // The branch is chosen at compile time because each handler takes its own event type, and the
    // branches that do not fit must not be compiled for the others.
    if constexpr (std::is_same_v<Event, QDragEnterEvent>)
        target.dragEnterEvent(&event);
    else if constexpr (std::is_same_v<Event, QDragMoveEvent>)
        target.dragMoveEvent(&event);
    else
        target.dropEvent(&event);
    // Acceptance alone is not enough: an accepted event whose action ended up as a move counts as
    // a refusal here, since the dragged group has to stay where it came from.
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

// Reads the standard names in curve order from the document, not from the widget, so a comparison
// shows what a drop really changed. The shared experiment must exist, as the lookup is
// dereferenced unchecked.
QStringList standards(CTest& test)
{
    QStringList names;
    for (const ExperimentCurve& curve : test.experiments()->byId(experiment)->curves())
        names.append(curve.standardName());
    return names;
}

} // namespace

class tst_QCurveDroppableWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void init();
    void cleanup();

    void startsUnbound();
    void dragEnter_data();
    void dragEnter();
    void dragMoveLooksAtTheFormatOnly();
    void dropAddsOneCurveForAllAnalytes();
    void dropChecksAgain_data();
    void dropChecksAgain();

private:
    // The test document is built with this same policy object, so a row can grant or refuse a
    // permission after the widget has been bound.
    QSharedPointer<PermissionPolicy> m_policy;
    QSharedPointer<CTest> m_test;
    std::unique_ptr<Target> m_widget;
};

// Runs before each data row, so permissions changed and curves added by one row do not reach the
// next. The drops flag has to be set here because a new widget starts with it off.
void tst_QCurveDroppableWidget::init()
{
    m_policy = QSharedPointer<PermissionPolicy>::create();
    m_test = build(m_policy);
    m_widget = std::make_unique<Target>();
    m_widget->setAcceptDrops(true);
    m_widget->setExperimentId(experiment);
    m_widget->setTest(m_test);
}

void tst_QCurveDroppableWidget::cleanup()
{
    // The widget is bound to the document, so it goes first and the test's own reference to the
    // document after it.
    m_widget.reset();
    m_test.reset();
}

void tst_QCurveDroppableWidget::startsUnbound()
{
    Target widget;
    QCOMPARE(widget.experimentId(), -1);
    QVERIFY(!widget.acceptDrops());
    QVERIFY(!widget.acceptsGroup(standard384()));
    // The packed data belongs to the caller. The event only borrows the pointer, so the data has
    // to outlive each send.
    std::unique_ptr<QMimeData> data(DragDropGroup::pack(standard384()));
    QVERIFY(!send<QDragEnterEvent>(widget, data.get()));
}

void tst_QCurveDroppableWidget::dragEnter_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("an unused standard") << "Standard 2" << true << true;
    QTest::newRow("without permission 104") << "Standard 2" << false << false;
    QTest::newRow("the experiment's own standard") << "Standard 1" << true << false;
    QTest::newRow("a control") << "Control 2" << true << false;
    QTest::newRow("an unknown") << "Unknown 1" << true << false;
    // Differs from the first row only in the capital letter, so it shows that group names are
    // matched with case.
    QTest::newRow("another case") << "standard 2" << true << false;
    QTest::newRow("a name no group has") << "Forged" << true << false;
}

void tst_QCurveDroppableWidget::dragEnter()
{
    QFETCH(QString, group);
    QFETCH(bool, granted);
    QFETCH(bool, accepted);
    m_policy->setPermission(SecurityPolicy::EditLayout, granted);
    std::unique_ptr<QMimeData> data(DragDropGroup::pack(group));
    QCOMPARE(send<QDragEnterEvent>(*m_widget, data.get()), accepted);

    // The same group name as plain text is refused even in the row where the packed group is
    // accepted, so the format decides and not the text.
    QMimeData text;
    text.setText(group);
    QVERIFY(!send<QDragEnterEvent>(*m_widget, &text));
}

void tst_QCurveDroppableWidget::dragMoveLooksAtTheFormatOnly()
{
    // This is the standard the experiment already uses, which entering refuses. Moving accepts it
    // all the same, because only the format is looked at there.
    std::unique_ptr<QMimeData> used(DragDropGroup::pack(standard96()));
    QVERIFY(send<QDragMoveEvent>(*m_widget, used.get()));
    QMimeData urls;
    urls.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/plate.tovira")) });
    QVERIFY(!send<QDragMoveEvent>(*m_widget, &urls));
}

void tst_QCurveDroppableWidget::dropAddsOneCurveForAllAnalytes()
{
    std::unique_ptr<QMimeData> data(DragDropGroup::pack(standard384()));
    QVERIFY(send<QDragEnterEvent>(*m_widget, data.get()));
    QVERIFY(send<QDropEvent>(*m_widget, data.get()));
    // A single undo step covers the curve with its fits for both analytes, so the one undo at the
    // end takes everything back.
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Add Standard Curve"));
    const CExperimentData* data1 = m_test->experiments()->byId(experiment);
    QCOMPARE(standards(*m_test), (QStringList { standard96(), standard384() }));
    QCOMPARE(data1->curves().at(1).fitMap(),
        (CCurveFitMap { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } }));
    // The new curve starts with its standard as its only sample group.
    QCOMPARE(data1->sampleGroups(1), QStringList { standard384() });

    // The same group again is refused at the border.
    QVERIFY(!send<QDragEnterEvent>(*m_widget, data.get()));
    m_test->undoStack()->undo();
    QCOMPARE(standards(*m_test), QStringList { standard96() });
}

void tst_QCurveDroppableWidget::dropChecksAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("permission withdrawn") << "permission";
    QTest::newRow("standard used meanwhile") << "used";
    QTest::newRow("no drag entered, a forged name") << "forged";
}

void tst_QCurveDroppableWidget::dropChecksAgain()
{
    QFETCH(QString, change);
    QString group = standard384();
    std::unique_ptr<QMimeData> data(DragDropGroup::pack(group));
    if (change == QLatin1String("forged")) {
        data.reset(DragDropGroup::pack(QStringLiteral("Forged")));
    } else {
        // The drag is accepted first and the state changed only afterwards, so a drop that relied
        // on the earlier answer would get through.
        QVERIFY(send<QDragEnterEvent>(*m_widget, data.get()));
        if (change == QLatin1String("permission"))
            m_policy->refuse(SecurityPolicy::EditLayout);
        else
            m_test->experiments()->appendCurve(experiment, standard384(), {}, QColor(Qt::red), false);
    }
    // Taken after the change, because the "used" row has by now appended a curve itself. The drop
    // must add nothing beyond that.
    const QStringList before = standards(*m_test);
    QVERIFY(!send<QDropEvent>(*m_widget, data.get()));
    QCOMPARE(standards(*m_test), before);
    // The curve of the "used" row was appended directly and not through a command, so the undo
    // stack is expected to be empty in all three rows.
    QCOMPARE(m_test->undoStack()->count(), 0);
}

QTEST_MAIN(tst_QCurveDroppableWidget)
#include "tst_qcurvedroppablewidget.moc"
