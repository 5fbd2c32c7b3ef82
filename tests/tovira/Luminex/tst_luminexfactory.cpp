/*
 * Opens xPONENT CSV exports and damaged or foreign files through LuminexFactory and checks the
 * CTest, the message and the warning that come back. Tests on real exports take expected values
 * from three sources: constants in the data rows, the raw text of the file, or a second reading of
 * the unedited export. The text helpers edit or cut a copy of an export in a temporary directory,
 * so the originals are never written. A refused file gives a null test, while a file cut short
 * gives a test together with a warning. Tests on real exports skip when the files are absent.
 */
#include "XPonentExportBuilder.h"

#include "BioPlexExcelReader.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "LuminexFactory.h"
#include "XPonentCsvReader.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The macro has to be a string literal, since the compiler joins it to the subdirectory. The
// closing slash lets the tests append a bare file name.
const QString externalDir = QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/");

// The cells of the raw line that follows the line starting with the marker, split without the
// reader: these exports quote every cell and hold no quote inside one.
QStringList rawCells(const QString& path, const QString& marker, const QString& lineStart)
{
    QFile file(path);
    // An unreadable file and a line that is not found both give an empty list, so a caller has to
    // check the size before it indexes the cells.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Set by the marker line and not cleared by the next section, so the first matching line
    // anywhere after the marker is returned. The marker and the line start are compared with the
    // raw text, so callers pass them with their quotes.
    bool inSection = false;
    while (!file.atEnd()) {
        // Trimming takes the line break away, which leaves the closing quote as the last character
        // for the cut of one character at each end below. Splitting at quote, comma, quote keeps
        // the comma inside a cell: "1(1,A1)","S1","52" gives 1(1,A1), S1 and 52.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(marker))
            inSection = true;
        else if (inSection && line.startsWith(lineStart))
            return line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
    }
    return {};
}

QSharedPointer<CTest> open(LuminexFactory& factory, const QString& path)
{
    // The extraction has finished when this call returns, so the result can be asked for at once.
    // The pointer is null when the factory refused the file; its message and warning stay with the
    // factory for the caller to read.
    factory.extractResults(QUrl::fromLocalFile(path));
    return factory.test();
}

// A line of a real export without its quotes, to find its first cells by.
QByteArray plain(const QByteArray& line)
{
    // The replacement works in place, hence the copy. Once the quotes are gone, a comma inside a
    // cell looks like a separator, so the result serves for comparing the start of a line and not
    // for counting cells.
    return QByteArray(line).replace('"', "");
}

bool opensSection(const QByteArray& plainLine, const QByteArray& name)
{
    // The name has to end where the cell ends: at a comma, a line break or the end of the line.
    // Otherwise a section whose longer name begins with the same text would match too. The size is
    // compared first so that at() is not called past the end.
    const QByteArray start = "DataType:," + name;
    return plainLine.startsWith(start)
        && (plainLine.size() == start.size() || QByteArray(",\r\n").contains(plainLine.at(start.size())));
}

// A real export as other programs or flavours leave it: its CRC lines removed, its checksum line
// rewritten as another program writes one, and the sections that the newer software's flavour
// does not write ("Avg Net MFI" and "Warnings/Errors") removed, each when asked.
QByteArray edited(const QByteArray& bytes, bool removeCrc, bool rewriteChecksum, bool newerFlavour)
{
    QByteArray out;
    bool dropping = false;
    qsizetype from = 0;
    while (from < bytes.size()) {
        // The line keeps its line break, and the last one may lack it: an end of -1 makes mid()
        // take the rest. With no edit asked for, the output is therefore the input byte for byte.
        const qsizetype end = bytes.indexOf('\n', from);
        QByteArray line = bytes.mid(from, end < 0 ? -1 : end + 1 - from);
        // Advances by the length of the line as read. This has to come before the checksum is
        // rewritten, because that changes the length of the line.
        from += line.size();
        const QByteArray cells = plain(line);
        // Decided anew at each section heading, so a dropped section ends where the next one
        // begins.
        if (cells.startsWith("DataType:,"))
            dropping = newerFlavour
                && (opensSection(cells, "Avg Net MFI") || opensSection(cells, "Warnings/Errors"));
        const bool crc = cells.startsWith("-- CRC --") || cells.startsWith("CRC32");
        // The CRC lines belong to no section. Without this reset they would vanish along with
        // "Warnings/Errors" when that section stands just before them.
        if (crc)
            dropping = false;
        // Removal comes before rewriting, so when both are asked for, the checksum line is gone
        // and nothing is rewritten.
        if (dropping || (crc && removeCrc))
            continue;
        if (rewriteChecksum && cells.startsWith("CRC32")) {
            // Measured on the raw line, so the quotes around the first cell are replaced with it,
            // while the separators and the line break after it stay as they were.
            qsizetype cellEnd = 0;
            while (cellEnd < line.size() && !QByteArray(",\r\n").contains(line.at(cellEnd)))
                ++cellEnd;
            line.replace(0, cellEnd, "CRC1: 1234");
        }
        out += line;
    }
    return out;
}

