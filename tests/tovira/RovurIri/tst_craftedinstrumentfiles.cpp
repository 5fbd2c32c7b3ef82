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

QByteArray concatenated(const QList<Run>& runs)
{
    QByteArray out;
    for (const Run& run : runs) {
        for (qint64 i = 0; i < run.count; ++i)
            out += run.unit;
    }
    return out;
}

QString larger()
{
    return QStringLiteral("bytes, more than the %1 the instrument writes for a plate")
        .arg(RovurIriLimits::maxDocumentBytes);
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
    QTemporaryDir m_dir;
};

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
    QTest::newRow("one byte, copies of every remainder") << QList<Run> { { "a" }, { "x", 258 + 1 },
        { "y", 258 + 2 }, { "z", 258 + 3 }, { "w", 2 * 258 + 4 }, { "b" } };
    QTest::newRow("units of different distances")
        << QList<Run> { { "<u >", 1000 }, { "</u>", 1000 }, { "0123456789", 77 }, { "ab", 3 } };
    QTest::newRow("unit at the largest distance")
        << QList<Run> { { QByteArray(32768, 'q') + "!", 1 }, { QByteArray(32767, 'r') + "?", 5 } };
    QTest::newRow("unit past the largest distance") << QList<Run> { { QByteArray(32768, 's') + "!", 3 } };
    QByteArray bytes;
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
    const auto blocks = [](qint64 megabytes) { return megabytes * 1000000 / wellBlock96().size(); };
    QTest::newRow("description, 4 MB")
        << longDescription(4000000) << false
        << QStringLiteral("its element \"description\" holds more than %1 characters").arg(maxTextChars);
    QTest::newRow("description, 250 MB") << longDescription(250000000) << false << larger();
    QTest::newRow("blanks, 4 MB") << blanksInTest(4000000) << true << QString();
    QTest::newRow("blanks, 250 MB") << blanksInTest(250000000) << false << larger();
    QTest::newRow("96-well block, 4 MB") << repeatedWellBlock(
        blocks(4)) << false << QStringLiteral("a plate lists more than %1 wells").arg(maxPlateWells);
    QTest::newRow("96-well block, 128 MB") << repeatedWellBlock(blocks(128)) << false << larger();
    QTest::newRow("header entries, 80 thousand")
        << manyHeaderEntries(80000) << false
        << QStringLiteral("its test information holds more than %1 header entries").arg(maxHeaderEntries);
    QTest::newRow("header entries, 8 million") << manyHeaderEntries(8000000) << false << larger();
    QTest::newRow("locations, 100 thousand")
        << manyLocations(100000) << false
        << QStringLiteral("the groups of a plate list more than %1 wells").arg(maxPlateWells);
    QTest::newRow("locations, 10 million") << manyLocations(10000000) << false << larger();
    QTest::newRow("nested elements, 100 thousand") << nestedUnknownElements(
        100000) << false << QStringLiteral("its elements nest deeper than %1 levels").arg(maxDocumentDepth);
    QTest::newRow("nested elements, a million") << nestedUnknownElements(1000000) << false << larger();
    QTest::newRow("entity references, a thousand")
        << entityReferences(1000) << false << QStringLiteral("it declares a document type");
    QTest::newRow("entity references, 10 thousand")
        << entityReferences(10000) << false << QStringLiteral("it declares a document type");
    QTest::newRow("attributes, 10 thousand") << manyAttributes(
        10000) << false << QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes);
    QTest::newRow("attributes, 30 thousand") << manyAttributes(
        30000) << false << QStringLiteral("a tag holds more than %1 bytes").arg(maxTagBytes);

    // As much as the bounds let through opens.
    QTest::newRow("unknown elements, 100 thousand") << unknownElements(100000) << true << QString();
    QTest::newRow("unknown elements, a million") << unknownElements(1000000) << true << QString();
    QTest::newRow("replicate sets of 96, one plate")
        << replicateSetWells(1, maxReplicateWells, maxRawSignalValues) << true << QString();
    QTest::newRow("replicate sets of 96, 8 plates")
        << replicateSetWells(8, maxReplicateWells, maxRawSignalValues) << true << QString();
    QTest::newRow("replicate sets of 97") << replicateSetWells(1, maxReplicateWells + 1,
        0) << false << QStringLiteral("a replicate set holds more than %1 wells").arg(maxReplicateWells);
    QTest::newRow("single-well groups, 2 plates") << singleWellGroups(2) << true << QString();
    QTest::newRow("single-well groups, 20 plates")
        << singleWellGroups(maxDocumentPlates) << true << QString();
    QTest::newRow("single-well groups, 21 plates")
        << singleWellGroups(maxDocumentPlates + 1) << false
        << QStringLiteral("it holds more than %1 plates").arg(maxDocumentPlates);
    QTest::newRow("sample groups, 20 curves of 384")
        << pairedSampleGroups(1, maxSampleGroupPairs / maxCurveSampleGroups, maxCurveSampleGroups) << true
        << QString();
    QTest::newRow("sample groups, 64 experiments of 64 curves")
        << pairedSampleGroups(maxExperiments, maxExperimentCurves, 1) << true << QString();
    QTest::newRow("sample groups, 64 experiments of 64 curves of 2")
        << pairedSampleGroups(maxExperiments, maxExperimentCurves, 2) << false
        << QStringLiteral("its curves are paired with more than %1 sample groups in all")
               .arg(maxSampleGroupPairs);
}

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

