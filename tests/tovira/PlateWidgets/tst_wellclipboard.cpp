// The "CopyWells" clipboard: its bytes, offsets from the anchor, pastes within a page, between
// quadrant and whole-plate pages and between two tests, and clipboard data from other programs.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "../common/ViewInput.h"
#include "PlateEditorWidget.h"
#include "QPlateMapModel.h"
#include "QPlateTableView.h"
#include "QWellPlateWidget.h"
#include "WellClipboard.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <limits>

using namespace TestDocumentFixture;

namespace {

// Ties a test document to a shown editor page on one of its plates. Two instances built on the
// same document share its plates and its undo stack, which is how a copy from one page can be
// pasted into another below.
struct Page
{
    QSharedPointer<CTest> test;
    PlateEditorWidget page;

    // The test member is declared before the page, so it is initialized first. The page has to be
    // given that member and not the parameter, which is empty after the move.
    Page(QSharedPointer<CTest> document, int plate,
        CWellLocation::LocationType type = CWellLocation::WholePlate)
        : test(std::move(document))
        , page(plate, test, nullptr, type)
    {
        // The clicks sent later need cells with a real place on the screen, so the page gets a
        // fixed size and is waited for until it is exposed.
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }
    QPlateTableView* view() const { return page.plateMap()->tableView(); }
    QModelIndex cell(int row, int column) const { return page.plateMap()->model()->index(row, column); }
    // Uses the row and column of the plate name directly as grid coordinates. That fits
    // whole-plate pages only; a quadrant page has to go through the overload with numbers.
    QModelIndex cell(const QString& name) const
    {
        return cell(CWellLocation(name).row(), CWellLocation(name).column());
    }
    // The order of the list matters. The plain click on the first cell starts a new selection, and
    // the clicks with Ctrl add the others to it one by one, so the first name becomes the anchor
    // of a copy. The list must not be empty.
    void select(const QStringList& cells)
    {
        view()->setFocus();
        ViewInput::click(view(), cell(cells.first()));
        for (int i = 1; i < cells.size(); ++i)
            ViewInput::click(view(), cell(cells.at(i)), Qt::ControlModifier);
        ViewInput::releaseModifiers(view()->viewport());
    }
    // Reads the document and not the view, so the name is in plate coordinates on quadrant pages
    // too. The plate id must exist, as the result of the lookup is used unchecked.
    CWellData well(const QString& name, int plate) const
    {
        return test->plates()->byId(plate)->well(CWellLocation(name));
    }
};

QByteArray clipboardBytes()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Gives an empty array both when the clipboard holds nothing and when it holds other formats
    // only.
    return data ? data->data(WellClipboard::mimeType()) : QByteArray();
}

void putOnClipboard(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(WellClipboard::mimeType(), bytes);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// A version-17 stream of one QVariantMap written by Qt itself, as any program may write one.
QByteArray qtStream(const QVariantMap& map)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version has to be set before the first write and match the reader's, since it governs
    // how the values are laid out.
    stream.setVersion(17);
    // Wrapping the map in a QVariant puts a type id and a null flag in front of it. The streams
    // written by hand further down start with the same header.
    stream << QVariant(map);
    return bytes;
}

// Makes a well whose concentration and dilution stand under analyte id 1 only. The type and the
// numbers are not checked here, so the same helper yields valid wells and wells that the decoder
// must refuse.
CWellData pastedWell(int type, int replicate, double expected, double dilution)
{
    CWellData well;
    // The cast takes any integer, which lets the rows below ask for group types such as 7 or -1.
    CGroupData group { CGroupData::GroupType(type) };
    group.setName(QStringLiteral("Foreign"));
    well.setGroup(group);
    well.setReplicateGroup(replicate);
    well.setExpectedConcentration(expected, 1);
    well.setDilutionFactor(dilution, 1);
    well.setSampleId(QStringLiteral("from elsewhere"));
    return well;
}

} // namespace

// Each slot makes its own documents, so the one thing the slots share is the system clipboard, and
// that is cleared after every slot and every data row.
class WellClipboardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void cleanup() { QGuiApplication::clipboard()->clear(); }
    void bytesReadByQt();
    void readsPlainQtStreams();
    void offsets_data();
    void offsets();
    void quadrantToWholePlate();
    void betweenTests_data();
    void betweenTests();
    void carriesLayoutOnly();
    void twoPastesTwoSteps();
    void hostileBytes_data();
    void hostileBytes();
    void forgedCountCostsNothing();
    void capAtGridSize();
    void withoutPermission();
};