QString writeTemporary(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    // The file lives inside the caller's temporary directory, so that directory has to outlive
    // each use of the path. The null string on failure is what callers test for. Leaving the
    // function closes the file, which flushes it before a reader opens it.
    const QString path = dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. initTestCase runs once before
// the others, and a slot whose name ends in _data supplies the rows for the test of the same name.
class tst_LuminexFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realExports_data();
    void realExports();
    void savedCopyReadsTheSame();
    void realExportsWholeAsOthersLeaveThem_data();
    void realExportsWholeAsOthersLeaveThem();
    void realExportsCut_data();
    void realExportsCut();
    void generatedExportThroughPolicy();
    void refusedFiles_data();
    void refusedFiles();
    void workbookRefusedWithReadersText();
    void oversizedExportRefusedUnread();
};

void tst_LuminexFactory::initTestCase()
{
    // The analysis version of a test is made of these two values: realExports expects "Tovira
    // 1.2.2". They have to be set before the first file is opened.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.2"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
}

void tst_LuminexFactory::realExports_data()
{
    // The rows below stream their values in the order of these columns and with these types; the
    // test fetches them by column name.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("analyteCount");
    QTest::addColumn<int>("wellCount");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QDateTime>("executedOn");

    QTest::newRow("MAGPIX 4.2") << "CovidOISExPONTENT.csv" << 30 << 96 << "MAGPX16145704"
                                << QDateTime(QDate(2022, 5, 11), QTime(16, 45));
    // The expected date differs from the one in the file name, so a reader that took it from the
    // name would fail here. The 75 wells also cover a plate that is not full.
    QTest::newRow("LX200 3.1") << "New_Batch_14_20140513_082522.csv" << 22 << 75 << "LX10008105403"
                               << QDateTime(QDate(2016, 3, 13), QTime(8, 25));
    QTest::newRow("FlexMAP 3D 4.3") << "luminex_xPONENT_example02.csv" << 2 << 4 << "FM3DD20137021"
                                    << QDateTime(QDate(2023, 5, 17), QTime(18, 42));
}

