/*
 * Tests documents that are small on disk and can be huge once expanded, at three levels. First the
 * generator's compressed blocks are expanded by qUncompress and compared with the plain bytes of
 * their runs. Then each shape is written to a file and read through RovurIriFactory, which has to
 * give a test or a refusal with the expected reason. Last, a main window that already holds a test
 * is asked to open refused files and has to keep that test unchanged. initTestCase writes the
 * run.ozr the window starts with.
 */
#include "../Shell/ShellTestSupport.h"
#include "CPlates.h"
#include "CTest.h"
#include "CraftedInstrumentFiles.h"
#include "InstrumentFileGenerator.h"
#include "MainWorkspace.h"
#include "RovurIriFactory.h"
#include "RovurIriLimits.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace CraftedInstrumentFiles;
using namespace ShellTest;

namespace {

// Writes the runs out in full as the expected expansion, so the runs of the block test have to
// stay small enough to hold in memory.
QByteArray concatenated(const QList<Run>& runs)
{
    QByteArray out;
    for (const Run& run : runs) {
        for (qint64 i = 0; i < run.count; ++i)
            out += run.unit;
    }
    return out;
}

// The opening of the refusal for a document too large as a whole. The rest of that message is left
// out of the comparison, so the tests look for this part with contains.
QString larger()
{
    return QStringLiteral("its document passes ");
}

} // namespace

// Instrument files crafted to expand: the generator's blocks are what zlib expands, and every shape
// opens or is refused through the reader the main window picks, leaving the open test as it was.
class tst_CraftedInstrumentFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blocksExpandToTheirRuns_data();
    void blocksExpandToTheirRuns();
    void shapes_data();
    void shapes();
    void refusedInTheWindow_data();
    void refusedInTheWindow();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Holds run.ozr and the file each row writes; a row overwrites the file of the row before.
    QTemporaryDir m_dir;
};

// Writes the file that refusedInTheWindow opens its window with: one 96-well plate, compressed
// with qCompress.
void tst_CraftedInstrumentFiles::initTestCase()
{
    isolateAndStartUp();
    QVERIFY(m_dir.isValid());
    QVERIFY(InstrumentFiles::writeFile(path(QStringLiteral("run.ozr")),
        qCompress(InstrumentFiles::documentXml(
            { InstrumentFiles::standardPlate(QStringLiteral("P1"), 96, true) }, {}))));
}

void tst_CraftedInstrumentFiles::blocksExpandToTheirRuns_data()
{
    QTest::addColumn<QList<Run>>("runs");
    QTest::newRow("literals only") << QList<Run> { { "<test/>" } };
    QTest::newRow("nothing") << QList<Run> {};
    // Deflate copies 3 to 258 bytes at a time. With the first byte of a run as a literal, 259
    // bytes leave one full copy, 260 leave one byte over, 261 two, and 520 leave two full copies
    // and the shortest copy of 3.
    QTest::newRow("one byte, copies of every remainder") << QList<Run> { { "a" }, { "x", 258 + 1 },
        { "y", 258 + 2 }, { "z", 258 + 3 }, { "w", 2 * 258 + 4 }, { "b" } };
    // Units of 4, 10 and 2 bytes need different distances within one block; the last run is 6
    // bytes in all.
    QTest::newRow("units of different distances")
        << QList<Run> { { "<u >", 1000 }, { "</u>", 1000 }, { "0123456789", 77 }, { "ab", 3 } };
    // The first unit has 32769 bytes but stands once, so it needs no copy of itself. The second
    // has exactly 32768, the farthest back a deflate copy can reach, and repeats.
    QTest::newRow("unit at the largest distance")
        << QList<Run> { { QByteArray(32768, 'q') + "!", 1 }, { QByteArray(32767, 'r') + "?", 5 } };
    // At 32769 bytes the previous repeat starts one byte beyond deflate's reach, so it cannot be
    // copied from its own distance.
    QTest::newRow("unit past the largest distance") << QList<Run> { { QByteArray(32768, 's') + "!", 3 } };
    QByteArray bytes;
    // Gives each of the 256 byte values a use, so a wrong code for a single one shows.
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    QTest::newRow("every byte value") << QList<Run> { { bytes, 40 }, { bytes.left(100), 1 } };
    QTest::newRow("96-well block") << QList<Run> { { wellBlock96(), 9 } };
}

