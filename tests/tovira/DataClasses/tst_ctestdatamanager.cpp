/*
 * Exercises CTestDataManager as an ordered list of records with ids, unique names and change
 * signals. The naming tests compare the manager and CNumberedNamingStrategy with fixed tables and
 * with numberedRule, a slow but simple model of the same rule. The signal tests connect a
 * SignalLog or QSignalSpy after the set-up calls, so only the calls under test are recorded. Each
 * slot starts from an empty manager, which makes the literal ids and positions in the checks
 * predictable. The random test mixes all kinds of change and compares each generated name with the
 * model.
 */
#include "CNumberedNamingStrategy.h"
#include "CTestDataManager.h"
#include "FakeSecurityPolicy.h"
#include "SignalLog.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {
// One log receives all six signals, so a test can check the order between different signals, which
// separate spies would not show. Taking the log also empties it, so each check covers only what
// happened since the last one.
void watchAll(SignalLog& log, CTestDataManager& manager)
{
    log.watch(&manager, &CTestDataManager::dataAdded, "dataAdded");
    log.watch(&manager, &CTestDataManager::aboutToRemoveData, "aboutToRemoveData");
    log.watch(&manager, &CTestDataManager::dataRemoved, "dataRemoved");
    log.watch(&manager, &CTestDataManager::nameChanged, "nameChanged");
    log.watch(&manager, &CTestDataManager::descriptionChanged, "descriptionChanged");
    log.watch(&manager, &CTestDataManager::dataChanged, "dataChanged");
}

// The numbered rule as it is written down: split at every blank, and count on while the last part
// is the running number, else append a blank and the number.
QString numberedRule(const QString& wanted, const QStringList& existing)
{
    // With "Plate 1" and "Plate 2" taken, a wish for "Plate 1" ends in 1, which equals n, so it
    // becomes "Plate 2" and then "Plate 3". With "X" taken, the last part is not 1, so the
    // candidate becomes "X 1", and from there it counts on.
    QString candidate = wanted;
    int n = 1;
    // The loop ends because each pass gives a longer name or a higher number, and the list of
    // existing names is finite.
    while (existing.contains(candidate)) {
        QStringList parts = candidate.split(QLatin1Char(' '));
        // The last part is compared with n and not merely tested for being a number. A taken
        // "Plate 3" therefore becomes "Plate 3 1" and not "Plate 4", since n is still 1.
        if (parts.last() == QString::number(n)) {
            parts.removeLast();
            parts.append(QString::number(++n));
            // Splitting keeps empty parts, so joining restores repeated blanks: "A  1" gives "A",
            // "" and "1", and comes back as "A  2".
            candidate = parts.join(QLatin1Char(' '));
        } else {
            candidate += QLatin1Char(' ') + QString::number(n);
        }
    }
    return candidate;
}
} // namespace

class TestCTestDataManager : public QObject
{
    Q_OBJECT

private slots:
    void numberedNames_data();
    void numberedNames();
    void idsAreStable();
    void addStampsCreatorInsertDoesNot();
    void rename_data();
    void rename();
    void removeSignals();
    void clearSignalsEachRemoval();
    void descriptionAndCreation();
    void lookups();
    void namesFollowTheRuleThroughEveryChange_data();
    void namesFollowTheRuleThroughEveryChange();
    void freedNumbersAreTakenAgain_data();
    void freedNumbersAreTakenAgain();
};