void tst_LuminexFactory::realExports()
{
    QFETCH(QString, file);
    QFETCH(int, analyteCount);
    QFETCH(int, wellCount);
    QFETCH(QString, serial);
    QFETCH(QDateTime, executedOn);
    const QString path = externalDir + file;
    if (!QFile::exists(path))
        QSKIP("The real exports are not present");

    LuminexFactory factory;
    const QSharedPointer<CTest> test = open(factory, path);
    QVERIFY2(test, qPrintable(factory.message()));
    // An empty warning means that the export was taken as whole; the test pointer alone does not
    // show this, since a cut file opens too.
    QCOMPARE(factory.warning(), QString());
    QCOMPARE(test->dataType(), QStringLiteral("Luminex"));
    QCOMPARE(test->responseLabel(), QStringLiteral("MFI"));
    // The path of the export goes into the source file name, while the file name and URL of the
    // test itself stay empty.
    QCOMPARE(test->sourceFileName(), path);
    QVERIFY(test->fileName().isEmpty());
    QVERIFY(test->url().isEmpty());
    QCOMPARE(test->analysisVersion(), QStringLiteral("Tovira 1.2.2"));
    QCOMPARE(test->instrumentSerialNumber(), serial);
    QCOMPARE(test->executedOn(), executedOn);

    // Analytes and bead ids against the raw text of the median heading and the units section.
    const QStringList heading = rawCells(path, "\"DataType:\",\"Median\"", "\"Location\"");
    const QStringList beads = rawCells(path, "\"DataType:\",\"Units\"", "\"BeadID:\"");
    CAnalytes* analytes = test->analytes();
    QCOMPARE(analytes->count(), analyteCount);
    // Two cells stand before the analytes and one after them, so 30 analytes make 33 cells. This
    // check also keeps heading.at(2 + n) in range in the loop below.
    QCOMPARE(heading.size(), analyteCount + 3);
    for (int n = 0; n < analyteCount; ++n) {
        // idAt() turns a position into an id and byId() finds the analyte by it, so the loop also
        // proves that the analytes keep the column order of the file. In the units section a
        // single label precedes the values, hence 1 + n there against 2 + n in the heading.
        const CAnalyteData* analyte = analytes->byId(analytes->idAt(n));
        QCOMPARE(analyte->name(), heading.at(2 + n));
        QCOMPARE(analyte->beadId(), beads.at(1 + n).toInt());
    }

    QCOMPARE(test->plates()->count(), 1);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), 0);
    // Counts the wells with run status 1 rather than the length of the location list, so a listed
    // well without a measurement would not add to it.
    int measured = 0;
    for (const CWellLocation& location : plate->wellLocations())
        measured += plate->well(location).runStatus() == 1;
    QCOMPARE(measured, wellCount);

    // The first and the last analyte of well A1, against the raw lines.
    const QStringList median = rawCells(path, "\"DataType:\",\"Median\"", "\"1(1,A1)\"");
    const QStringList count = rawCells(path, "\"DataType:\",\"Count\"", "\"1(1,A1)\"");
    const CWellData a1 = plate->well(CWellLocation("A1"));
    QCOMPARE(a1.sampleId(), median.at(1));
    // The two ends of the row reveal a shift of the columns: with 30 analytes these are cells 2
    // and 31. The median has to appear both as the response and as the raw signal "MFI".
    for (const int n : { 0, analyteCount - 1 }) {
        const int id = analytes->idAt(n);
        QCOMPARE(a1.response(id), median.at(2 + n).toDouble());
        QCOMPARE(a1.rawSignalValues(id).value("MFI"), median.at(2 + n).toDouble());
        QCOMPARE(a1.rawSignalValues(id).value("Count"), count.at(2 + n).toDouble());
        QCOMPARE(a1.dilutionFactor(id), 1.0);
    }

    // The header tables stop at their blank lines, so the later keys keep their own fields.
    QStringList names;
    for (const MetadataField& f : test->metadata())
        names.append(f.name());
    QVERIFY(names.contains("CALInfo:"));
    QVERIFY(names.contains("Samples"));
    QVERIFY(names.contains("Min Events"));
    QVERIFY(names.contains("ProtocolPlate"));
}

