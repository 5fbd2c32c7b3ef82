// The import of external standards from another test file: files written by the binary writer and
// handed over by a test policy, analytes matched by bead id, unreadable and foreign files, and the
// layout permission at the moment of the copy.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "BinaryFileWriter.h"
#include "BinaryResultsFactory.h"
#include "ImportStandardCurveDialog.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

using namespace TestDocumentFixture;

using Places = QList<QPair<int, int>>;

namespace {

// Answers the open dialog from a queue and serves the files from memory; records what it was asked.
class FilePolicy : public PermissionPolicy
{
public:
    // An address that was not stored here reads as an empty QByteArray, so a missing file and an
    // empty one look the same to the dialog.
    QHash<QUrl, QByteArray> files;
    // Each question takes one answer from the front, so files must be offered in the order in
    // which they are to be picked. An empty queue answers with an empty QUrl, which stands for a
    // cancelled dialog.
    QList<QUrl> answers;
    // The caption, filter and directory of the latest question only; each new one overwrites them.
    QString caption;
    QString filter;
    QUrl directory;

    // Records the question before answering it, so a cancelled pick leaves its caption, filter and
    // directory behind too.
    QUrl getOpenFileUrl(
        QWidget*, const QString& askedCaption, const QUrl& dir, const QString& askedFilter) override
    {
        caption = askedCaption;
        filter = askedFilter;
        directory = dir;
        return answers.isEmpty() ? QUrl() : answers.takeFirst();
    }
    QByteArray readFile(const QUrl& url) override { return files.value(url); }
};

// Runs the real writer into memory, so the dialog reads the same bytes that a saved file would
// hold. A failed write ends the whole run through qFatal, because the QVERIFY macro returns
// without a value and cannot be used in a function that returns one. The bytes are returned by
// value, as the buffer dies here.
QByteArray written(CTest& test)
{
    QBuffer buffer;
    BinaryFileWriter writer(&buffer);
    if (!writer.write(&test, true))
        qFatal("the writer failed");
    return buffer.data();
}

// The shared document under other analyte names, its analytes in swapped bead order: its "TNF alpha"
// (id 1) carries bead 12 and "Interleukin 6" (id 2) bead 27, so a match by name or by id goes wrong.
QSharedPointer<CTest> renamedSource()
{
    auto source = build();
    source->analytes()->rename(il6, QStringLiteral("TNF alpha"));
    source->analytes()->rename(tnf, QStringLiteral("Interleukin 6"));
    // The beads cross over: the analyte il6 of the file now carries bead 27 and tnf bead 12, while
    // a document fresh from build() has 12 on il6 and 27 on tnf. An import by bead must therefore
    // fill il6 from the file's tnf and the other way round.
    source->analytes()->setBeadId(il6, 27);
    source->analytes()->setBeadId(tnf, 12);
    return source;
}

// One open dialog on its own document and policy. A test calls offer() to queue a file, browse()
// to have the dialog pick it, then check() and a click on ok() to import; the remaining helpers
// read back what the dialog shows.
struct DialogFixture
{
    DialogFixture()
        : policy(QSharedPointer<FilePolicy>::create())
        , test(build(policy))
        , dialog(test)
    {
        // The dialog must be shown, since isVisible() is false for a child of a hidden window and
        // warningShown() relies on it.
        dialog.show();
    }