void TestCTestDataManager::numberedNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << QStringList { "Plate 1" } << "Plate 7"
                          << "Plate 7";
    QTest::newRow("Plate 1 taken") << QStringList { "Plate 1" } << "Plate 1"
                                   << "Plate 2";
    QTest::newRow("Plate 1 and 2 taken") << QStringList { "Plate 1", "Plate 2" } << "Plate 1"
                                         << "Plate 3";
    QTest::newRow("X taken") << QStringList { "X" } << "X"
                             << "X 1";
    QTest::newRow("X and X 1 taken") << QStringList { "X", "X 1" } << "X"
                                     << "X 2";
    QTest::newRow("other number") << QStringList { "Plate 3" } << "Plate 3"
                                  << "Plate 3 1";
    // Names are compared with regard to case, so "plate 1" does not block "Plate 1".
    QTest::newRow("case differs") << QStringList { "plate 1" } << "Plate 1"
                                  << "Plate 1";
    QTest::newRow("standard group") << QStringList { "Standard Curve Group 1" } << "Standard Curve Group 1"
                                    << "Standard Curve Group 2";
    QTest::newRow("empty free") << QStringList {} << ""
                                << "";
    // An empty name splits into one empty part, which is not "1", so the result is a blank
    // followed by the number.
    QTest::newRow("empty taken") << QStringList { "" } << ""
                                 << " 1";
    QTest::newRow("double blank") << QStringList { "A  1" } << "A  1"
                                  << "A  2";
}

void TestCTestDataManager::numberedNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    QCOMPARE(CNumberedNamingStrategy().uniqueName(wanted, existing), expected);

    // The same through a manager, whose add names the record so.
    CTestDataManager manager;
    // Adding the existing names directly would let the manager number them. Each record is added
    // under a passing name and then renamed by force, which also allows the empty name that an
    // unforced rename refuses.
    for (const QString& name : existing)
        manager.rename(manager.add(QStringLiteral("tmp")), name, true);
    QCOMPARE(manager.uniqueName(wanted), expected);
    // Asking for a unique name must not reserve it or add a record; otherwise the add below would
    // get the next number.
    QCOMPARE(manager.count(), existing.size());
    const int id = manager.add(wanted);
    QCOMPARE(manager.byId(id)->name(), expected);
}

void TestCTestDataManager::idsAreStable()
{
    CTestDataManager manager;
    QCOMPARE(manager.add("a"), 1);
    QCOMPARE(manager.add("b"), 2);
    // Index 0 holds id 1. Its removal shifts the positions of the others but not their ids, and
    // the next add gets 3 instead of the freed 1.
    manager.removeAt(0);
    QCOMPARE(manager.add("c"), 3);
    QCOMPARE(manager.ids(), (QList<int> { 2, 3 }));
    QCOMPARE(manager.names(), (QStringList { "b", "c" }));
    QCOMPARE(manager.indexOfId(3), 1);
    QCOMPARE(manager.idAt(0), 2);
    QCOMPARE(manager.byId(1), nullptr);
    QCOMPARE(manager.byId(99), nullptr);
    QCOMPARE(manager.indexOfId(1), -1);

    // Ids follow the order of creation and the list follows position, so inserting in front gives
    // 4, 2, 3. Code must not assume that ids are sorted.
    const int inserted = manager.insert(0, "first");
    QCOMPARE(inserted, 4);
    QCOMPARE(manager.ids(), (QList<int> { 4, 2, 3 }));
    QCOMPARE(manager.byId(3)->name(), QStringLiteral("c"));
}

void TestCTestDataManager::addStampsCreatorInsertDoesNot()
{
    CTestDataManager manager;
    // The creator comes from the policy set at the time of the add. The shared pointer keeps the
    // fake alive for as long as the manager may need it.
    manager.setSecurityPolicy(QSharedPointer<SecurityPolicy>(new FakeSecurityPolicy("alice")));
    SignalLog log;
    watchAll(log, manager);

    const int added = manager.add("Item");
    QCOMPARE(manager.byId(added)->createdBy(), QStringLiteral("alice"));
    const int defaulted = manager.addDefault();
    QCOMPARE(manager.byId(defaulted)->name(), QStringLiteral("New Data"));
    // An empty name means the default name when inserting. "New Data" is already held by the
    // record from addDefault, so this one is numbered "New Data 1".
    const int inserted = manager.insert(0, QString());
    QCOMPARE(manager.byId(inserted)->name(), QStringLiteral("New Data 1"));
    QCOMPARE(manager.byId(inserted)->createdBy(), QStringLiteral("USERNAME"));
    // The argument of dataAdded is the position, not the id: two records appended at 0 and 1, then
    // one inserted at 0.
    QCOMPARE(log.take(), (QStringList { "dataAdded(0)", "dataAdded(1)", "dataAdded(0)" }));

    // An empty wanted name stays empty when adding.
    const int empty = manager.add(QString());
    QVERIFY(manager.byId(empty)->name().isEmpty());

    // With no policy set, add still works and the record keeps the creator it was constructed
    // with.
    CTestDataManager withoutPolicy;
    QCOMPARE(withoutPolicy.byId(withoutPolicy.add("x"))->createdBy(), QStringLiteral("USERNAME"));
}

