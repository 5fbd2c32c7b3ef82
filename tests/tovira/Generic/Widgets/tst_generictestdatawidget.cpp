// The page base follows its item's name and announces the item's removal, for its own item only.

#include "../../common/TestDocumentFixture.h"
#include "GenericTestDataWidget.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestDocumentFixture;

namespace {

// A subclass that records the name it sees in its override.
class RecordingPage : public GenericTestDataWidget
{
public:
    using GenericTestDataWidget::GenericTestDataWidget;
    QStringList seen;

    // The base runs first because it refreshes m_name; recorded before that call, the name would
    // still be the old one.
    void nameChanged(int id) override
    {
        GenericTestDataWidget::nameChanged(id);
        seen.append(m_name);
    }
};

} // namespace

// Every test calls build() for its own document, after startUp() has run once for the class.
class GenericTestDataWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void bindsToItem_data();
    void bindsToItem();
    void removal_data();
    void removal();
    void renames();
    void defaultsOfThePageContract();
};

void GenericTestDataWidgetTest::bindsToItem_data()
{
    QTest::addColumn<bool>("plates");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("96-well plate") << true << plate96 << plate96Name();
    QTest::newRow("384-well plate") << true << plate384 << plate384Name();
    QTest::newRow("experiment") << false << experiment << experimentName();
}

void GenericTestDataWidgetTest::bindsToItem()
{
    QFETCH(bool, plates);
    QFETCH(int, id);
    QFETCH(QString, name);
    const auto test = build();
    // The cast gives both branches of the conditional one pointer type, the common base of the
    // managers.
    CTestDataManager* manager = plates ? static_cast<CTestDataManager*>(test->plates()) : test->experiments();
    GenericTestDataWidget page(id, manager);
    QCOMPARE(page.id(), id);
    QCOMPARE(page.name(), name);
    QCOMPARE(page.manager(), manager);
}

void GenericTestDataWidgetTest::removal_data()
{
    QTest::addColumn<int>("removedId");
    QTest::addColumn<int>("firstEmits");
    QTest::addColumn<int>("secondEmits");
    // Both pages show the 384-well plate, so its removal makes each of them emit once, and the
    // removal of the 96-well plate neither.
    QTest::newRow("own plate") << plate384 << 1 << 1;
    QTest::newRow("other plate") << plate96 << 0 << 0;
}

// Two pages on the same plate both hear of its removal, while it is still in the manager.
void GenericTestDataWidgetTest::removal()
{
    QFETCH(int, removedId);
    QFETCH(int, firstEmits);
    QFETCH(int, secondEmits);
    const auto test = build();
    CPlates* plates = test->plates();
    GenericTestDataWidget editor(plate384, plates);
    GenericTestDataWidget details(plate384, plates);
    QSignalSpy first(&editor, &GenericTestDataWidget::dataNoLongerValid);
    QSignalSpy second(&details, &GenericTestDataWidget::dataNoLongerValid);
    // Stays at -1 if the signal never comes, which no real count can equal.
    int countWhenAnnounced = -1;
    // The lambda runs directly inside removeById(), so it sees the manager at the moment of the
    // announcement: still 2 plates, where a signal sent after the removal would find 1. It refers
    // to local variables, and the connection ends with the editor at the end of this function.
    connect(&editor, &GenericTestDataWidget::dataNoLongerValid, this,
        [&] { countWhenAnnounced = plates->count(); });
    plates->removeById(removedId);
    QCOMPARE(first.count(), firstEmits);
    QCOMPARE(second.count(), secondEmits);
    if (firstEmits)
        QCOMPARE(countWhenAnnounced, 2);
}

void GenericTestDataWidgetTest::renames()
{
    const auto test = build();
    CPlates* plates = test->plates();
    RecordingPage page(plate96, plates);
    // The page hears of this rename too but must keep its name, as the id is not its own. The
    // override still records an entry, so seen starts with the unchanged name.
    plates->rename(plate384, QStringLiteral("Other"));
    QCOMPARE(page.name(), plate96Name());
    plates->rename(plate96, QStringLiteral("Renamed"));
    QCOMPARE(page.name(), QStringLiteral("Renamed"));
    // The override ran through the connection for both renames and saw the refreshed name.
    QCOMPARE(page.seen, QStringList({ plate96Name(), QStringLiteral("Renamed") }));
}

void GenericTestDataWidgetTest::defaultsOfThePageContract()
{
    const auto test = build();
    GenericTestDataWidget page(plate96, test->plates());
    QVERIFY(page.filterValues().isEmpty());
    QVERIFY(page.title().isEmpty());
    // The page has to be reachable as a ToolbarListenerWidget through the meta-object system, not
    // just by C++ inheritance.
    QVERIFY(qobject_cast<ToolbarListenerWidget*>(&page));
}

QTEST_MAIN(GenericTestDataWidgetTest)
#include "tst_generictestdatawidget.moc"