    // Stores the bytes and queues their address for one browse(). Offering the same name again
    // replaces the bytes for both picks.
    void offer(const QString& name, const QByteArray& bytes)
    {
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/data/exports/") + name);
        policy->files.insert(url, bytes);
        policy->answers.append(url);
    }
    // Clicks the real button, which makes the dialog ask the policy and so uses up the next queued
    // answer.
    void browse()
    {
        QTest::mouseClick(
            dialog.findChild<QPushButton*>(QStringLiteral("m_openRawDataFileBtn")), Qt::LeftButton);
    }
    QPushButton* ok() const
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }
    // Null as long as the view has no model, because qobject_cast passes a null pointer through.
    // The tests use this to tell that nothing is on offer.
    QStandardItemModel* tree() const
    {
        return qobject_cast<QStandardItemModel*>(
            dialog.findChild<QTreeView*>(QStringLiteral("treeView"))->model());
    }
    // One text per plate in tree order, the plate name followed by its groups, such as "plate:
    // group, group". The list is empty without a model as well as with a model that has no rows,
    // so tests that care about the difference ask tree() directly.
    QStringList offered() const
    {
        QStringList result;
        if (!tree())
            return result;
        for (int row = 0; row < tree()->rowCount(); ++row) {
            const QStandardItem* plate = tree()->item(row);
            QStringList groups;
            for (int child = 0; child < plate->rowCount(); ++child)
                groups << plate->child(child)->text();
            result << plate->text() + ": " + groups.join(", ");
        }
        return result;
    }
    // Ticks a group through its item, without a click in the view. It needs a browse() that has
    // filled the tree, and both rows count from 0.
    void check(int plateRow, int groupRow)
    {
        tree()->item(plateRow)->child(groupRow)->setCheckState(Qt::Checked);
    }
    bool warningShown() const
    {
        return dialog.findChild<QWidget*>(QStringLiteral("m_analyteMismatchWidget"))->isVisible();
    }
    QString warning() const { return dialog.findChild<QLabel*>(QStringLiteral("m_appendLabel"))->text(); }
    QString fileField() const
    {
        return dialog.findChild<QLineEdit*>(QStringLiteral("m_rawDataFileEdit"))->text();
    }

    // The order of these members matters: the document is built with the policy and the dialog
    // with the document. Destruction runs backwards, so the dialog goes first.
    QSharedPointer<FilePolicy> policy;
    QSharedPointer<CTest> test;
    ImportStandardCurveDialog dialog;
};

} // namespace

// Each test builds its own DialogFixture, so no picks, permissions or imported groups carry over
// from one to the next. A slot ending in _data supplies the rows for the test of the same name.
class ImportStandardCurveDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the first test and also before the _data slots, one of which
    // already builds and writes a document.
    void initTestCase() { startUp(); }
    void startsEmpty();
    void asksThePolicyForATestFile();
    void importsByBeadId();
    void importedGroupsInTreeOrder_data();
    void importedGroupsInTreeOrder();
    void foreignFileKeepsTheEarlierTree();
    void unreadableFileClearsTheOffer_data();
    void unreadableFileClearsTheOffer();
    void laterAnalyteOfABeadWins();
    void refusedLayoutPermissionImportsNothing();
    void emptiedFieldAcceptsNothing();
    void cancelledPickChangesNothing();
    void picture();
};

void ImportStandardCurveDialogTest::startsEmpty()
{
    DialogFixture fixture;
    QCOMPARE(fixture.dialog.windowTitle(), QStringLiteral("Import External Curve"));
    QVERIFY(!fixture.ok()->isEnabled());
    QVERIFY(!fixture.warningShown());
    // No model at all, rather than a model without rows.
    QVERIFY(!fixture.tree());
    QCOMPARE(ImportStandardCurveDialog::resultFileFilter(), QStringLiteral("Tovira Result Files (*.tovira)"));
}

void ImportStandardCurveDialogTest::asksThePolicyForATestFile()
{
    DialogFixture fixture;
    fixture.offer(QStringLiteral("Run 7 (ext).tovira"), written(*renamedSource()));
    fixture.browse();
    QCOMPARE(fixture.policy->caption, QStringLiteral("Open Results File"));
    QCOMPARE(fixture.policy->filter, QStringLiteral("Tovira Result Files (*.tovira)"));
    // The field shows the bare file name, with its spaces and brackets as they are and without the
    // folder.
    QCOMPARE(fixture.fileField(), QStringLiteral("Run 7 (ext).tovira"));
    QCOMPARE(fixture.test->userConfiguration()->lastUsedSaveDirectory(),
        QUrl::fromLocalFile(QStringLiteral("/data/exports/")));
    // The first pick stored its folder in the user configuration; a second pick is needed to see
    // that the next question starts there.
    fixture.offer(QStringLiteral("other.tovira"), written(*renamedSource()));
    fixture.browse();
    QCOMPARE(fixture.policy->directory, QUrl::fromLocalFile(QStringLiteral("/data/exports/")));
}

