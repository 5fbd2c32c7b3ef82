/*
 * Checks that undo commands and an audit trail stay in step: running a command writes an entry,
 * undoing it takes that entry away again, and a redo writes a fresh one. Most cases drive the
 * trail through a QUndoStack, which calls redo on push, so no entry is added by hand. Others call
 * the trail directly to pin down what it does with ready-made entries and when it is empty.
 * Objects live on the stack of each test, with the trail declared before the undo stack so that it
 * outlives the commands pointing to it.
 */
#include "AuditedCommand.h"
#include "QAuditTrail.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

class TestQAuditTrail : public QObject
{
    Q_OBJECT

private slots:
    void recordsOnRedoAndRemovesOnUndo()
    {
        QAuditTrail trail;
        trail.setUserName(QStringLiteral("analyst"));
        trail.setComputerName(QStringLiteral("bench-7"));
        // The spy starts after the two setters, so it counts only what the command and its undo
        // cause.
        QSignalSpy changed(&trail, &QAuditTrail::auditTrailChanged);
        QUndoStack stack;
        int value = 1;

        // These two readings bracket the push, which gives the entry's own time a lower and an
        // upper bound.
        const QDateTime before = QDateTime::currentDateTime();
        stack.push(new AuditedCommand(&trail, &value, 5, QStringLiteral("Set dilution")));
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(value, 5);
        QCOMPARE(trail.entries().size(), 1);
        QCOMPARE(changed.count(), 1);

        // A copy, not a reference, because the undo below removes the stored entry and its time is
        // still needed for comparison with the redo.
        const AuditTrailEntry entry = trail.entries().first();
        QVERIFY(!entry.isSigned());
        QCOMPARE(entry.user(), QStringLiteral("analyst"));
        QCOMPARE(entry.computer(), QStringLiteral("bench-7"));
        QCOMPARE(entry.entity(), QStringLiteral("Plate 1"));
        QCOMPARE(entry.description(), QStringLiteral("Set dilution"));
        QCOMPARE(entry.before(), QVariant(1));
        QCOMPARE(entry.after(), QVariant(5));
        // The entry keeps a fixed offset from UTC: the local offset when it was written.
        QVERIFY(entry.time().timeSpec() == Qt::OffsetFromUTC || entry.time().timeSpec() == Qt::UTC);
        QCOMPARE(entry.time().offsetFromUtc(), before.offsetFromUtc());
        // One millisecond of slack on each side absorbs rounding between separate clock readings.
        QVERIFY(entry.time() >= before.addMSecs(-1) && entry.time() <= after.addMSecs(1));

        stack.undo();
        QCOMPARE(value, 1);
        QVERIFY(trail.entries().isEmpty());
        // The removal signals too: one change for the push and one for the undo make 2.
        QCOMPARE(changed.count(), 2);

        // Waits until the clock has moved past the first entry. Without this, a redo within the
        // same millisecond would get an equal time and the strict comparison below would fail.
        QTRY_VERIFY(QDateTime::currentDateTime() > entry.time());
        stack.redo();
        QCOMPARE(trail.entries().size(), 1);
        QVERIFY(trail.entries().first().time() > entry.time());
    }

    // An empty trail must neither fail nor signal, since views would otherwise refresh for no
    // change.
    void removeOnEmptyTrailDoesNothing()
    {
        QAuditTrail trail;
        QSignalSpy changed(&trail, &QAuditTrail::auditTrailChanged);
        trail.removeLastEntry();
        QVERIFY(trail.entries().isEmpty());
        QCOMPARE(changed.count(), 0);
    }