// zlib, through qUncompress, is the reference: it checks the block's codes and its checksum.
void tst_CraftedInstrumentFiles::blocksExpandToTheirRuns()
{
    QFETCH(QList<Run>, runs);
    const QByteArray expected = concatenated(runs);
    const QByteArray block = compressedDocument(runs);
    QCOMPARE(qUncompress(block), expected);
    // The prefix is put together by hand, high byte first, since matching output does not by
    // itself prove that the declared size is exact.
    const auto declared = (quint32(uchar(block.at(0))) << 24) | (quint32(uchar(block.at(1))) << 16)
        | (quint32(uchar(block.at(2))) << 8) | quint32(uchar(block.at(3)));
    QCOMPARE(qsizetype(declared), expected.size());
}

void tst_CraftedInstrumentFiles::shapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("reason");

    using namespace RovurIriLimits;
    using namespace InstrumentFiles;
    // Turns a size in millions of bytes into a number of whole blocks, rounded down.
    const auto blocks = [](qint64 megabytes) { return megabytes * 1000000 / wellBlock96().size(); };
    const QString wellsOfAPlate = QStringLiteral("a plate lists more than %1 wells").arg(maxPlateWells);
    const QString headerEntries
        = QStringLiteral("its test information holds more than %1 header entries").arg(maxHeaderEntries);
    const QString locationsOfAPlate
        = QStringLiteral("the groups of a plate list more than %1 wells").arg(maxPlateWells);
    const QString nesting = QStringLiteral("its elements nest deeper than %1 levels").arg(maxDocumentDepth);
    const QString plates = QStringLiteral("it holds more than %1 plates").arg(maxDocumentPlates);
    const QString pairs = QStringLiteral("its curves are paired with more than %1 sample groups in all")
                              .arg(maxSampleGroupPairs);
    // The same element is refused for two reasons: at 4 MB by the bound on one text, at 250 MB by
    // the size of the whole document.
    QTest::newRow("description, 4 MB")
        << longDescription(4000000) << false
        << QStringLiteral("its element \"description\" holds more than %1 characters").arg(maxTextChars);
    QTest::newRow("description, 250 MB") << longDescription(250000000) << false << larger();
    // Blanks carry no content, so 4 MB of them open and 250 MB fail on the document's size.
    QTest::newRow("blanks, 4 MB") << blanksInTest(4000000) << true << QString();
    QTest::newRow("blanks, 250 MB") << blanksInTest(250000000) << false << larger();
    QTest::newRow("96-well block, 4 MB") << repeatedWellBlock(blocks(4)) << false << wellsOfAPlate;
    QTest::newRow("96-well block, 128 MB") << repeatedWellBlock(blocks(128)) << false << wellsOfAPlate;
    QTest::newRow("header entries, 80 thousand") << manyHeaderEntries(80000) << false << headerEntries;
    QTest::newRow("header entries, 8 million") << manyHeaderEntries(8000000) << false << headerEntries;
    QTest::newRow("locations, 100 thousand") << manyLocations(100000) << false << locationsOfAPlate;
    QTest::newRow("locations, 10 million") << manyLocations(10000000) << false << locationsOfAPlate;
    QTest::newRow("nested elements, 100 thousand") << nestedUnknownElements(100000) << false << nesting;
    QTest::newRow("nested elements, a million") << nestedUnknownElements(1000000) << false << nesting;
    QTest::newRow("entity references, a thousand")
        << entityReferences(1000) << false << QStringLiteral("it declares a document type");
    QTest::newRow("entity references, 10 thousand")
        << entityReferences(10000) << false << QStringLiteral("it declares a document type");
    QTest::newRow("attributes, 10 thousand") << manyAttributes(
        10000) << false << QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes);
    QTest::newRow("attributes, 30 thousand") << manyAttributes(
        30000) << false << QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes);
    QTest::newRow("repeated set fields, 10 thousand") << repeatedSetFields(10000) << true << QString();
    QTest::newRow("repeated set fields, a million") << repeatedSetFields(1000000) << false << larger();
    // The pair stands on both sides of the bound: 384 opens, 385 fails with the reason for too
    // many wells listed.
    QTest::newRow("size changes, 384") << sizeChanges(maxPlateWells) << true << QString();
    QTest::newRow("size changes, 385") << sizeChanges(maxPlateWells + 1) << false << wellsOfAPlate;

    // As much as the bounds let through opens.
    QTest::newRow("unknown elements, 100 thousand") << unknownElements(100000) << true << QString();
    QTest::newRow("unknown elements, a million") << unknownElements(1000000) << true << QString();
    QTest::newRow("replicate sets of 96, one plate")
        << replicateSetWells(1, 96, maxRawSignalValues) << true << QString();
    QTest::newRow("replicate sets of 96, 8 plates")
        << replicateSetWells(8, 96, maxRawSignalValues) << true << QString();
    QTest::newRow("replicate sets of 384, 8 plates")
        << replicateSetWells(8, maxPlateWells, maxRawSignalValues) << true << QString();
    QTest::newRow("single-well groups, 2 plates") << singleWellGroups(2) << true << QString();
    QTest::newRow("single-well groups, most plates")
        << singleWellGroups(maxDocumentPlates) << true << QString();
    QTest::newRow("single-well groups, one plate more")
        << singleWellGroups(maxDocumentPlates + 1) << false << plates;
    QTest::newRow("empty plates, most") << emptyPlates(maxDocumentPlates) << true << QString();
    QTest::newRow("empty plates, one more") << emptyPlates(maxDocumentPlates + 1) << false << plates;
    QTest::newRow("copied fullest plates, 10") << copiedFullestPlates(10) << true << QString();
    QTest::newRow("sample groups, 20 curves of 384")
        << pairedSampleGroups(1, 20, maxPlateWells) << true << QString();
    QTest::newRow("sample groups, 64 experiments of 64 curves of 2")
        << pairedSampleGroups(64, 64, 2) << true << QString();
    // Whole curves of maxPlateWells groups: the division rounds down, so this count stays within
    // the pair bound and one curve more passes it.
    QTest::newRow("sample groups, most pairs")
        << pairedSampleGroups(1, maxSampleGroupPairs / maxPlateWells, maxPlateWells) << true << QString();
    QTest::newRow("sample groups, a curve more")
        << pairedSampleGroups(1, maxSampleGroupPairs / maxPlateWells + 1, maxPlateWells) << false << pairs;
    QTest::newRow("one curve, most groups") << curveSampleGroups(maxSampleGroupPairs) << true << QString();
    QTest::newRow("one curve, one group more")
        << curveSampleGroups(maxSampleGroupPairs + 1) << false << pairs;
    // Sixteen texts of a sixteenth of the bound, less one character each, leave at least 16
    // characters of it free; the seventeenth goes past.
    QTest::newRow("long audit texts, most")
        << longAuditTexts(16, maxKeptTextChars / 16 - 1) << true << QString();
    QTest::newRow("long audit texts, one more")
        << longAuditTexts(17, maxKeptTextChars / 16 - 1) << false
        << QStringLiteral("its texts hold more than %1 characters in all").arg(maxKeptTextChars);
    QTest::newRow("audit entries, most") << copiedAuditEntries(maxAuditEntries) << true << QString();
    QTest::newRow("audit entries, one more")
        << copiedAuditEntries(maxAuditEntries + 1) << false
        << QStringLiteral("its audit trail holds more than %1 entries").arg(maxAuditEntries);
}