// Analytes carry other names and ids in the file; each of this test's analytes takes the values of
// the file's analyte with its bead id.
void ImportStandardCurveDialogTest::importsByBeadId()
{
    DialogFixture fixture;
    const auto source = renamedSource();
    fixture.offer(QStringLiteral("source.tovira"), written(*source));
    fixture.browse();
    QVERIFY(fixture.ok()->isEnabled());
    QVERIFY(!fixture.warningShown());
    QCOMPARE(fixture.offered(),
        (QStringList { plate96Name() + ": " + standard96(), plate384Name() + ": " + standard384() }));
    // Row 1 is the 384-well plate and child 0 its standard. The group of the 96-well plate stays
    // unticked, so exactly one name must come back.
    fixture.check(1, 0);
    QTest::mouseClick(fixture.ok(), Qt::LeftButton);
    QCOMPARE(fixture.dialog.result(), int(QDialog::Accepted));
    const QString imported = QStringLiteral("Ext: ") + standard384();
    QCOMPARE(fixture.dialog.importedGroupNames(), QStringList { imported });

    const QMap<QString, CPlateData> external = fixture.test->plates()->externalStandards();
    // Checked first, because value() would return a default plate for an absent name and the
    // comparisons below would then fail without saying why.
    QVERIFY(external.contains(imported));
    const CPlateData& copy = external.value(imported);
    const CPlateData* original = source->plates()->byId(plate384);
    for (const CWellLocation& well : original->wellsInGroup(original->group(standard384()))) {
        // The values are compared crosswise. Bead 12 belongs to il6 in this test and to tnf in the
        // file, so the copy's il6 equals the original's tnf; bead 27 gives the reverse.
        QCOMPARE(copy.well(well).response(il6), original->well(well).response(tnf));
        QCOMPARE(copy.well(well).response(tnf), original->well(well).response(il6));
        QCOMPARE(copy.well(well).expectedConcentration(il6), original->well(well).expectedConcentration(tnf));
    }
    QVERIFY(fixture.test->unusedStandardGroups(experiment).contains(imported));
    // The copy is no command.
    QCOMPARE(fixture.test->undoStack()->count(), 0);
}

void ImportStandardCurveDialogTest::importedGroupsInTreeOrder_data()
{
    QTest::addColumn<Places>("checked");
    QTest::addColumn<QStringList>("names");
    // With nothing ticked, OK still closes the dialog as accepted and the import is simply empty.
    QTest::newRow("none") << Places {} << QStringList {};
    // The second plate is ticked first, yet its group "Ext: Standard 2" is expected last: the
    // names follow the rows of the tree and not the order of ticking.
    QTest::newRow("two plates") << Places { { 1, 0 }, { 0, 0 } }
                                << QStringList { "Ext: Standard 1", "Ext: Standard 2" };
}

void ImportStandardCurveDialogTest::importedGroupsInTreeOrder()
{
    QFETCH(Places, checked);
    QFETCH(QStringList, names);
    DialogFixture fixture;
    fixture.offer(QStringLiteral("source.tovira"), written(*renamedSource()));
    fixture.browse();
    for (const auto& place : checked)
        fixture.check(place.first, place.second);
    QTest::mouseClick(fixture.ok(), Qt::LeftButton);
    QCOMPARE(fixture.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.dialog.importedGroupNames(), names);
    // The keys of a QMap come out sorted whatever the order of insertion, so this line proves
    // which groups arrived; the order of the import is shown by importedGroupNames() above.
    QCOMPARE(fixture.test->plates()->externalStandards().keys(), names);
}

