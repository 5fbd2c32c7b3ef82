/*
 * Tests how the group registry names, adds and announces groups. A wanted name, or the default
 * name of the type if none is given, is made unique within the registry, and the length limit
 * applies to that final form. The adders return the name really used, which may differ from the
 * wanted one, or an empty string on refusal. Groups are read by index, whereas rename takes an id.
 */
#include "CGroups.h"
#include "SignalLog.h"

#include <QSignalSpy>
#include <QTest>

class TestCGroups : public QObject
{
    Q_OBJECT

private slots:
    void defaultNames_data();
    void defaultNames();
    void addGroupSequence();
    void addNamedGroup();
    void nameLengthRule_data();
    void nameLengthRule();
    void uniqueGroupNameChangesNothing();
    void perRegistryUniqueness();
};

void TestCGroups::defaultNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("standard") << 0 << "Standard Curve Group 1";
    QTest::newRow("control") << 1 << "Control Group 1";
    QTest::newRow("unknown") << 2 << "Unknown Group 1";
    QTest::newRow("blank") << 3 << "Blank Group 1";
}

void TestCGroups::defaultNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    // defaultGroupName is asked without a registry and ends in 1, which is also the name that an
    // empty registry gives its first group.
    QCOMPARE(CGroups::defaultGroupName(type), name);
    CGroups registry;
    QCOMPARE(registry.addGroup(type), name);
    QCOMPARE(registry.groupAt(0)->type(), type);
}

void TestCGroups::addGroupSequence()
{
    CGroups registry;
    SignalLog log;
    log.watch(&registry, &CTestDataManager::dataAdded, "dataAdded");
    log.watch(&registry, &CTestDataManager::nameChanged, "nameChanged");

    QCOMPARE(registry.addGroup(CGroupData::Standard), QStringLiteral("Standard Curve Group 1"));
    // The number goes up because the name is taken. The control group below starts at 1 again,
    // since its default name has a different stem.
    QCOMPARE(registry.addGroup(CGroupData::Standard), QStringLiteral("Standard Curve Group 2"));
    QCOMPARE(registry.addGroup(CGroupData::Control), QStringLiteral("Control Group 1"));
    // dataAdded carries the index (0, 1, 2), while the ids are 1, 2, 3, so the two must not be
    // mixed up. No nameChanged is logged: the final name is not given by a later rename.
    QCOMPARE(log.take(), (QStringList { "dataAdded(0)", "dataAdded(1)", "dataAdded(2)" }));
    QCOMPARE(registry.ids(), (QList<int> { 1, 2, 3 }));

    const QList<CGroupData> groups = registry.groups();
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(1).name(), QStringLiteral("Standard Curve Group 2"));
    QCOMPARE(groups.at(2).type(), int(CGroupData::Control));
    QCOMPARE(groups.at(2).icon().cacheKey(), CGroupData::iconForType(CGroupData::Control).cacheKey());
    QCOMPARE(groups.at(0).createdBy(), QStringLiteral("USERNAME")); // the adders stamp no creator
    QVERIFY(registry.parent() == nullptr);
}

void TestCGroups::addNamedGroup()
{
    CGroups registry;
    QCOMPARE(registry.addNamedGroup(CGroupData::Unknown, QString()), QStringLiteral("Unknown Group 1"));
    QCOMPARE(registry.addNamedGroup(CGroupData::Unknown, "Std"), QStringLiteral("Std"));
    // Names are unique across types: an Unknown group already holds "Std", so the Standard group
    // becomes "Std 1".
    QCOMPARE(registry.addNamedGroup(CGroupData::Standard, "Std"), QStringLiteral("Std 1"));
    QCOMPARE(registry.groupAt(2)->type(), int(CGroupData::Standard));
    QCOMPARE(registry.indexOfName("Std 1"), 2);
}

void TestCGroups::nameLengthRule_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected"); // empty: refused

    const QString hundred(100, 'g');
    QTest::newRow("100 characters") << QStringList {} << hundred << hundred;
    QTest::newRow("101 characters") << QStringList {} << QString(101, 'g') << QString();
    // The wanted 100 characters would fit, but the name is taken, and adding " 1" makes 102, so
    // the group is refused.
    QTest::newRow("unique form too long") << QStringList { hundred } << hundred << QString();
    // 98 characters plus " 1" make exactly 100, which is still allowed.
    QTest::newRow("unique form fits")
        << QStringList { QString(98, 'g') } << QString(98, 'g') << QString(98, 'g') + " 1";
}

void TestCGroups::nameLengthRule()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);

    CGroups registry;
    for (const QString& name : existing)
        QCOMPARE(registry.addNamedGroup(CGroupData::Standard, name), name);
    // Attached after the existing groups are in, so it counts only the addition under test.
    QSignalSpy added(&registry, &CTestDataManager::dataAdded);
    // Announced only for the refused rows, because Qt Test fails a row whose expected message does
    // not come.
    if (expected.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Group name refused"));
    const QString name = registry.addNamedGroup(CGroupData::Standard, wanted);
    QCOMPARE(name, expected);
    QCOMPARE(registry.count(), existing.size() + (expected.isEmpty() ? 0 : 1));
    QCOMPARE(added.count(), expected.isEmpty() ? 0 : 1);
    if (!expected.isEmpty()) {
        // The name a restore would give by rename is acceptable too: rename away and back.
        const int id = registry.idAt(registry.indexOfName(name));
        QVERIFY(registry.rename(id, "temporary"));
        QVERIFY(registry.rename(id, name));
    }
}

void TestCGroups::uniqueGroupNameChangesNothing()
{
    CGroups registry;
    registry.addGroup(CGroupData::Control);
    QSignalSpy added(&registry, &CTestDataManager::dataAdded);
    // Only proposes a name: "Control Group 1" is taken, so 2 is offered, but nothing is added or
    // reserved. The count stays at 1 and no signal is sent.
    QCOMPARE(registry.uniqueGroupName(CGroupData::Control, QString()), QStringLiteral("Control Group 2"));
    QCOMPARE(registry.uniqueGroupName(CGroupData::Control, "Mine"), QStringLiteral("Mine"));
    QCOMPARE(registry.count(), 1);
    QCOMPARE(added.count(), 0);
}

void TestCGroups::perRegistryUniqueness()
{
    CGroups plateGroups, externalStandards;
    // Uniqueness ends at the registry, so both can hold "Shared" without a number being added.
    QCOMPARE(plateGroups.addNamedGroup(CGroupData::Standard, "Shared"), QStringLiteral("Shared"));
    QCOMPARE(externalStandards.addNamedGroup(CGroupData::Standard, "Shared"), QStringLiteral("Shared"));
}

QTEST_MAIN(TestCGroups)
#include "tst_cgroups.moc"