    // Children of an auditable parent leave the parent's single entry; children of a plain
    // parent each leave their own, in order.
    void nestedCommands_data()
    {
        QTest::addColumn<bool>("auditableParent");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("auditable parent") << true << QStringList { QStringLiteral("Optimise") };
        QTest::newRow("plain parent") << false
                                      << QStringList { QStringLiteral("Outlier A1"),
                                             QStringLiteral("Outlier A2"), QStringLiteral("Outlier A3") };
    }
    void nestedCommands()
    {
        QFETCH(bool, auditableParent);
        QFETCH(QStringList, expected);
        QAuditTrail trail;
        QUndoStack stack;
        int a = 0, b = 0, c = 0;
        // The parent has no value of its own to change, hence the null target. The stack takes
        // ownership of it on push.
        QUndoCommand* parent = auditableParent
            ? static_cast<QUndoCommand*>(new AuditedCommand(&trail, nullptr, 0, QStringLiteral("Optimise")))
            : new QUndoCommand(QStringLiteral("Toggle outliers"));
        // Passing the parent hands over ownership and makes these run in creation order when the
        // parent is redone, so none of them is pushed separately.
        new AuditedCommand(&trail, &a, 1, QStringLiteral("Outlier A1"), parent);
        new AuditedCommand(&trail, &b, 1, QStringLiteral("Outlier A2"), parent);
        new AuditedCommand(&trail, &c, 1, QStringLiteral("Outlier A3"), parent);

        trail.addEntry(AuditTrailEntry()); // an entry from before must survive the undo
        stack.push(parent);
        QCOMPARE(a + b + c, 3);
        QStringList descriptions;
        // Skips the entry added beforehand, leaving only what the push wrote.
        for (const AuditTrailEntry& entry : trail.entries().mid(1))
            descriptions.append(entry.description());
        QCOMPARE(descriptions, expected);

        stack.undo();
        QCOMPARE(a + b + c, 0);
        // The undo must take back exactly as many entries as the push wrote: 2 to 1 under the
        // auditable parent, 4 to 1 under the plain one.
        QCOMPARE(trail.entries().size(), 1);
    }

    void addEntryAppendsUnchanged()
    {
        QAuditTrail trail;
        // Differs from the signer below, so a trail that stamped its own user on added entries
        // would be caught.
        trail.setUserName(QStringLiteral("trail user"));
        AuditTrailEntry signature;
        signature.setSigned(true);
        signature.setUser(QStringLiteral("signer"));
        signature.setDescription(QStringLiteral("Approved by A B"));
        signature.setBefore(QStringLiteral("---"));
        // An offset of 3600 seconds makes this 10:00 local, 09:00 UTC.
        const QDateTime when(QDate(2024, 3, 1), QTime(10, 0), Qt::OffsetFromUTC, 3600);
        signature.setTime(when);
        QSignalSpy changed(&trail, &QAuditTrail::auditTrailChanged);
        trail.addEntry(signature);
        QCOMPARE(changed.count(), 1);
        const AuditTrailEntry stored = trail.entries().first();
        QVERIFY(stored.isSigned());
        QCOMPARE(stored.user(), QStringLiteral("signer"));
        QCOMPARE(stored.time(), when);
        // QDateTime equality compares instants, so a time converted to another offset would pass
        // the line above. The offset needs its own check.
        QCOMPARE(stored.time().offsetFromUtc(), 3600);
        QCOMPARE(stored.before(), QVariant(QStringLiteral("---")));
        QVERIFY(!stored.after().isValid());
        // With an entry present, both values come from the last entry and not from the trail's
        // current user or clock.
        QCOMPARE(trail.lastModifiedBy(), QStringLiteral("signer"));
        QCOMPARE(trail.lastModified(), when);
    }

    // With no entry to ask, the trail falls back to its own user name and the current time.
    void lastModifiedOfAnEmptyTrail()
    {
        QAuditTrail trail;
        trail.setUserName(QStringLiteral("owner"));
        QCOMPARE(trail.lastModifiedBy(), QStringLiteral("owner"));
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime modified = trail.lastModified();
        // The two clock readings differ slightly, so 2 seconds either way is accepted.
        QVERIFY(qAbs(modified.msecsTo(before)) < 2000);
        QCOMPARE(modified.offsetFromUtc(), before.offsetFromUtc());
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestQAuditTrail)
#include "tst_qaudittrail.moc"