void tst_LuminexFactory::savedCopyReadsTheSame()
{
    const QString original = externalDir + "luminex_xPONENT_example02.csv";
    const QString saved = externalDir + "luminex_xPONENT_example02_saved.csv";
    if (!QFile::exists(original) || !QFile::exists(saved))
        QSKIP("The real exports are not present");
    // One factory for each file, so that the warning checked below speaks of the saved copy alone.
    LuminexFactory first;
    LuminexFactory second;
    const QSharedPointer<CTest> a = open(first, original);
    const QSharedPointer<CTest> b = open(second, saved);
    QVERIFY(a && b);
    // Its quoting and trailing separators differ, its CRC lines with them: it is whole all the same.
    QCOMPARE(second.warning(), QString());

    // Equal name lists also mean equal counts, which keeps the positions below valid in both
    // tests.
    QCOMPARE(b->analytes()->names(), a->analytes()->names());
    for (int n = 0; n < a->analytes()->count(); ++n) {
        QCOMPARE(b->analytes()->at(n)->name(), a->analytes()->at(n)->name());
        // Each test is asked for its own id at the same position, so the comparison does not
        // depend on both tests giving an analyte the same id.
        QCOMPARE(b->analytes()->byId(b->analytes()->idAt(n))->beadId(),
            a->analytes()->byId(a->analytes()->idAt(n))->beadId());
        QCOMPARE(b->analytes()->byId(b->analytes()->idAt(n))->units(),
            a->analytes()->byId(a->analytes()->idAt(n))->units());
    }
    QCOMPARE(b->plates()->count(), a->plates()->count());
    const CPlateData* pa = a->plates()->at(0);
    const CPlateData* pb = b->plates()->at(0);
    for (const CWellLocation& location : pa->wellLocations()) {
        const CWellData wa = pa->well(location);
        const CWellData wb = pb->well(location);
        QCOMPARE(wb.runStatus(), wa.runStatus());
        QCOMPARE(wb.sampleId(), wa.sampleId());
        QCOMPARE(wb.group().name(), wa.group().name());
        for (int n = 0; n < a->analytes()->count(); ++n) {
            // Compares the whole set of raw signals of an analyte, so a signal present in one
            // reading and absent from the other fails as well.
            QCOMPARE(wb.rawSignalValues(b->analytes()->idAt(n)), wa.rawSignalValues(a->analytes()->idAt(n)));
            QCOMPARE(wb.dilutionFactor(b->analytes()->idAt(n)), wa.dilutionFactor(a->analytes()->idAt(n)));
        }
    }
    const QList<MetadataField> ma = a->metadata();
    const QList<MetadataField> mb = b->metadata();
    // The fields are then compared by position, so their order has to agree too, and equal sizes
    // keep mb.at(i) in range.
    QCOMPARE(mb.size(), ma.size());
    for (int i = 0; i < ma.size(); ++i) {
        QCOMPARE(mb.at(i).name(), ma.at(i).name());
        QCOMPARE(mb.at(i).values(), ma.at(i).values());
        QCOMPARE(mb.at(i).kind(), ma.at(i).kind());
    }
    QCOMPARE(b->executedOn(), a->executedOn());
}

// Every real export whole, as written, with its CRC lines removed, with a checksum line another
// program wrote, and with only the sections of the newer software's flavour: none warns, and each
// reads as the export as written.
void tst_LuminexFactory::realExportsWholeAsOthersLeaveThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("removeCrc");
    QTest::addColumn<bool>("rewriteChecksum");
    QTest::addColumn<bool>("newerFlavour");

    // Four files with six variants each make 24 rows. No row sets removeCrc and rewriteChecksum
    // together: edited() would remove the line before rewriting it, and the test's check for
    // "CRC1: 1234" would fail.
    for (const char* file : { "CovidOISExPONTENT.csv", "New_Batch_14_20140513_082522.csv",
             "luminex_xPONENT_example02.csv", "luminex_xPONENT_example02_saved.csv" }) {
        QTest::addRow("%s, as written", file) << file << false << false << false;
        QTest::addRow("%s, without CRC lines", file) << file << true << false << false;
        QTest::addRow("%s, checksum line of another program", file) << file << false << true << false;
        QTest::addRow("%s, newer flavour", file) << file << false << false << true;
        QTest::addRow("%s, newer flavour without CRC lines", file) << file << true << false << true;
        QTest::addRow("%s, newer flavour, checksum line of another program", file)
            << file << false << true << true;
    }
}

