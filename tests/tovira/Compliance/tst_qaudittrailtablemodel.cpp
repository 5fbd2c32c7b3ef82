/*
 * Checks the table view of an audit trail: fixed columns, one row per entry, and contents that
 * follow the trail as commands are pushed and undone. The model only points to the trail and
 * reloads with a full reset on each change, so the tests count resets as well as rows. A model
 * consistency tester is attached where rows come and go, and it turns broken reset or index
 * behaviour into test failures. The model also has to cope with having no trail, either from the
 * start or after the trail is destroyed.
 */
#include "AuditedCommand.h"
#include "QAuditTrail.h"
#include "QAuditTrailTableModel.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

class TestQAuditTrailTableModel : public QObject
{
    Q_OBJECT

private slots:
    void withoutTrail()
    {
        QAuditTrailTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 8);
        // Only horizontal titles exist; row headers and other roles give an invalid variant, which
        // leaves the view to its defaults.
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    void headers()
    {
        QAuditTrailTableModel model;
        QStringList headers;
        for (int c = 0; c < model.columnCount(); ++c)
            headers.append(model.headerData(c, Qt::Horizontal).toString());
        QCOMPARE(headers,
            (QStringList {
                "Signature", "Time", "User", "Computer", "Description", "Entity", "Before", "After" }));
        // Valid sections are 0 to 7, so 8 is the first one past the end.
        QVERIFY(!model.headerData(8, Qt::Horizontal).isValid());
    }

    void followsTheTrailThroughUndoAndRedo()
    {
        QAuditTrail trail;
        trail.setUserName(QStringLiteral("analyst"));
        QAuditTrailTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setAuditTrail(&trail);
        // Attached after setAuditTrail, so a reset from setting the trail is not counted below.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QUndoStack stack;
        int value = 0;
        stack.push(new AuditedCommand(&trail, &value, 7, QStringLiteral("Set replicate")));
        stack.push(new AuditedCommand(&trail, &value, 9, QStringLiteral("Set again")));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 4).data().toString(), QStringLiteral("Set again"));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("analyst"));
        QCOMPARE(model.index(1, 5).data().toString(), QStringLiteral("Plate 1"));
        // The second command starts from what the first one left, so its row reads 7 before and 9
        // after.
        QCOMPARE(model.index(1, 6).data(), QVariant(7));
        QCOMPARE(model.index(1, 7).data(Qt::EditRole), QVariant(9));
        // The time stays a QDateTime instead of becoming text, so the view or a delegate decides
        // on the format.
        QCOMPARE(model.index(1, 1).data().metaType(), QMetaType::fromType<QDateTime>());
        // 33 is Qt::AlignLeft (1) combined with Qt::AlignTop (32).
        QCOMPARE(model.index(0, 3).data(Qt::TextAlignmentRole).toInt(), 33);
        stack.undo();
        QCOMPARE(model.rowCount(), 1);
        // Two pushes and one undo, each with a single reset.
        QCOMPARE(resets.count(), 3);
    }

    void signedEntriesShowTheMark_data()
    {
        QTest::addColumn<bool>("isSigned");
        QTest::newRow("signed") << true;
        QTest::newRow("unsigned") << false;
    }
    void signedEntriesShowTheMark()
    {
        QFETCH(bool, isSigned);
        QAuditTrail trail;
        AuditTrailEntry entry;
        entry.setSigned(isSigned);
        trail.addEntry(entry);
        QAuditTrailTableModel model;
        model.setAuditTrail(&trail);
        const QModelIndex signature = model.index(0, 0);
        // An unsigned entry leaves the cell empty instead of showing a word for it.
        QCOMPARE(signature.data().toString(), isSigned ? QStringLiteral("SIGNED") : QString());
        const QVariant icon = signature.data(Qt::DecorationRole);
        QCOMPARE(icon.isValid(), isSigned);
        // A valid variant could still hold an empty icon, so the icon has to yield a real pixmap
        // as well.
        if (isSigned)
            QVERIFY(!qvariant_cast<QIcon>(icon).pixmap(16, 16).isNull());
        // The mark belongs to the first column alone, even in a signed row.
        QVERIFY(!model.index(0, 2).data(Qt::DecorationRole).isValid());
    }

    void aTrailDeletedUnderTheModelEmptiesIt()
    {
        QAuditTrailTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* trail = new QAuditTrail;
        trail->addEntry(AuditTrailEntry());
        model.setAuditTrail(trail);
        QCOMPARE(model.rowCount(), 1);
        // The model was not told beforehand, so it has to notice the destruction itself. If it
        // kept the old pointer, the row count below would read freed memory.
        delete trail;
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestQAuditTrailTableModel)
#include "tst_qaudittrailtablemodel.moc"