// A file without a shared bead: OK disabled, the warning shown, the earlier file's groups still listed.
void ImportStandardCurveDialogTest::foreignFileKeepsTheEarlierTree()
{
    DialogFixture fixture;
    fixture.offer(QStringLiteral("first.tovira"), written(*renamedSource()));
    fixture.browse();
    const QStringList first = fixture.offered();
    // The foreign document keeps the names and ids of the test's own analytes and differs in its
    // beads alone, so a match by name or id would wrongly accept it.
    auto foreign = build();
    foreign->analytes()->setBeadId(il6, 90);
    foreign->analytes()->setBeadId(tnf, 91);
    fixture.offer(QStringLiteral("foreign.tovira"), written(*foreign));
    fixture.browse();
    QVERIFY(!fixture.ok()->isEnabled());
    QVERIFY(fixture.warningShown());
    QCOMPARE(fixture.warning(), QStringLiteral("No analytes with matching regions found."));
    QCOMPARE(fixture.offered(), first);
    QCOMPARE(fixture.fileField(), QStringLiteral("foreign.tovira"));
}

void ImportStandardCurveDialogTest::unreadableFileClearsTheOffer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The front half still starts like a test file and fails later, during parsing, hence a
    // different message from the two rows below, which are not recognised as test files.
    QByteArray cut = written(*renamedSource());
    cut.truncate(cut.size() / 2);
    QTest::newRow("cut in half") << cut << BinaryResultsFactory::parseErrorText();
    QTest::newRow("no test file") << QByteArray("Well,Analyte,MFI\nA1,IL-6,812\n")
                                  << BinaryResultsFactory::readErrorText();
    QTest::newRow("empty") << QByteArray() << BinaryResultsFactory::readErrorText();
}

// After a good file, an unreadable one leaves nothing of the good one on offer and says why.
void ImportStandardCurveDialogTest::unreadableFileClearsTheOffer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    DialogFixture fixture;
    fixture.offer(QStringLiteral("first.tovira"), written(*renamedSource()));
    fixture.browse();
    QVERIFY(fixture.ok()->isEnabled());
    fixture.offer(QStringLiteral("damaged.tovira"), bytes);
    fixture.browse();
    QVERIFY(!fixture.ok()->isEnabled());
    QVERIFY(!fixture.tree());
    QVERIFY(fixture.warningShown());
    QCOMPARE(fixture.warning(), message);
    QCOMPARE(fixture.fileField(), QStringLiteral("damaged.tovira"));
    // Accepting now (OK is disabled; the dialog's own accept) imports nothing.
    QMetaObject::invokeMethod(&fixture.dialog, "on_buttonBox_accepted");
    // The dialog lives in this thread, so the call by name above runs at once and its effect can
    // be read here.
    QCOMPARE(fixture.dialog.importedGroupNames(), QStringList {});
    QVERIFY(fixture.test->plates()->externalStandards().isEmpty());

    // A good file afterwards offers its groups again.
    fixture.offer(QStringLiteral("again.tovira"), written(*renamedSource()));
    fixture.browse();
    QVERIFY(fixture.ok()->isEnabled());
    QVERIFY(!fixture.warningShown());
    QCOMPARE(fixture.offered().size(), 2);
}

void ImportStandardCurveDialogTest::laterAnalyteOfABeadWins()
{
    DialogFixture fixture;
    auto source = build();
    // Both analytes of the file claim bead 12. The test's il6 looks for that bead and must get the
    // values of tnf, the later of the two.
    source->analytes()->setBeadId(il6, 12);
    source->analytes()->setBeadId(tnf, 12);
    fixture.offer(QStringLiteral("twice.tovira"), written(*source));
    fixture.browse();
    fixture.check(1, 0);
    QTest::mouseClick(fixture.ok(), Qt::LeftButton);
    const CPlateData copy
        = fixture.test->plates()->externalStandards().value(QStringLiteral("Ext: Standard 2"));
    const CPlateData* original = source->plates()->byId(plate384);
    const CWellLocation top(0, 8);
    QCOMPARE(copy.well(top).response(il6), original->well(top).response(tnf));
    // No analyte of the file carries bead 27 any more: TNF-a takes no values.
    QCOMPARE(copy.well(top).response(tnf), 0.0);
}