// Qt's own reader sees the map of the format: points, wells (as CWellData) and the analytes.
void WellClipboardTest::bytesReadByQt()
{
    Page page(build(), plate96);
    // B3 is clicked first and so becomes the anchor, although A5 lies above it.
    page.select({ "B3", "A5" });
    page.page.copyWells();
    QDataStream stream(clipboardBytes());
    stream.setVersion(17);
    QVariant root;
    stream >> root;
    // Checked before the map is looked at, because a read that broke off would leave default
    // values behind and the later comparisons would point at the wrong cause.
    QCOMPARE(stream.status(), QDataStream::Ok);
    const QVariantMap map = root.toMap();
    // In a point x is the column and y the row. From B3 to A5 it is two columns right and one row
    // up, hence (2, -1).
    QCOMPARE(map.value("points").toList(), QVariantList({ QPoint(0, 0), QPoint(2, -1) }));
    const QVariantList wells = map.value("wells").toList();
    QCOMPARE(wells.size(), 2);
    // Wells stand in the order of the points: index 0 is B3, the control, and index 1 is A5, the
    // sample.
    QCOMPARE(wells.at(1).value<CWellData>().sampleId(), QStringLiteral("S-01"));
    QCOMPARE(wells.at(0).value<CWellData>().group().name(), control96());
    QCOMPARE(wells.at(0).value<CWellData>().expectedConcentration(il6), 100.0);
    const QVariantList analytes = map.value("analytes").toList();
    QCOMPARE(analytes.size(), 2);
    // An analyte travels with both its bead and its name, since a paste into another test may have
    // to match it by either one.
    QCOMPARE(analytes.at(1).toMap().value("beadId").toInt(), 27);
    QCOMPARE(analytes.at(1).toMap().value("name").toString(), tnfName());
}

// Data of the plain format, without analytes, is read too (values keep their analyte ids).
void WellClipboardTest::readsPlainQtStreams()
{
    // The point (1, 0) is one column to the right, so a paste at F1 puts the second well in F2.
    const QByteArray bytes = qtStream({ { "points", QVariantList { QPoint(0, 0), QPoint(1, 0) } },
        { "wells",
            QVariantList { QVariant::fromValue(pastedWell(2, 1, 0.0, 5.0)),
                QVariant::fromValue(pastedWell(2, 1, 0.0, 5.0)) } } });
    WellClipboard::Content content;
    QVERIFY(WellClipboard::decode(bytes, &content));
    // With no analyte list there is nothing to match ids by, so the dilution of 5.0 written under
    // id 1 is expected under id 1 again after the paste.
    QVERIFY(!content.hasAnalytes);
    QCOMPARE(content.points.size(), 2);
    Page page(build(), plate96);
    putOnClipboard(bytes);
    page.select({ "F1" });
    page.page.pasteWells();
    QCOMPARE(page.test->undoStack()->text(0), QStringLiteral("Paste Well Data"));
    QCOMPARE(page.well("F2", plate96).dilutionFactor(1), 5.0);
    QCOMPARE(page.well("F2", plate96).group().name(), QStringLiteral("Foreign - Copy"));
    QCOMPARE(page.well("F2", plate96).group().type(), int(CGroupData::Unknown));
}

void WellClipboardTest::offsets_data()
{
    QTest::addColumn<QStringList>("copied"); // in selection order; the first range's top-left is the anchor
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QStringList>("written"); // target wells, in the order of the copied wells; "" dropped
    QTest::newRow("B2 then C3, pasted at H12")
        << QStringList { "B2", "C3" } << "H12" << QStringList { "H12", "" };
    QTest::newRow("B2 then C3, pasted at E7")
        << QStringList { "B2", "C3" } << "E7" << QStringList { "E7", "F8" };
    // D4 is clicked first and is the anchor, so B2 has the offset of two rows up and two columns
    // left. Pasted at E5 it lands in C3.
    QTest::newRow("lower range first, above the anchor")
        << QStringList { "D4", "B2" } << "E5" << QStringList { "E5", "C3" };
    // The same offset from A1 would give row -2 and column -2, so the second well is dropped while
    // the first is still written.
    QTest::newRow("lower range first, above the grid")
        << QStringList { "D4", "B2" } << "A1" << QStringList { "A1", "" };
    // C1 lies two columns left of its anchor C3, and column 1 of the target has nothing to its
    // left.
    QTest::newRow("left of the grid") << QStringList { "C3", "C1" } << "G1" << QStringList { "G1", "" };
}