void TestCTestDataManager::rename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("new name") << "Fresh" << false << true;
    // Without force, a name already in the manager is refused even when the record being renamed
    // is the one that holds it. With force the same call succeeds and still signals.
    QTest::newRow("own name") << "Mine" << false << false;
    QTest::newRow("own name forced") << "Mine" << true << true;
    QTest::newRow("other's name") << "Other" << false << false;
    QTest::newRow("other's name forced") << "Other" << true << true;
    QTest::newRow("case differs") << "other" << false << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("empty forced") << "" << true << true;
    // The limit of 100 characters is inclusive: 100 passes and 101 is refused unless forced.
    QTest::newRow("100 characters") << QString(100, 'n') << false << true;
    QTest::newRow("101 characters") << QString(101, 'n') << false << false;
    QTest::newRow("101 characters forced") << QString(101, 'n') << true << true;
}

void TestCTestDataManager::rename()
{
    QFETCH(QString, name);
    QFETCH(bool, force);
    QFETCH(bool, accepted);

    CTestDataManager manager;
    const int id = manager.add("Mine");
    manager.add("Other");
    // The spy is attached after both adds and expects exactly one signal for an accepted rename
    // and none for a refused one. The signal carries the id, where dataAdded carries a position.
    QSignalSpy spy(&manager, &CTestDataManager::nameChanged);
    QCOMPARE(manager.rename(id, name, force), accepted);
    QCOMPARE(manager.byId(id)->name(), accepted ? name : QStringLiteral("Mine"));
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(spy.first().first().toInt(), id);
    // Force overrides the rules for names, but it cannot rename an id that does not exist.
    QVERIFY(!manager.rename(77, name, force));
}

void TestCTestDataManager::removeSignals()
{
    CTestDataManager manager;
    const int id = manager.add("only");
    SignalLog log;
    watchAll(log, manager);
    bool stillThere = false;
    // The slot runs while the signal is being emitted, so it sees the manager in the middle of the
    // removal. Listeners may rely on still finding the record at the given index.
    connect(&manager, &CTestDataManager::aboutToRemoveData, this,
        [&](int index) { stillThere = manager.idAt(index) == id && manager.count() == 1; });

    // The list has one record, so 1 and -1 are just outside it, and id 42 was not given out. Such
    // calls are ignored without a signal.
    manager.removeAt(1);
    manager.removeAt(-1);
    manager.removeById(42);
    QVERIFY(log.take().isEmpty());
    manager.removeAt(0);
    QCOMPARE(log.take(), (QStringList { "aboutToRemoveData(0)", "dataRemoved()" }));
    QVERIFY(stillThere);
    QCOMPARE(manager.count(), 0);
    QVERIFY(manager.ids().isEmpty());
}

void TestCTestDataManager::clearSignalsEachRemoval()
{
    CTestDataManager manager;
    manager.add("a");
    manager.add("b");
    manager.add("c");
    SignalLog log;
    watchAll(log, manager);
    QSignalSpy aboutSpy(&manager, &CTestDataManager::aboutToRemoveData);
    // Clearing goes from the last record to the first, with a pair of signals for each. The
    // announced index is thus valid when it is announced, and no remaining record changes its
    // position in between.
    manager.clear();
    QCOMPARE(log.take(),
        (QStringList { "aboutToRemoveData(2)", "dataRemoved()", "aboutToRemoveData(1)", "dataRemoved()",
            "aboutToRemoveData(0)", "dataRemoved()" }));
    QCOMPARE(aboutSpy.count(), 3);
    QCOMPARE(aboutSpy.at(0).first().toInt(), 2);
    QCOMPARE(aboutSpy.at(2).first().toInt(), 0);
    QCOMPARE(manager.add("d"), 4); // the counter never goes down
}