void tst_LuminexFactory::realExportsWholeAsOthersLeaveThem()
{
    QFETCH(QString, file);
    QFETCH(bool, removeCrc);
    QFETCH(bool, rewriteChecksum);
    QFETCH(bool, newerFlavour);
    QFile source(externalDir + file);
    if (!source.open(QIODevice::ReadOnly))
        QSKIP("The real exports are not present");
    const QByteArray bytes = source.readAll();
    const QByteArray changed = edited(bytes, removeCrc, rewriteChecksum, newerFlavour);
    // These three checks prove that the edits took effect. Without them, an export in which
    // edited() found nothing to change would pass as an unedited copy.
    QCOMPARE(changed.contains("-- CRC --"), !removeCrc);
    QCOMPARE(changed.contains("CRC1: 1234"), rewriteChecksum);
    QCOMPARE(changed.contains("Warnings/Errors"), !newerFlavour);

    QTemporaryDir dir;
    // Written under the name of the original, so the two paths differ in the directory alone.
    const QString path = writeTemporary(dir, file, changed);
    QVERIFY(!path.isEmpty());
    LuminexFactory asWritten;
    LuminexFactory factory;
    const QSharedPointer<CTest> reference = open(asWritten, externalDir + file);
    const QSharedPointer<CTest> test = open(factory, path);
    QVERIFY(reference && test);
    QCOMPARE(factory.warning(), QString());

    QCOMPARE(test->analytes()->names(), reference->analytes()->names());
    for (int n = 0; n < reference->analytes()->count(); ++n) {
        const CAnalyteData* analyte = test->analytes()->byId(test->analytes()->idAt(n));
        const CAnalyteData* expected = reference->analytes()->byId(reference->analytes()->idAt(n));
        QCOMPARE(analyte->beadId(), expected->beadId());
        QCOMPARE(analyte->units(), expected->units());
    }
    QCOMPARE(test->plates()->count(), reference->plates()->count());
    const CPlateData* plate = test->plates()->at(0);
    const CPlateData* referencePlate = reference->plates()->at(0);
    QCOMPARE(plate->wellLocations(), referencePlate->wellLocations());
    // Compares complete wells, which covers more than the separate fields that
    // savedCopyReadsTheSame looks at.
    for (const CWellLocation& location : referencePlate->wellLocations())
        QCOMPARE(plate->well(location), referencePlate->well(location));
    QCOMPARE(test->metadata().size(), reference->metadata().size());
}