void WellClipboardTest::offsets()
{
    QFETCH(QStringList, copied);
    QFETCH(QString, anchor);
    QFETCH(QStringList, written);
    // Copied from the 96-well plate, pasted into the 384-well plate's whole-plate page of another
    // page of the same test, whose wells E5..H12 are free.
    auto test = build();
    Page source(test, plate96);
    Page target(test, plate384);
    source.select(copied);
    source.page.copyWells();
    target.select({ anchor });
    target.page.pasteWells();
    // One step for the whole paste, however many wells it writes, and none for the copy, as both
    // pages share this stack.
    QCOMPARE(test->undoStack()->count(), 1);
    int groupedWrites = 0;
    for (int i = 0; i < copied.size(); ++i) {
        if (written.at(i).isEmpty())
            continue;
        const CWellData from = test->plates()->byId(plate96)->well(CWellLocation(copied.at(i)));
        const CWellData to = target.well(written.at(i), plate384);
        // A copied well of no group clears its target.
        const bool grouped = from.group().type() != CGroupData::Blank;
        groupedWrites += grouped;
        QCOMPARE(to.group().name(), grouped ? from.group().name() + QStringLiteral(" - Copy") : QString());
        QCOMPARE(to.group().type(), from.group().type());
        QCOMPARE(to.sampleId(), from.sampleId());
        // The same analyte id serves on both sides because source and target belong to one test.
        QCOMPARE(to.expectedConcentration(il6), from.expectedConcentration(il6));
    }
    // Nothing else on the plate joined a copied group.
    int grouped = 0;
    // Counts the copied groups over the whole plate. A grouped well that should have been dropped
    // but landed elsewhere would make this count larger than the writes expected above.
    for (const CWellLocation& well : test->plates()->byId(plate384)->wellLocations())
        grouped
            += test->plates()->byId(plate384)->well(well).group().name().endsWith(QLatin1String(" - Copy"));
    QCOMPARE(grouped, groupedWrites);
}

// Grid offsets are kept: two plate rows apart in a quadrant (one grid row) land one row apart.
void WellClipboardTest::quadrantToWholePlate()
{
    auto test = build();
    Page quadrant(test, plate384, CWellLocation::Quadrant3);
    Page whole(test, plate384);
    // Quadrant 3 cell (4, 8) is J17, cell (5, 8) is L17.
    quadrant.view()->setFocus();
    // A quadrant shows every second row and column of the plate. In quadrant 3 cell (4, 8) is
    // plate row 2*4+1 = 9 and column 2*8 = 16, counted from zero, which is J17.
    ViewInput::click(quadrant.view(), quadrant.cell(4, 8));
    ViewInput::click(quadrant.view(), quadrant.cell(5, 8), Qt::ControlModifier);
    ViewInput::releaseModifiers(quadrant.view()->viewport());
    quadrant.page.copyWells();
    whole.select({ "A1" });
    whole.page.pasteWells();
    QCOMPARE(whole.well("A1", plate384).sampleId(), QStringLiteral("P-01"));
    QCOMPARE(whole.well("B1", plate384).sampleId(), QStringLiteral("P-02"));
    // J17 and L17 are two plate rows apart. If the copy had kept that distance, the second well
    // would be here and not in B1.
    QCOMPARE(whole.well("C1", plate384).group().type(), int(CGroupData::Blank));

    // And back: from the whole plate into quadrant 2, where one grid row is two plate rows.
    whole.select({ "A1", "B1" });
    whole.page.copyWells();
    Page second(test, plate384, CWellLocation::Quadrant2);
    second.view()->setFocus();
    // The offset of one grid row is now applied on a grid whose rows are two plate rows apart, so
    // neighbours A1 and B1 end up in E16 and G16.
    ViewInput::click(second.view(), second.cell(2, 7));
    second.page.pasteWells();
    // Quadrant 2 cell (2, 7) is plate E16, cell (3, 7) is G16.
    QCOMPARE(second.well("E16", plate384).sampleId(), QStringLiteral("P-01"));
    QCOMPARE(second.well("G16", plate384).sampleId(), QStringLiteral("P-02"));
}