void TestCTestDataManager::descriptionAndCreation()
{
    CTestDataManager manager;
    const int id = manager.add("x");
    SignalLog log;
    watchAll(log, manager);

    manager.setDescription(id, "about x");
    // Setting the same description again is not a change, and an unknown id is ignored, so three
    // calls leave one signal in the log.
    manager.setDescription(id, "about x");
    manager.setDescription(99, "nobody");
    QCOMPARE(log.take(), QStringList { QStringLiteral("descriptionChanged(%1)").arg(id) });
    QCOMPARE(manager.byId(id)->description(), QStringLiteral("about x"));

    const QDateTime when(QDate(2020, 5, 6), QTime(7, 8), Qt::OffsetFromUTC, -3600);
    // Creator and creation time change silently. A view that shows them gets no signal from the
    // manager and has to read them again.
    manager.setCreatedBy(id, "bob");
    manager.setCreatedOn(id, when);
    manager.setCreatedBy(99, "nobody");
    QVERIFY(log.take().isEmpty());
    QCOMPARE(manager.byId(id)->createdBy(), QStringLiteral("bob"));
    QCOMPARE(manager.byId(id)->createdOn(), when);
}

void TestCTestDataManager::lookups()
{
    CTestDataManager manager;
    manager.add("Alpha");
    manager.add("beta");
    QCOMPARE(manager.indexOfName("beta"), 1);
    QCOMPARE(manager.indexOfName("Beta"), -1);
    QCOMPARE(manager.defaultName(), QStringLiteral("New Data"));
    // The caller owns the record that createItem returns, hence the smart pointer.
    std::unique_ptr<CTestData> item(manager.createItem());
    QCOMPARE(item->createdBy(), QStringLiteral("USERNAME"));
    QCOMPARE(manager.count(), 2); // createItem inserts nothing
    QCOMPARE(manager.uniqueName("Alpha"), QStringLiteral("Alpha 1"));
    QCOMPARE(manager.count(), 2);

    auto existing = std::make_unique<CTestData>();
    existing->setName("Alpha"); // not renamed
    QSignalSpy added(&manager, &CTestDataManager::dataAdded);
    // Ownership passes to the manager, which gives the record the next id but keeps its name and
    // emits no dataAdded. This is the way duplicate names can enter a manager without a forced
    // rename.
    QCOMPARE(manager.insertExisting(1, std::move(existing)), 3);
    QCOMPARE(added.count(), 0);
    QCOMPARE(manager.names(), (QStringList { "Alpha", "Alpha", "beta" }));
}

// Long runs of adds, removals, renames and insertions: every name a manager gives is the one the
// rule gives over the names it holds at that moment, however its index of names has grown.
void TestCTestDataManager::namesFollowTheRuleThroughEveryChange_data()
{
    // Fixed seeds make a run repeatable, so a failing step can be reached again under the same row
    // name.
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 7") << 7u;
    QTest::newRow("seed 42") << 42u;
}