// The real exports cut inside the first data section, between sections, inside the last table of
// wells, inside the last section and at 100 KB, as a copy interrupted on a network share leaves them,
// as written and with only the sections of the newer software's flavour: each opens with the wells
// it holds, each of their values that of the whole export, and warns where it ends and what it
// lacks of what its flavour writes.
void tst_LuminexFactory::realExportsCut_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("newerFlavour");
    // "median row", "after Count", "before dilutions", "dilution row", "last heading" or "bytes"
    QTest::addColumn<QString>("cut");
    QTest::addColumn<int>("n"); // complete rows of the table cut, or bytes kept
    QTest::addColumn<int>("wellsRead");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("absent");

    // What the warning is expected to name as lacking, which is not every section lost: a cut in
    // the median table of the 30-analyte export also loses its "Mean" table, and the list does not
    // say so.
    const QStringList afterCount { "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    const QStringList afterMedian = QStringList { "Count" } + afterCount;
    const struct
    {
        const char* file;
        int wells;
        // Has to stay below the number of wells, because the cut goes into the row after this many
        // complete ones.
        int cutRow;
        // The section before the dilution factors.
        const char* beforeDilutions;
    } exports[] = {
        { "CovidOISExPONTENT.csv", 96, 47, "Acquisition Time" },
        { "New_Batch_14_20140513_082522.csv", 75, 30, "Per Bead Count" },
        { "luminex_xPONENT_example02.csv", 4, 2, "Per Bead Count" },
        { "luminex_xPONENT_example02_saved.csv", 4, 2, "Per Bead Count" },
    };
    for (const auto& x : exports) {
        const QString file = QString::fromLatin1(x.file);
        // For the first export this reads "after 47 of 96 wells". The text for the median table
        // gives no total, since no complete table of wells comes before it.
        const QString inDilutions
            = QStringLiteral("it ends inside the section \"Dilution Factor\", after %1 of %2 wells")
                  .arg(x.cutRow)
                  .arg(x.wells);
        const QString beforeDilutions
            = QStringLiteral("it ends after the section \"%1\"").arg(x.beforeDilutions);
        // The row count is passed twice: as the place of the cut and as the number of wells
        // expected. Cuts further down leave the median table complete, so those rows expect the
        // full number of wells.
        QTest::addRow("%s, inside the median table", x.file)
            << file << false << "median row" << x.cutRow << x.cutRow
            << QStringLiteral("it ends inside the section \"Median\", after %1 wells").arg(x.cutRow)
            << afterMedian;
        QTest::addRow("%s, after the count table", x.file)
            << file << false << "after Count" << 0 << x.wells << "it ends after the section \"Count\""
            << afterCount;
        QTest::addRow("%s, before the dilution factors", x.file)
            << file << false << "before dilutions" << 0 << x.wells << beforeDilutions
            << QStringList { "Dilution Factor", "Warnings/Errors" };
        QTest::addRow("%s, inside the dilution factors", x.file)
            << file << false << "dilution row" << x.cutRow << x.wells << inDilutions
            << QStringList { "Warnings/Errors" };
        // Nothing is listed as absent, because the last section has begun. This cut has no row for
        // the newer flavour, where edited() has removed the section that it looks for.
        QTest::addRow("%s, inside the last section", x.file)
            << file << false << "last heading" << 0 << x.wells
            << "it ends inside the section \"Warnings/Errors\"" << QStringList();
        // Cut before the place of "Avg Net MFI", a file shows no flavour and is taken for the one
        // that writes both.
        QTest::addRow("%s, newer flavour, inside the median table", x.file)
            << file << true << "median row" << x.cutRow << x.cutRow
            << QStringLiteral("it ends inside the section \"Median\", after %1 wells").arg(x.cutRow)
            << afterMedian;
        QTest::addRow("%s, newer flavour, before the dilution factors", x.file)
            << file << true << "before dilutions" << 0 << x.wells << beforeDilutions
            << QStringList { "Dilution Factor" };
        // The list is empty because this flavour writes no "Warnings/Errors", so the dilution
        // factors are the last section that the warning could miss.
        QTest::addRow("%s, newer flavour, inside the dilution factors", x.file)
            << file << true << "dilution row" << x.cutRow << x.wells << inDilutions << QStringList();
    }
    // Inside a table of wells that the reader does not read.
    QTest::newRow("first 100 KB of a 30-analyte export")
        << "CovidOISExPONTENT.csv" << false << "bytes" << 100 * 1024 << 96
        << "it ends inside the section \"Mean\", after 39 of 96 wells"
        << QStringList { "Units", "Dilution Factor", "Warnings/Errors" };
}