void tst_CraftedInstrumentFiles::refusedInTheWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("reason");
    QTest::newRow("description") << longDescription(250000000) << "ozr" << larger();
    QTest::newRow("blanks") << blanksInTest(250000000) << "ozr" << larger();
    QTest::newRow("96-well block") << repeatedWellBlock(200) << "ozr"
                                   << QStringLiteral("a plate lists more than 384 wells");
    QTest::newRow("header entries") << manyHeaderEntries(8000000) << "ozt" << larger();
    QTest::newRow("nested elements") << nestedUnknownElements(100000) << "ozt"
                                     << QStringLiteral("its elements nest deeper than 8 levels");
    QTest::newRow("file larger than a document")
        << QByteArray(RovurIriLimits::maxDocumentFileBytes + 1, 'z') << "ozr"
        << QStringLiteral("it holds %1 bytes, more than the %2 of an instrument file")
               .arg(RovurIriLimits::maxDocumentFileBytes + 1)
               .arg(RovurIriLimits::maxDocumentFileBytes);
}

void tst_CraftedInstrumentFiles::refusedInTheWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("crafted.") + suffix);
    QVERIFY(InstrumentFiles::writeFile(file, bytes));
    const QByteArray onDisk = bytes;

    MainWorkspace window(QSharedPointer<ScriptedPolicy>::create(), path(QStringLiteral("run.ozr")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSharedPointer<CTest> before = window.test();
    QVERIFY(before);
    const QString title = window.windowTitle();
    const QString plateName = before->plates()->at(0)->name();

    ModalAnswerer answers;
    answers.press(QMessageBox::Ok);
    QVERIFY(window.openFile(QUrl::fromLocalFile(file)));
    QCOMPARE(answers.seen.size(), 1);
    QVERIFY2(answers.seen.at(0).startsWith(QStringLiteral("Error loading file|This file was not opened: ")),
        qPrintable(answers.seen.at(0)));
    QVERIFY2(answers.seen.at(0).contains(reason), qPrintable(answers.seen.at(0)));
    QCOMPARE(window.test(), before);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(before->plates()->count(), 1);
    QCOMPARE(before->plates()->at(0)->name(), plateName);
    QVERIFY(!before->isModified());
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), onDisk);
}

QTEST_MAIN(tst_CraftedInstrumentFiles)
#include "tst_craftedinstrumentfiles.moc"
