// Writes the generated seeds of the fuzz targets, files of crafted shapes made in code, one folder
// per target (named as the target without "fuzz_") under the folder given:
//   write_fuzz_seeds FOLDER [TARGET...]
// With targets named it makes each one's folder, empty where it has no seeds, and refuses a seed
// of a target it was not given, so a misnamed seed cannot go unread. The replay tests run it first;
// before a libFuzzer run, run it by hand and give FOLDER/<target> as one more seed folder.
//
// A new shape is one line of seeds(): the target, the file name, and the generator's bytes framed
// as the target reads its input.
#include "CAnalytes.h"
#include "CNoSecurityPolicy.h"
#include "CTest.h"
#include "FuzzApplication.h"
#include "ReaderShapes.h"
#include "WellClipboard.h"

#include "../platform/CraftedWorkbooks.h"
#include "../tovira/Luminex/BioPlexExportBuilder.h"
#include "../tovira/RovurIri/CraftedInstrumentFiles.h"
#include "../tovira/RovurIri/InstrumentFileGenerator.h"
#include "../tovira/RovurIri/OzdCraftedShapes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <functional>

namespace {

// The bytes are held as a function, so building the list costs next to nothing and main can check
// every target name before a single file is generated.
struct Seed
{
    // Doubles as the folder name and as the name compared with the command line, so it must match
    // the spelling given there exactly.
    QString target;
    QString name;
    // Called once by main, just before the file is written. An empty result counts as a failure,
    // so an empty input cannot be a seed.
    std::function<QByteArray()> bytes;
};

// fuzz_luminexreader's first byte picks the reader: xPONENT, Bio-Plex XLSX or Bio-Plex XLS.
QByteArray asXPonent(const QByteArray& bytes)
{
    // The count-and-character constructor keeps the zero byte, where a "\0" literal would be taken
    // as an empty string. The target computes 0 % 3 == 0 and hands the rest to XPonentCsvReader.
    return QByteArray(1, '\0') + bytes;
}
QByteArray asBioPlexXlsx(const QByteArray& bytes)
{
    // 1 % 3 is 1, so the target builds BioPlexExcelReader with its second argument true.
    return QByteArray(1, '\1') + bytes;
}
QByteArray asBioPlexXls(const QByteArray& bytes)
{
    // 2 % 3 is 2, which also selects BioPlexExcelReader but with its second argument false.
    return QByteArray(1, '\2') + bytes;
}
// fuzz_xlsx reads a whole workbook after an even first byte.
QByteArray asWorkbook(const QByteArray& bytes)
{
    return QByteArray(1, '\0') + bytes;
}

// A file of the repository's test data.
QByteArray testData(const QString& path)
{
    // Qt knows the program's folder only once an application object exists, so a seed that calls
    // this has to be generated after makeFuzzApplication has run. The path starts at the
    // executable and does not depend on the working directory.
    QFile file(
        QCoreApplication::applicationDirPath() + QStringLiteral("/" TOVIRA_SOURCE_DIR "/tests/data/") + path);
    // A file that cannot be opened gives no bytes, which main reports as a seed it cannot make.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copied wells of every group type in replicate pairs, as the plate map copies them, from a test
// with two analytes; with the analytes' tags or, as another program may write it, without.
QByteArray copiedWells(int count, bool withAnalytes)
{
    CTest test(QSharedPointer<CNoSecurityPolicy>::create(), nullptr, nullptr, false);
    const int il6 = test.analytes()->add(QStringLiteral("IL-6"));
    const int tnf = test.analytes()->add(QStringLiteral("TNF-a"));
    test.analytes()->setBeadId(il6, 12);
    test.analytes()->setBeadId(tnf, 27);
    // Both lists grow by one in each pass, so the point and the well at one index belong together.
    // The wellclipboard target traps when decoding yields lists of different lengths.
    QList<QPoint> points;
    QList<CWellData> wells;
    for (int i = 0; i < count; ++i) {
        // Steps through the enumerators from 0 to Blank and starts over. A type numbered after
        // Blank would not be reached.
        const auto type = CGroupData::GroupType(i % (CGroupData::Blank + 1));
        CGroupData group { type };
        group.setName(QStringLiteral("Group %1").arg(int(type) + 1));
        CWellData well;
        well.setGroup(group);
        // Integer division gives two neighbours one number: wells 0 and 1 get replicate group 1
        // and sample S-1, wells 2 and 3 get group 2 and S-2.
        well.setReplicateGroup(1 + i / 2);
        well.setSampleId(QStringLiteral("S-%1").arg(i / 2 + 1));
        // Only i / 2 is an integer division. The concentration itself is floating point and goes
        // 1000, 1000, 500, 500, 333.3 and so on, equal within a pair.
        well.setExpectedConcentration(1000.0 / (1 + i / 2), il6);
        well.setDilutionFactor(2.0, tnf);
        // Fills rows of 24 from (-3, -2), so the seed holds negative coordinates as well as
        // positive ones. Well 0 lies at (-3, -2), well 23 at (20, -2), well 24 at (-3, -1), and
        // well 383, where there are that many, at (20, 13).
        points.append(QPoint(i % 24 - 3, i / 24 - 2));
        wells.append(well);
    }
    return WellClipboard::encode(points, wells, withAnalytes ? test.analytes() : nullptr);
}

// Names must be unique within a target, because main writes to target/name and a second seed of
// that name would replace the first. One generator may serve several targets with different
// framing: bioPlexWorkbook(384, 10, false) goes to luminexreader behind byte 1 and to xlsx behind
// byte 0.
QList<Seed> seeds()
{
    using namespace readershapes;
    return {
        { "binaryreader", "own-1000-analytes-grouped", [] { return ownAnalyteGroups(1); } },
        { "binaryreader", "own-experiments", [] { return ownExperiments(100); } },
        { "binaryreader", "own-same-named-groups", [] { return ownSameNamedGroups(400); } },
        { "binaryreader", "own-groups-named-elsewhere", [] { return ownGroupsNamedElsewhere(100); } },
        { "binaryreader", "own-replicates-384", [] { return ownReplicates(1); } },
        { "luminexreader", "xponent-one-sample-96", [] { return asXPonent(xponentOneSample(1, 96)); } },
        { "luminexreader", "xponent-one-sample-384", [] { return asXPonent(xponentOneSample(1, 384)); } },
        { "luminexreader", "xponent-median-sections", [] { return asXPonent(xponentSections(100)); } },
        { "luminexreader", "bioplex-rows", [] { return asBioPlexXlsx(bioPlexWorkbook(200, 3, true)); } },
        { "luminexreader", "bioplex-384-wells",
            [] { return asBioPlexXlsx(bioPlexWorkbook(384, 10, false)); } },
        { "luminexreader", "bioplex-xls", [] { return asBioPlexXls(testData("bioplex/bioplex.xls")); } },
        { "csvreader", "xponent-one-sample-384", [] { return xponentOneSample(1, 384); } },
        { "csvreader", "xponent-median-sections", [] { return xponentSections(100); } },
        { "xlsx", "bioplex-384-wells", [] { return asWorkbook(bioPlexWorkbook(384, 10, false)); } },
        { "xlsx", "generic-input-384", [] { return asWorkbook(genericInputWorkbook(1, 16, 24)); } },
        { "genericinput", "generic-input-96", [] { return genericInputWorkbook(2, 8, 12); } },
        { "genericinput", "generic-input-384", [] { return genericInputWorkbook(1, 16, 24); } },
        { "genericinput", "bioplex-rows", [] { return bioPlexWorkbook(200, 3, true); } },
        { "wellclipboard", "pairs-with-analytes", [] { return copiedWells(8, true); } },
        { "wellclipboard", "pairs-without-analytes", [] { return copiedWells(8, false); } },
        { "wellclipboard", "whole-plate-384", [] { return copiedWells(WellClipboard::maxWells, true); } },
        { "xlsx", "crafted-many-cells", [] { return asWorkbook(crafted::xlsxManyCells(1000000)); } },
        { "xlsx", "crafted-sheets-sharing-one-part",
            [] { return asWorkbook(crafted::xlsxSheetsSharingOnePart(128, 1000)); } },
        { "xlsx", "crafted-shared-strings",
            [] { return asWorkbook(crafted::xlsxSharedStrings(200000, 1)); } },
        { "xlsx", "crafted-long-shared-strings",
            [] { return asWorkbook(crafted::xlsxSharedStrings(40, 32767)); } },
        { "xlsx", "crafted-nested-elements", [] { return asWorkbook(crafted::xlsxNestedElements(100000)); } },
        { "xlsx", "crafted-attributes", [] { return asWorkbook(crafted::xlsxManyAttributes(4000, 2)); } },
        { "xlsx", "crafted-blanks", [] { return asWorkbook(crafted::xlsxBlanks(qint64(16) << 20)); } },
        { "xlsx", "crafted-empty-elements",
            [] { return asWorkbook(crafted::xlsxEmptyElements(qint64(2) << 20)); } },
        { "genericinput", "crafted-many-cells",
            [] { return crafted::xlsxManyCells(1000000, crafted::Reader::GenericInput); } },
        { "genericinput", "crafted-sheets-sharing-one-part",
            [] { return crafted::xlsxSheetsSharingOnePart(128, 1000); } },
        { "genericinput", "crafted-rich-text-cells",
            [] {
                // Passed on without a lead byte, like the other genericinput seeds, while the
                // luminexreader seed of the same kind below goes through asBioPlexXlsx.
                return crafted::xlsxCellsOfKind(
                    2000, crafted::cellKind::richText, crafted::Reader::GenericInput);
            } },
        { "genericinput", "executed-on-rows", [] { return genericExecutedOnRows(200); } },
        { "luminexreader", "crafted-many-cells",
            [] { return asBioPlexXlsx(crafted::xlsxManyCells(1000000, crafted::Reader::BioPlex)); } },
        { "luminexreader", "crafted-xls-sheets-at-one-offset",
            [] { return asBioPlexXls(crafted::xlsSheetsAtOneOffset(128, 5000, crafted::Reader::BioPlex)); } },
        { "luminexreader", "crafted-rich-text-cells",
            [] {
                return asBioPlexXlsx(
                    crafted::xlsxCellsOfKind(2000, crafted::cellKind::richText, crafted::Reader::BioPlex));
            } },
        { "luminexreader", "crafted-date-cells",
            [] {
                // Differs from the rich text seed above in the cell kind alone, so a difference
                // between the two comes from how dates are handled.
                return asBioPlexXlsx(
                    crafted::xlsxCellsOfKind(2000, crafted::cellKind::date, crafted::Reader::BioPlex));
            } },
        { "luminexreader", "bioplex-header-lines-of-one-text",
            [] { return asBioPlexXlsx(bioplexexport::sharedTextExport(5000, 2, 32767)); } },
        { "luminexreader", "bioplex-analytes-of-one-text",
            [] { return asBioPlexXlsx(bioplexexport::sharedTextExport(2, 20, 32767)); } },
        { "luminexreader", "bioplex-export-3-sheets",
            [] {
                return asBioPlexXlsx(bioplexexport::exportXlsx(96, 8, { "FI", "FI - Bkgd", "Conc" }));
            } },
        { "xlsx", "crafted-cells-of-each-kind",
            [] {
                using namespace crafted::cellKind;
                // The using directive ends with this lambda, so short names such as date and error
                // do not reach the other entries.
                return asWorkbook(crafted::xlsxCellsOfKind(
                    100, richText + date + error + boolean + formulaText + formattedBlank));
            } },
        { "xls", "crafted-sheets-at-one-offset", [] { return crafted::xlsSheetsAtOneOffset(128, 5000); } },
        { "xls", "crafted-nested-sheets", [] { return crafted::xlsNestedSheets(128, 20000); } },
        { "compoundfile", "crafted-sheets-at-one-offset",
            [] { return crafted::xlsSheetsAtOneOffset(16, 1000); } },
        { "testxml", "ozr-long-description",
            [] { return CraftedInstrumentFiles::longDescription(4000000); } },
        { "testxml", "ozr-blanks-in-test", [] { return CraftedInstrumentFiles::blanksInTest(4000000); } },
        { "testxml", "ozr-repeated-96-well-block",
            [] { return CraftedInstrumentFiles::repeatedWellBlock(100); } },
        { "testxml", "ozr-header-entries", [] { return CraftedInstrumentFiles::manyHeaderEntries(80000); } },
        { "testxml", "ozr-group-locations", [] { return CraftedInstrumentFiles::manyLocations(100000); } },
        { "testxml", "ozr-nested-unknown-elements",
            [] { return CraftedInstrumentFiles::nestedUnknownElements(100000); } },
        { "testxml", "ozr-entity-references", [] { return CraftedInstrumentFiles::entityReferences(1000); } },
        { "testxml", "ozr-attributes-of-one-tag",
            [] { return CraftedInstrumentFiles::manyAttributes(10000); } },
        { "testxml", "ozr-fullest-plate-384",
            [] { return qCompress(CraftedInstrumentFiles::fullestPlateXml(384)); } },
        { "testxml", "ozr-replicate-sets-of-96",
            [] { return CraftedInstrumentFiles::replicateSetWells(1, 96, 32); } },
        { "testxml", "ozr-unknown-elements", [] { return CraftedInstrumentFiles::unknownElements(100000); } },
        { "testxml", "ozr-fully-analysed-plate",
            [] {
                // The document is packed here with qCompress, which puts a four-byte length before
                // the zlib data. The braces fill the parameters by position, and those left out
                // keep their defaults, so reordering the fields of that type would silently change
                // these seeds.
                return qCompress(InstrumentFiles::runDocument({ 1, 2, true }));
            } },
        { "testxml", "ozr-audit-trail",
            [] {
                // The second false is spelled out only because the two numbers after it can be
                // reached by position alone.
                return qCompress(InstrumentFiles::runDocument({ 1, 2, false, false, 300, 5000 }));
            } },
        { "testxml", "ozr-uniformity-352",
            [] {
                return qCompress(InstrumentFiles::runDocument({ 1, 352, false }));
            } },
        { "testxml", "ozr-one-curve-groups",
            [] {
                return qCompress(InstrumentFiles::runDocument({ 3, 2, false, true }));
            } },
        { "testxml", "ozr-empty-plates", [] { return CraftedInstrumentFiles::emptyPlates(200); } },
        { "testxml", "ozr-repeated-set-fields",
            [] { return CraftedInstrumentFiles::repeatedSetFields(1000); } },
        { "testxml", "ozr-size-changes", [] { return CraftedInstrumentFiles::sizeChanges(100); } },
        { "testxml", "ozr-curve-sample-groups",
            [] { return CraftedInstrumentFiles::curveSampleGroups(2000); } },
        { "testxml", "ozr-long-audit-texts",
            [] { return CraftedInstrumentFiles::longAuditTexts(2, 100000); } },
        { "testxml", "ozr-copied-audit-entries",
            [] { return CraftedInstrumentFiles::copiedAuditEntries(1000); } },
        { "rawdatafile", "ozd-expanding-records",
            [] { return OzdCraftedShapes::expandingRecords(7, 1 << 20, 1 << 20); } },
        { "rawdatafile", "ozd-dense-events",
            [] {
                // Passes its own event pattern, where the seed above takes the generator's
                // default, and lowers the third argument from 1 << 20 to 3.
                return OzdCraftedShapes::expandingRecords(
                    2, 1 << 20, 3, OzdCraftedShapes::denseEventPattern());
            } },
    };
}

// Replaces an existing file but does not create its folder, so main has to make the target folders
// first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QFile buffers what it is given, so a full disk may show only at the flush. The destructor
    // would close the file without reporting that.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

// Names are checked first, then folders are emptied, then seeds are generated, so a refused name
// leaves the files of an earlier run untouched. Returns 2 for wrong usage, 1 for a failure and 0
// once all seeds are written.
int main(int argc, char** argv)
{
    makeFuzzApplication();
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: write_fuzz_seeds FOLDER [TARGET...]\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QSet<QString> targets;
    for (int i = 2; i < argc; ++i)
        targets.insert(QString::fromLocal8Bit(argv[i]));
    const QList<Seed> all = seeds();
    // Taken before the loop, which itself adds to targets. Testing the set inside the loop would
    // make the first seed's target look like a given name and refuse the next target.
    const bool named = !targets.isEmpty();
    for (const Seed& seed : all) {
        if (!named)
            targets.insert(seed.target);
        else if (!targets.contains(seed.target)) {
            err << "write_fuzz_seeds: no fuzz target " << seed.target << " for seed " << seed.name << "\n";
            return 1;
        }
    }
    // Seeds of an earlier run that a generator no longer makes go too.
    for (const QString& target : std::as_const(targets)) {
        // Only the folders of the targets in the set are emptied; anything else under FOLDER
        // stays. A folder that does not exist yet is no error here.
        QDir(folder.filePath(target)).removeRecursively();
        // Also makes FOLDER and its parents where they are missing.
        if (!folder.mkpath(target)) {
            err << "write_fuzz_seeds: cannot make " << folder.filePath(target) << "\n";
            return 1;
        }
    }
    for (const Seed& seed : all) {
        // Generated one at a time, so no more than one seed's bytes are held here at once, which
        // matters with generators asked for a million cells.
        const QByteArray bytes = seed.bytes();
        const QString path = folder.filePath(seed.target + QLatin1Char('/') + seed.name);
        // The empty check comes first, so a failed generator leaves no empty file behind. Seeds
        // written before the failure remain.
        if (bytes.isEmpty() || !writeFile(path, bytes)) {
            err << "write_fuzz_seeds: cannot make " << path << "\n";
            return 1;
        }
    }
    // Reached only when no seed failed, so the size of the list is also the number of files
    // written.
    err << "write_fuzz_seeds: " << all.size() << " seeds in " << folder.absolutePath() << "\n";
    return 0;
}