void WellClipboardTest::betweenTests_data()
{
    QTest::addColumn<QStringList>("targetAnalytes"); // name:bead, in the target's id order
    QTest::addColumn<QList<double>>("expected"); // the pasted control well's concentration per target id
    // The source's IL-6 (bead 12) is 400 and TNF-a (bead 27) is 150 at A3.
    QTest::newRow("same analytes, other order")
        << QStringList { "TNF-a:27", "IL-6:12" } << QList<double> { 150, 400 };
    // No name agrees with the source, so the values can only arrive by way of the beads 27 and 12.
    QTest::newRow("renamed, matched by bead")
        << QStringList { "TNF alpha:27", "Interleukin 6:12" } << QList<double> { 150, 400 };
    // Both targets have bead 1, which fits neither source analyte and does not tell the two apart,
    // so the names have to decide.
    QTest::newRow("beads unset, matched by name")
        << QStringList { "TNF-a:1", "IL-6:1" } << QList<double> { 150, 400 };
    // IL-10 has no counterpart in the source and stays at 0, while the source's 400 for IL-6 has
    // nowhere to go.
    QTest::newRow("target lacks one") << QStringList { "IL-10:40", "TNF-a:27" } << QList<double> { 0, 150 };
}

// Concentrations follow the analyte, not the id each test gave it; values of analytes the target
// lacks are dropped.
void WellClipboardTest::betweenTests()
{
    QFETCH(QStringList, targetAnalytes);
    QFETCH(QList<double>, expected);
    Page source(build(), plate96);
    auto other = newTest();
    other->setDataType(QStringLiteral("Generic"));
    // The analytes are added in the order of the row, so the ids read back later line up with the
    // list of expected values. Each entry is split at its colon into name and bead.
    for (const QString& entry : std::as_const(targetAnalytes)) {
        const int id = other->analytes()->add(entry.section(QLatin1Char(':'), 0, 0));
        other->analytes()->setBeadId(id, entry.section(QLatin1Char(':'), 1).toInt());
    }
    const int plate = other->plates()->addDefault();
    Page target(other, plate);
    source.select({ "A3", "A4" });
    source.page.copyWells();
    target.select({ "C3" });
    target.page.pasteWells();
    // Adding analytes and a plate left no undo steps in the new test, so the single step here is
    // the paste.
    QCOMPARE(other->undoStack()->count(), 1);
    const CWellData pasted = target.well("C3", plate);
    QCOMPARE(pasted.group().name(), QStringLiteral("Control 1 - Copy"));
    const QList<int> ids = other->analytes()->ids();
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(pasted.expectedConcentration(ids.at(i)), expected.at(i));
    // No value under an id the target does not have.
    for (int id : pasted.expectedConcentrations().keys())
        QVERIFY(ids.contains(id));
    // A4 was copied along with A3 and lies one column to its right, so its values must be in C4,
    // translated in the same way.
    QCOMPARE(target.well("C4", plate).expectedConcentration(ids.last()), expected.last());
}

void WellClipboardTest::carriesLayoutOnly()
{
    auto test = build();
    // The outlier mark is set before the copy. Without it the check for no outlier in the copied
    // well would prove nothing.
    test->plates()->setOutlier(plate96, CWellLocation(QStringLiteral("A5")), true, il6);
    Page page(test, plate96);
    page.select({ "A5" });
    page.page.copyWells();
    WellClipboard::Content content;
    QVERIFY(WellClipboard::decode(clipboardBytes(), &content));
    const CWellData copied = content.wells.first();
    QCOMPARE(copied.sampleId(), QStringLiteral("S-01"));
    QCOMPARE(copied.replicateGroup(), 11);
    QCOMPARE(copied.group().name(), unknown96());
    QCOMPARE(copied.dilutionFactor(tnf), 2.0);
    QCOMPARE(copied.response(il6), 0.0);
    QVERIFY(!copied.isOutlier(il6));
    QCOMPARE(copied.runStatus(), 0);
    // The plate itself does have a response for A5, so the 0.0 in the copied well means that the
    // value was left out and not that there was none.
    QVERIFY(test->plates()->byId(plate96)->well(CWellLocation(QStringLiteral("A5"))).response(il6) > 0.0);
}