void tst_LuminexFactory::realExportsCut()
{
    QFETCH(QString, file);
    QFETCH(bool, newerFlavour);
    QFETCH(QString, cut);
    QFETCH(int, n);
    QFETCH(int, wellsRead);
    QFETCH(QString, where);
    QFETCH(QStringList, absent);
    QFile source(externalDir + file);
    if (!source.open(QIODevice::ReadOnly))
        QSKIP("The real exports are not present");
    const QByteArray bytes = edited(source.readAll(), false, false, newerFlavour);
    // Splitting removes the line breaks but leaves a carriage return on its line, so adding one
    // byte per line restores the exact offsets: lines of 10 and 5 bytes put the third line at
    // offset 17.
    const QList<QByteArray> lines = bytes.split('\n');
    // Where the cut goes, found in the text: the start of a line, and bytes into it. These exports
    // hold no line break inside a cell of their tables.
    const auto lineStart = [&lines](qsizetype index) {
        qsizetype offset = 0;
        for (qsizetype i = 0; i < index; ++i)
            offset += lines.at(i).size() + 1;
        return offset;
    };
    const auto sectionLine = [&lines](const QByteArray& name) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (opensSection(plain(lines.at(i)), name))
                return i;
        }
        // The cast gives both return statements the same type, which the deduced return type of
        // the lambda requires.
        return qsizetype(-1);
    };
    const qsizetype median = sectionLine("Median");
    QVERIFY(median > 0);
    // Stands as it is for the "bytes" cut, where n is the number of bytes kept; the other cuts
    // replace it.
    qsizetype keep = n;
    if (cut == QLatin1String("median row")) {
        // Into the location of the next row: "48(1," of "48(1,D6)".
        keep = lineStart(median + 2 + n) + 5;
    } else if (cut == QLatin1String("after Count")) {
        const qsizetype count = sectionLine("Count");
        QVERIFY(count > 0);
        // Goes to the next section heading, so whatever separates the two sections is kept and the
        // count table is complete.
        qsizetype next = count + 1;
        while (next < lines.size() && !plain(lines.at(next)).startsWith("DataType:,"))
            ++next;
        keep = lineStart(next);
    } else if (cut == QLatin1String("before dilutions")) {
        keep = lineStart(sectionLine("Dilution Factor"));
    } else if (cut == QLatin1String("dilution row")) {
        const qsizetype dilutions = sectionLine("Dilution Factor");
        QVERIFY(dilutions > 0);
        keep = lineStart(dilutions + 2 + n) + 5;
    } else if (cut == QLatin1String("last heading")) {
        const qsizetype last = sectionLine("Warnings/Errors");
        QVERIFY(last > 0);
        // Four bytes into the line below the section line, so the section has its name but not a
        // complete heading.
        keep = lineStart(last + 1) + 4;
    }

    QTemporaryDir dir;
    const QString path = writeTemporary(dir, file, bytes.left(keep));
    QVERIFY(!path.isEmpty());
    // The reference is the unedited export, also for the rows of the newer flavour.
    LuminexFactory wholeFactory;
    const QSharedPointer<CTest> whole = open(wholeFactory, externalDir + file);
    LuminexFactory factory;
    const QSharedPointer<CTest> test = open(factory, path);
    QVERIFY(whole && test);
    // The message belongs to refused files and the warning to opened ones, so a cut file leaves
    // the message empty.
    QVERIFY(factory.message().isEmpty());
    QCOMPARE(factory.warning(), xponenttest::cutShortText(where, absent));

    // The wells of the first rows of the median table hold what the whole export gives them, but
    // for the tables the cut took.
    const CPlateData* plate = test->plates()->at(0);
    const CPlateData* wholePlate = whole->plates()->at(0);
    int measured = 0;
    for (const CWellLocation& location : plate->wellLocations())
        measured += plate->well(location).runStatus() == 1;
    QCOMPARE(measured, wellsRead);
    // These ids are used below on the wells of the whole export as well, so both readings have to
    // give an analyte the same id. The names compared next confirm that the analytes and their
    // order agree.
    const QList<int> analytes = test->analytes()->ids();
    QCOMPARE(test->analytes()->names(), whole->analytes()->names());
    const bool countRead = !absent.contains("Count");
    for (int row = 0; row < wellsRead; ++row) {
        const QByteArray line = lines.at(median + 2 + row);
        // Takes the text between the first comma and the first closing parenthesis: in "48(1,D6)"
        // with its opening quote these are at 5 and 8, so two characters from 6 give D6. An
        // unquoted line works the same way.
        const QByteArray name = line.mid(line.indexOf(',') + 1, line.indexOf(')') - line.indexOf(',') - 1);
        const CWellLocation location { QString::fromLatin1(name) };
        QVERIFY2(location.isValid(), line.constData());
        const CWellData well = plate->well(location);
        const CWellData reference = wholePlate->well(location);
        QCOMPARE(well.runStatus(), 1);
        QCOMPARE(well.sampleId(), reference.sampleId());
        for (const int id : analytes) {
            QCOMPARE(well.response(id), reference.response(id));
            // The default of -1 tells a missing count from a measured count of 0. When the cut
            // took the count table, the signal must be missing rather than zero.
            QCOMPARE(well.rawSignalValues(id).value("Count", -1.0),
                countRead ? reference.rawSignalValues(id).value("Count") : -1.0);
        }
        // Applies to the cuts that leave nothing absent. One of them is inside the dilution
        // factors, so wells whose dilution row was lost must still equal those of the whole
        // export.
        if (absent.isEmpty())
            QCOMPARE(well, reference);
    }
}