// Runs a row through the factory as a file on disk. A refusal shows as a null test together with a
// message; an opened file leaves the message empty.
void tst_CraftedInstrumentFiles::shapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    QFETCH(QString, reason);
    // Every shape is a small file.
    QVERIFY(bytes.size() < 1024 * 1024);
    QVERIFY(InstrumentFiles::writeFile(path(QStringLiteral("shape.ozr")), bytes));
    RovurIriFactory factory;
    factory.extractResults(QUrl::fromLocalFile(path(QStringLiteral("shape.ozr"))));
    QCOMPARE(bool(factory.test()), opens);
    if (opens) {
        QVERIFY(factory.message().isEmpty());
    } else {
        QVERIFY2(factory.message().contains(reason), qPrintable(factory.message()));
        QVERIFY(factory.message().startsWith(QStringLiteral("This file was not opened: ")));
    }
}

// The numbers in several reasons are spelled out here (384, 10000, 8 and 200), so a change of
// those bounds in RovurIriLimits has to be made here too. Both suffixes, ozr and ozt, are used.
void tst_CraftedInstrumentFiles::refusedInTheWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseBytes"); // a file of this size holding nothing, when not 0
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("reason");
    QTest::newRow("description") << longDescription(250000000) << qint64(0) << "ozr" << larger();
    QTest::newRow("blanks") << blanksInTest(250000000) << qint64(0) << "ozr" << larger();
    QTest::newRow("96-well block") << repeatedWellBlock(200) << qint64(0) << "ozr"
                                   << QStringLiteral("a plate lists more than 384 wells");
    QTest::newRow("header entries") << manyHeaderEntries(8000000) << qint64(0) << "ozt"
                                    << QStringLiteral(
                                           "its test information holds more than 10000 header entries");
    QTest::newRow("nested elements") << nestedUnknownElements(100000) << qint64(0) << "ozt"
                                     << QStringLiteral("its elements nest deeper than 8 levels");
    QTest::newRow("plates past the most") << emptyPlates(RovurIriLimits::maxDocumentPlates + 1) << qint64(0)
                                          << "ozr" << QStringLiteral("it holds more than 200 plates");
    // No bytes are stored for this row; refusedInTheWindow grows the file to one byte over the
    // bound.
    QTest::newRow("file larger than a document")
        << QByteArray() << RovurIriLimits::maxDocumentFileBytes + 1 << "ozr"
        << QStringLiteral("it holds %1 bytes, more than the %2 of an instrument file")
               .arg(RovurIriLimits::maxDocumentFileBytes + 1)
               .arg(RovurIriLimits::maxDocumentFileBytes);
}