void WellClipboardTest::twoPastesTwoSteps()
{
    Page page(build(), plate96);
    page.select({ "A1", "A2" });
    page.page.copyWells();
    page.select({ "E7" });
    page.page.pasteWells();
    page.select({ "G7" });
    page.page.pasteWells();
    QUndoStack* stack = page.test->undoStack();
    // Two pastes in a row carry the same text and still must not merge into one step.
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->text(0), QStringLiteral("Paste Well Data"));
    QCOMPARE(stack->text(1), QStringLiteral("Paste Well Data"));
    QVERIFY(page.well("G8", plate96).group().type() == CGroupData::Standard);
    // Takes back the second paste alone: G8 is empty again while E8, from the first, keeps its
    // group. The second column is checked, so the paste is seen to reach beyond its anchor.
    stack->undo();
    QVERIFY(page.well("G8", plate96).group().type() == CGroupData::Blank);
    QVERIFY(page.well("E8", plate96).group().type() == CGroupData::Standard);
    stack->undo();
    QVERIFY(page.well("E8", plate96).group().type() == CGroupData::Blank);
}

void WellClipboardTest::hostileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Tells whether the stream decodes as a whole. This is separate from the number of wells
    // accepted: a sound stream holding one bad well is readable and yields 0 wells.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("wells"); // wells accepted
    const QVariant point = QPoint(0, 0);
    // Group type 1 is a control, which the test relies on when it checks the well that was pasted.
    const QVariant good = QVariant::fromValue(pastedWell(1, 2, 5.0, 1.0));
    auto map = [](const QVariant& p, const QVariant& w) {
        return qtStream({ { "points", QVariantList { p } }, { "wells", QVariantList { w } } });
    };
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("text") << QByteArray("A1\t12\nB1\t4\n") << false << 0;
    // The map's header and count take 9 bytes, the key "points" 16 and the header of its value 5.
    // The cut at 30 therefore falls just before the length of the list.
    QTest::newRow("cut short") << map(point, good).left(30) << false << 0;
    QTest::newRow("a string, not a map") << [] {
        QByteArray b;
        QDataStream s(&b, QIODevice::WriteOnly);
        s.setVersion(17);
        s << QVariant(QStringLiteral("points"));
        return b;
    }() << false << 0;
    QTest::newRow("valid well") << map(point, good) << true << 1;
    QTest::newRow("group type 7") << map(point, QVariant::fromValue(pastedWell(7, 1, 5.0, 1.0))) << true << 0;
    QTest::newRow("group type -1") << map(point, QVariant::fromValue(pastedWell(-1, 1, 5.0, 1.0))) << true
                                   << 0;
    QTest::newRow("negative replicate")
        << map(point, QVariant::fromValue(pastedWell(0, -3, 5.0, 1.0))) << true << 0;
    // 1 << 30 is 1073741824, which is positive and fits an int, so only an upper limit can refuse
    // it.
    QTest::newRow("huge replicate") << map(point, QVariant::fromValue(pastedWell(0, 1 << 30, 5.0, 1.0)))
                                    << true << 0;
    QTest::newRow("negative concentration")
        << map(point, QVariant::fromValue(pastedWell(0, 1, -5.0, 1.0))) << true << 0;
    // NaN compares false with every number, so a mere test for values below zero would let it
    // pass.
    QTest::newRow("NaN concentration")
        << map(point, QVariant::fromValue(pastedWell(0, 1, std::nan(""), 1.0))) << true << 0;
    QTest::newRow("infinite dilution")
        << map(point, QVariant::fromValue(pastedWell(2, 1, 0.0, std::numeric_limits<double>::infinity())))
        << true << 0;
    QTest::newRow("point that is text") << map(QStringLiteral("0,0"), good) << true << 0;
    // A value of another user type makes the whole stream unreadable, unlike the text in the row
    // above, which costs only its own pair.
    QTest::newRow("other user type") << map(point, QVariant::fromValue(CWellLocation(1, 1))) << false << 0;
    QTest::newRow("map of a million entries") << [] {
        QByteArray b;
        QDataStream s(&b, QIODevice::WriteOnly);
        // Just the header and the count, 9 bytes in all, with no entry behind them.
        s << quint32(8) << qint8(0) << quint32(1000000);
        return b;
    }() << false << 0;
    QTest::newRow("lists nested too deep")
        << qtStream({ { "points", QVariantList { QVariantList { QVariantList { QVariantList { 1 } } } } } })
        << false << 0;
}