// Permission 104 is asked when the groups are copied, not only when the page offers the action.
void ImportStandardCurveDialogTest::refusedLayoutPermissionImportsNothing()
{
    DialogFixture fixture;
    fixture.offer(QStringLiteral("source.tovira"), written(*renamedSource()));
    fixture.browse();
    fixture.check(0, 0);
    // Refused only after the file was read and a group ticked, so the refusal can take effect at
    // the copy and nowhere earlier.
    fixture.policy->refuse(SecurityPolicy::EditLayout);
    QTest::mouseClick(fixture.ok(), Qt::LeftButton);
    // Rejected is also the result of a dialog that was never closed; the line shows that the click
    // did not accept.
    QCOMPARE(fixture.dialog.result(), int(QDialog::Rejected));
    QVERIFY(fixture.dialog.importedGroupNames().isEmpty());
    QVERIFY(fixture.test->plates()->externalStandards().isEmpty());
}

void ImportStandardCurveDialogTest::emptiedFieldAcceptsNothing()
{
    DialogFixture fixture;
    fixture.offer(QStringLiteral("source.tovira"), written(*renamedSource()));
    fixture.browse();
    fixture.check(0, 0);
    // The group stays ticked and OK stays clickable, but without a file name nothing is copied.
    // Unlike a refused permission, this ends as accepted.
    fixture.dialog.findChild<QLineEdit*>(QStringLiteral("m_rawDataFileEdit"))->clear();
    QTest::mouseClick(fixture.ok(), Qt::LeftButton);
    QCOMPARE(fixture.dialog.result(), int(QDialog::Accepted));
    QVERIFY(fixture.dialog.importedGroupNames().isEmpty());
    QVERIFY(fixture.test->plates()->externalStandards().isEmpty());
}

void ImportStandardCurveDialogTest::cancelledPickChangesNothing()
{
    DialogFixture fixture;
    fixture.offer(QStringLiteral("source.tovira"), written(*renamedSource()));
    fixture.browse();
    const QStringList offered = fixture.offered();
    fixture.browse(); // the queue is empty: the user cancelled
    QCOMPARE(fixture.fileField(), QStringLiteral("source.tovira"));
    QCOMPARE(fixture.offered(), offered);
    QVERIFY(fixture.ok()->isEnabled());
}

// The dialog with a file's groups on offer and with the warning row, for a person to look at.
void ImportStandardCurveDialogTest::picture()
{
    DialogFixture fixture;
    fixture.offer(QStringLiteral("Luminex run 12.tovira"), written(*renamedSource()));
    fixture.browse();
    fixture.dialog.findChild<QTreeView*>(QStringLiteral("treeView"))->expandAll();
    fixture.check(1, 0);
    const QString folder = QStringLiteral(TOVIRA_BIN_DIR "/../pictures");
    // QPixmap::save() creates no folders, so a missing one would make it fail.
    QDir().mkpath(folder);
    QVERIFY(fixture.dialog.grab().save(folder + QStringLiteral("/import_standard_curve_dialog.png")));
    auto foreign = build();
    foreign->analytes()->setBeadId(il6, 90);
    foreign->analytes()->setBeadId(tnf, 91);
    fixture.offer(QStringLiteral("foreign.tovira"), written(*foreign));
    fixture.browse();
    QVERIFY(
        fixture.dialog.grab().save(folder + QStringLiteral("/import_standard_curve_dialog_mismatch.png")));
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(ImportStandardCurveDialogTest)
#include "tst_importstandardcurvedialog.moc"