void TestCTestDataManager::namesFollowTheRuleThroughEveryChange()
{
    QFETCH(quint32, seed);
    // The names are chosen to collide with each other's numbered forms: "Plate" runs into "Plate
    // 1", and "Plate 1 1" looks like a name that was numbered already. The empty name and the bare
    // "1" cover the edges of the splitting.
    const QStringList wanted { "Plate 1", "Plate", "Plate 3", "Plate 2", "X 1", "X", "1", "", "Plate 1 1" };
    QRandomGenerator random(seed);
    CTestDataManager manager;
    for (int step = 0; step < 600; ++step) {
        const QString name = wanted.at(random.bounded(int(wanted.size())));
        // The names must be taken before the step changes the manager, because the model and the
        // rename rule below judge the state the call started from.
        const QStringList before = manager.names();
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            const QString expected = numberedRule(name, before);
            QCOMPARE(manager.uniqueName(name), expected);
            QCOMPARE(manager.uniqueName(name), expected); // asking adds nothing
            QCOMPARE(manager.byId(manager.add(name))->name(), expected);
            break;
        }
        case 2: {
            // The bound is exclusive, so adding one allows the position behind the last record,
            // and it keeps the bound above zero for an empty manager.
            const int index = random.bounded(manager.count() + 1);
            const QString expected = numberedRule(name.isEmpty() ? manager.defaultName() : name, before);
            QCOMPARE(manager.byId(manager.insert(index, name))->name(), expected);
            break;
        }
        case 3:
            // The index runs from -1 to the last one. The value -1 removes nothing, which also
            // covers an empty manager.
            manager.removeAt(random.bounded(manager.count() + 1) - 1);
            break;
        case 4: {
            if (manager.count() == 0)
                break;
            const int id = manager.idAt(random.bounded(manager.count()));
            // Half of the renames go to "Plate 1" up to "Plate 29", which frees and fills numbers
            // in the middle of a run.
            const QString newName
                = random.bounded(2) ? name : QStringLiteral("Plate %1").arg(random.bounded(1, 30));
            const bool force = random.bounded(2) == 1;
            // This restates the rename rule for the names used here. The length limit is left out
            // because they are all far shorter than 100 characters.
            const bool accepted = force || (!newName.isEmpty() && !before.contains(newName));
            QCOMPARE(manager.rename(id, newName, force), accepted);
            break;
        }
        case 5: {
            // The name goes in unchanged, so the manager may come to hold it twice. Removing one
            // of the two must then leave the name taken, which later steps check through the
            // model.
            auto record = std::make_unique<CTestData>();
            record->setName(name);
            manager.insertExisting(random.bounded(manager.count() + 1), std::move(record));
            break;
        }
        }
    }
}

// A number freed by a removal or a rename is the one the next equal name takes; the numbers above
// it are taken as before.
void TestCTestDataManager::freedNumbersAreTakenAgain_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::newRow("removed") << false;
    QTest::newRow("renamed") << true;
}

void TestCTestDataManager::freedNumbersAreTakenAgain()
{
    QFETCH(bool, byRename);
    CTestDataManager manager;
    // The same wish forty times fills "Plate 1" to "Plate 40" without a gap.
    for (int i = 1; i <= 40; ++i)
        QCOMPARE(
            manager.byId(manager.add(QStringLiteral("Plate 1")))->name(), QStringLiteral("Plate %1").arg(i));
    const int seventh = manager.indexOfName(QStringLiteral("Plate 7"));
    if (byRename)
        QVERIFY(manager.rename(manager.idAt(seventh), QStringLiteral("Seventh")));
    else
        manager.removeAt(seventh);
    QCOMPARE(manager.byId(manager.add(QStringLiteral("Plate 1")))->name(), QStringLiteral("Plate 7"));
    // With 7 filled again, 1 to 40 are all taken, so the search has to pass the whole run and stop
    // at 41.
    QCOMPARE(manager.byId(manager.add(QStringLiteral("Plate 1")))->name(), QStringLiteral("Plate 41"));
    QCOMPARE(manager.byId(manager.add(QStringLiteral("Plate")))->name(), QStringLiteral("Plate"));
    // "Plate" itself was free for the add before this one. Now it is taken, so counting starts at
    // "Plate 1", finds 1 to 41 in use and gives 42.
    QCOMPARE(manager.byId(manager.add(QStringLiteral("Plate")))->name(), QStringLiteral("Plate 42"));
}

QTEST_GUILESS_MAIN(TestCTestDataManager)
#include "tst_ctestdatamanager.moc"