void tst_CraftedInstrumentFiles::refusedInTheWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseBytes);
    QFETCH(QString, suffix);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("crafted.") + suffix);
    QVERIFY(InstrumentFiles::writeFile(file, bytes));
    // Growing by resize writes no data, so on a file system with sparse files the row takes almost
    // no disk space.
    if (sparseBytes > 0)
        QVERIFY(QFile::resize(file, sparseBytes));

    MainWorkspace window(QSharedPointer<ScriptedPolicy>::create(), path(QStringLiteral("run.ozr")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSharedPointer<CTest> before = window.test();
    QVERIFY(before);
    const QString title = window.windowTitle();
    const QString plateName = before->plates()->at(0)->name();

    // The answer is set up before openFile, as a modal box would otherwise wait for a press that
    // does not come.
    ModalAnswerer answers;
    answers.press(QMessageBox::Ok);
    // openFile gives true here although the file is refused; the refusal shows in the box.
    QVERIFY(window.openFile(QUrl::fromLocalFile(file)));
    QCOMPARE(answers.seen.size(), 1);
    QVERIFY2(answers.seen.at(0).startsWith(QStringLiteral("Error loading file|This file was not opened: ")),
        qPrintable(answers.seen.at(0)));
    QVERIFY2(answers.seen.at(0).contains(reason), qPrintable(answers.seen.at(0)));
    // Comparing the pointers shows that the window still holds the very same object, and the
    // checks after it that its plate count, plate name and modified state are as they were.
    QCOMPARE(window.test(), before);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(before->plates()->count(), 1);
    QCOMPARE(before->plates()->at(0)->name(), plateName);
    QVERIFY(!before->isModified());
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    // The grown file is over 4 GB, so its size is compared and its bytes are not read into memory.
    if (sparseBytes > 0)
        QCOMPARE(read.size(), sparseBytes);
    else
        QCOMPARE(read.readAll(), bytes);
}

// The window test needs a full application, so the guiless main does not do.
QTEST_MAIN(tst_CraftedInstrumentFiles)
#include "tst_craftedinstrumentfiles.moc"