// Nothing that is not a valid well reaches the plate, and a paste with nothing valid pushes nothing.
void WellClipboardTest::hostileBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(int, wells);
    WellClipboard::Content content;
    QCOMPARE(WellClipboard::decode(bytes, &content), readable);
    QCOMPARE(content.wells.size(), wells);
    // Points and wells are dropped in pairs, so the two lists stay equally long and can be read by
    // one index.
    QCOMPARE(content.points.size(), wells);

    Page page(build(), plate96);
    // A copy of the plate from before the paste, since the pointer would show the plate as it is
    // afterwards.
    const CPlateData before = *page.test->plates()->byId(plate96);
    putOnClipboard(bytes);
    page.select({ "G9" });
    page.page.pasteWells();
    // A paste with no valid well must not leave an empty step for the user to undo.
    QCOMPARE(page.test->undoStack()->count(), wells > 0 ? 1 : 0);
    if (wells == 0)
        QCOMPARE(page.well("G9", plate96), before.well(CWellLocation(QStringLiteral("G9"))));
    else
        QCOMPARE(page.well("G9", plate96).group().type(), int(CGroupData::Control));
}

// A list that claims four billion entries ends with the bytes behind it.
void WellClipboardTest::forgedCountCostsNothing()
{
    // QVariantMap of one entry "points" whose list claims 0xFFFFFFFF elements and holds one.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(17);
    // The single element is a complete point (1, 2), after which the stream ends. The reader has
    // to stop there instead of making room for 4294967295 entries.
    stream << quint32(8) << qint8(0) << quint32(1) << QStringLiteral("points") << quint32(9) << qint8(0)
           << quint32(0xFFFFFFFFu) << quint32(25) << qint8(0) << qint32(1) << qint32(2);
    WellClipboard::Content content;
    QVERIFY(!WellClipboard::decode(bytes, &content));
    // Even the one point that was complete is not handed out once the read has failed.
    QVERIFY(content.points.isEmpty());
}

void WellClipboardTest::capAtGridSize()
{
    QVariantList points;
    QVariantList wells;
    for (int i = 0; i < 1000; ++i) {
        // Thirty points to a row keep the 1000 offsets distinct, the last being (9, 33), so none
        // could be dropped as a duplicate.
        points.append(QPoint(i % 30, i / 30));
        wells.append(QVariant::fromValue(pastedWell(2, 1, 0.0, 2.0)));
    }
    WellClipboard::Content content;
    QVERIFY(WellClipboard::decode(qtStream({ { "points", points }, { "wells", wells } }), &content));
    // Too many wells are no error: decoding succeeds and the surplus is left out.
    QCOMPARE(content.wells.size(), WellClipboard::maxWells);
    // Pairs go as far as the shorter list.
    wells = wells.mid(0, 3);
    QVERIFY(WellClipboard::decode(qtStream({ { "points", points }, { "wells", wells } }), &content));
    // The content still holds the wells of the first decode when it is passed in again, so a
    // result of 3 also shows that decoding replaces them and does not append.
    QCOMPARE(content.wells.size(), 3);
}

void WellClipboardTest::withoutPermission()
{
    auto policy = QSharedPointer<PermissionPolicy>::create();
    Page page(build(policy), plate96);
    page.select({ "A1", "A2" });
    page.page.copyWells();
    // Refused only after the copy, so the clipboard is filled and the paste alone meets the
    // refusal.
    policy->refuse(104);
    page.select({ "E7" });
    page.page.pasteWells();
    QCOMPARE(page.test->undoStack()->count(), 0);
    QVERIFY(page.well("E7", plate96).group().type() == CGroupData::Blank);
}

// The pages are widgets and need the application object that this macro creates. The moc file is
// included because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(WellClipboardTest)
#include "tst_wellclipboard.moc"