void tst_LuminexFactory::generatedExportThroughPolicy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The space and the upper case suffix are part of the test: the path has to survive the URL,
    // and the suffix has to be accepted in either case.
    const QString path = dir.filePath("Two Plates.CSV");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xponenttest::twoPlateExport().bytes());
    // Closing flushes the buffered bytes; the factory opens the file by its path and would
    // otherwise find it incomplete.
    file.close();

    LuminexFactory factory;
    const QSharedPointer<CTest> test = open(factory, path);
    QVERIFY(test);
    QCOMPARE(test->plates()->count(), 2);
    QCOMPARE(test->sourceFileName(), path);
    QVERIFY(factory.message().isEmpty());
    QVERIFY(factory.warning().isEmpty());
    QVERIFY(!factory.isCancelled());
    // With no extraction running, a cancel leaves no mark on the factory.
    factory.cancel();
    QVERIFY(!factory.isCancelled());
}

void tst_LuminexFactory::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The bytes are those of a valid export, so the suffix alone causes the refusal. The empty
    // name in the next row tells the test to create no file.
    QTest::newRow("unknown suffix") << "export.txt" << xponenttest::twoPlateExport().bytes();
    QTest::newRow("missing file") << "" << QByteArray();
    QTest::newRow("not an export") << "export.csv" << QByteArray("a,b,c\r\n1,2,3\r\n");
    QTest::newRow("bad location") << "export.csv"
                                  << xponenttest::twoPlateExport().bytes().replace("(1,E1)", "(1,Z99)");
}

void tst_LuminexFactory::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QString path = dir.filePath(name.isEmpty() ? QStringLiteral("absent.csv") : name);
    if (!name.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file closes at the end of this block, so its bytes are on disk before the factory
        // opens the path.
        file.write(bytes);
    }
    LuminexFactory factory;
    QVERIFY(!open(factory, path));
    // These refusals carry no text of their own, unlike those of workbooks and oversized files in
    // the tests below.
    QVERIFY(factory.message().isEmpty());

    factory.extractResults(QUrl());
    QVERIFY(!factory.test());
}

void tst_LuminexFactory::workbookRefusedWithReadersText()
{
    QTemporaryDir dir;
    // The list holds character literals, so each pass builds its own QString. Both workbook
    // suffixes have to lead to the same refusal text.
    for (const QString name : { "bioplex.xlsx", "bioplex.xls" }) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        LuminexFactory factory;
        QVERIFY(!open(factory, file.fileName()));
        QCOMPARE(factory.message(), BioPlexExcelReader::refusedText());
    }
}

void tst_LuminexFactory::oversizedExportRefusedUnread()
{
    // A sparse file one byte above the limit: refused by its size, with the reason for the user.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(XPonentCsvReader::maxFileSize + 1));
    file.close();
    LuminexFactory factory;
    QVERIFY(!open(factory, file.fileName()));
    // The first comparison ties the message to the reader's text; the second fixes the wording
    // itself, so a change of the limit or the text has to be made here too.
    QCOMPARE(factory.message(), XPonentCsvReader::tooLargeText());
    QCOMPARE(factory.message(),
        QStringLiteral(
            "The file is larger than 256 MB, more than an xPONENT export holds; it was not read."));

    // The next file opens without the old message.
    const QString small = dir.filePath(QStringLiteral("bioplex.xlsx"));
    // Uses the same factory on purpose. A workbook is refused with a text of its own, which shows
    // that the old message was replaced.
    QFile other(small);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not a workbook");
    other.close();
    QVERIFY(!open(factory, small));
    QCOMPARE(factory.message(), BioPlexExcelReader::refusedText());
}

// Creates the application object and runs the slots. The moc output is included after the class
// because the class is defined in a source file and that output needs its full definition.
QTEST_MAIN(tst_LuminexFactory)
#include "tst_luminexfactory.moc"
