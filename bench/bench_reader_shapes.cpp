// Files of the shapes that once cost a reader out of proportion to their size, each at its first
// size and at ten times it, opened through the factory the main window uses: the time and the
// peak memory of the read, and both over the file's size (run in a child process per case, see
// ReadInChild.h). Every file up to 1 MB should open or be refused within 1 s and 100 MB, and the
// cost should grow about as the size does.
#include "ReadInChild.h"

#include "../tests/fuzz/ReaderShapes.h"
#include "../tests/platform/CraftedWorkbooks.h"
#include "../tests/tovira/Luminex/BioPlexExportBuilder.h"
#include "../tests/tovira/RovurIri/CraftedInstrumentFiles.h"
#include "../tests/tovira/RovurIri/OzdCraftedShapes.h"
#include "../tests/tovira/Shell/AssayFiles.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace readershapes;

struct Shape
{
    const char* name;
    const char* suffix;
    QList<int> sizes;
    std::function<bool(const QString& path, int size)> write;
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A shape whose file is the bytes a generator returns for the size.
Shape instrumentShape(const char* name, const char* suffix, const QList<int>& sizes,
    const std::function<QByteArray(int)>& bytesOf)
{
    return { name, suffix, sizes,
        [bytesOf](const QString& path, int size) { return writeBytes(path, bytesOf(size)); } };
}

QList<Shape> shapes()
{
    return {
        { "xponent_one_sample_96/wells", "csv", { 96, 960 },
            [](const QString& path, int wells) {
                return writeBytes(path, xponentOneSample(wells / 96, 96));
            } },
        { "xponent_one_sample_384/wells", "csv", { 384, 3840 },
            [](const QString& path, int wells) {
                return writeBytes(path, xponentOneSample(wells / 384, 384));
            } },
        { "xponent_median_sections/sections", "csv", { 1000, 10000 },
            [](const QString& path, int sections) { return writeBytes(path, xponentSections(sections)); } },
        { "bioplex_rows/rows", "xlsx", { 200, 2000, 20000, 200000 },
            [](const QString& path, int rows) { return writeBytes(path, bioPlexWorkbook(rows, 3, true)); } },
        { "bioplex_384_wells/analytes", "xlsx", { 100, 650, 1000 },
            [](const QString& path, int analytes) {
                return writeBytes(path, bioPlexWorkbook(384, analytes, false));
            } },
        { "own_1000_analytes_grouped/plates", "tovira", { 20, 200 },
            [](const QString& path, int plates) { return writeBytes(path, ownAnalyteGroups(plates)); } },
        { "own_experiments/experiments", "tovira", { 1000, 10000 },
            [](const QString& path, int n) { return writeBytes(path, ownExperiments(n)); } },
        { "own_same_named_groups/groups", "tovira", { 1000, 10000 },
            [](const QString& path, int n) { return writeBytes(path, ownSameNamedGroups(n)); } },
        { "own_groups_named_elsewhere/groups", "tovira", { 1000, 10000 },
            [](const QString& path, int n) { return writeBytes(path, ownGroupsNamedElsewhere(n)); } },
        { "own_replicates_384/plates", "tovira", { 1, 10 },
            [](const QString& path, int plates) { return writeBytes(path, ownReplicates(plates)); } },
        // Raw data: records whose focus and well scans each expand to the largest count array a
        // record may hold (64 M bins, 128 MB), and to an eighth of it; one record and seven.
        { "ozd_64M_bin_records/records", "ozd", { 1, 7 },
            [](const QString& path, int records) {
                const qint64 bins = OzdCraftedShapes::maxRecordBins;
                return writeBytes(path, OzdCraftedShapes::expandingRecords(records, bins, bins));
            } },
        { "ozd_8M_bin_records/records", "ozd", { 1, 7 },
            [](const QString& path, int records) {
                const qint64 bins = OzdCraftedShapes::maxRecordBins / 8;
                return writeBytes(path, OzdCraftedShapes::expandingRecords(records, bins, bins));
            } },
        // Raw data whose header carries the most lines its reader takes, each a time of the run.
        { "ozd_header_lines/lines", "ozd", { 1000, 10000 },
            [](const QString& path, int lines) {
                return writeBytes(path, OzdCraftedShapes::manyHeaderLines(lines));
            } },
        // Instrument results: assay plates as the instrument writes them, then documents that expand.
        instrumentShape("ozr_assay_384/plates", "ozr", { 1, 20 },
            [](int plates) { return AssayFiles::instrumentDocument(plates, 384, true); }),
        instrumentShape("ozr_fullest_plate/wells", "ozr", { 96, 384 },
            [](int wells) { return qCompress(CraftedInstrumentFiles::fullestPlateXml(wells)); }),
        instrumentShape("ozr_long_description/MB", "ozr", { 4, 250 },
            [](int mb) { return CraftedInstrumentFiles::longDescription(qint64(mb) * 1000000); }),
        instrumentShape("ozr_blanks_in_test/MB", "ozr", { 4, 250 },
            [](int mb) { return CraftedInstrumentFiles::blanksInTest(qint64(mb) * 1000000); }),
        instrumentShape("ozr_repeated_96_well_block/MB", "ozr", { 4, 128 },
            [](int mb) {
                return CraftedInstrumentFiles::repeatedWellBlock(
                    qint64(mb) * 1000000 / CraftedInstrumentFiles::wellBlock96().size());
            }),
        instrumentShape("ozr_header_entries/entries", "ozr", { 80000, 8000000 },
            CraftedInstrumentFiles::manyHeaderEntries),
        instrumentShape("ozr_group_locations/locations", "ozr", { 100000, 10000000 },
            CraftedInstrumentFiles::manyLocations),
        instrumentShape("ozt_nested_unknown_elements/depth", "ozt", { 100000, 1000000 },
            CraftedInstrumentFiles::nestedUnknownElements),
        instrumentShape("ozr_entity_references/references", "ozr", { 1000, 10000 },
            CraftedInstrumentFiles::entityReferences),
        instrumentShape("ozr_attributes_of_one_tag/attributes", "ozr", { 10000, 30000 },
            CraftedInstrumentFiles::manyAttributes),
        // Instrument results as costly as the bounds let through.
        instrumentShape("ozr_replicate_sets_of_96/plates", "ozr", { 1, 8 },
            [](int plates) { return CraftedInstrumentFiles::replicateSetWells(plates, 96, 32); }),
        instrumentShape(
            "ozr_single_well_groups/plates", "ozr", { 2, 20 }, CraftedInstrumentFiles::singleWellGroups),
        instrumentShape("ozr_unknown_elements/elements", "ozr", { 100000, 1000000 },
            CraftedInstrumentFiles::unknownElements),
        // Instrument results a lab opens: fully analysed 384-well plates, a year of audit trail, a
        // uniformity plate (one sample over 352 wells) and one curve reading every group of a run.
        instrumentShape("ozr_fully_analysed_384/plates", "ozr", { 3, 20 },
            [](int plates) {
                return qCompress(InstrumentFiles::runDocument({ plates, 2, true }));
            }),
        instrumentShape("ozr_audit_trail/entries", "ozr", { 5150, 50000 },
            [](int entries) {
                return qCompress(InstrumentFiles::runDocument({ 1, 2, true, false, entries }));
            }),
        instrumentShape("ozr_uniformity_352/plates", "ozr", { 1, 20 },
            [](int plates) {
                return qCompress(InstrumentFiles::runDocument({ plates, 352, true }));
            }),
        instrumentShape("ozr_one_curve_groups/plates", "ozr", { 3, 20 },
            [](int plates) {
                return qCompress(InstrumentFiles::runDocument({ plates, 2, false, true }));
            }),
        instrumentShape("ozr_long_audit_after/characters", "ozr", { 5000, 1000000 },
            [](int characters) {
                return qCompress(InstrumentFiles::runDocument({ 1, 2, false, false, 3, characters }));
            }),
        instrumentShape("ozr_description_given/times", "ozr", { 2, 10000 },
            [](int times) {
                return qCompress(InstrumentFiles::runDocument(
                    { 1, 2, false, false, 0, 0, QStringList(times, QStringLiteral("a description")) }));
            }),
        // Instrument results crafted for the bounds that follow what a document holds.
        instrumentShape("ozr_copied_fullest_plates/plates", "ozr", { 10, 40 },
            CraftedInstrumentFiles::copiedFullestPlates),
        instrumentShape("ozr_empty_plates/plates", "ozr", { 20, 200 }, CraftedInstrumentFiles::emptyPlates),
        instrumentShape("ozr_single_well_groups_most/plates", "ozr", { 100, 200 },
            CraftedInstrumentFiles::singleWellGroups),
        instrumentShape("ozr_repeated_set_fields/repeats", "ozr", { 10000, 1000000 },
            CraftedInstrumentFiles::repeatedSetFields),
        instrumentShape(
            "ozr_size_changes/changes", "ozr", { 384, 100000 }, CraftedInstrumentFiles::sizeChanges),
        instrumentShape("ozr_curve_sample_groups/groups", "ozr", { 7680, 76800 },
            CraftedInstrumentFiles::curveSampleGroups),
        instrumentShape("ozr_long_audit_texts/entries", "ozr", { 4, 16 },
            [](int entries) { return CraftedInstrumentFiles::longAuditTexts(entries, (1 << 20) - 1); }),
        instrumentShape("ozr_audit_entries_most/entries", "ozr", { 50000, 100000 },
            CraftedInstrumentFiles::copiedAuditEntries),
    };
}

// Workbooks crafted to expand (tests/platform/CraftedWorkbooks.h), each through the Bio-Plex
// reader and, for XLSX, through the generic-input reader too (a name ending in ".generic.xlsx"),
// with the crafted sheet where the reader reads it.
QList<Shape> craftedWorkbookShapes()
{
    using crafted::Reader;
    struct Xlsx
    {
        const char* name;
        QList<int> sizes;
        std::function<QByteArray(int, Reader)> make;
    };
    // Cells of each kind, given as cheaply as the format lets a writer give them (without
    // references), the larger size past what the readers let the layer read of such cells.
    const auto cells = [](const QByteArray& cell) {
        return [cell](int n, Reader reader) { return crafted::xlsxCellsOfKind(n, cell, reader); };
    };
    const QList<Xlsx> xlsx = {
        { "xlsx_cells/cells", { 1000000, 10000000 },
            [](int n, Reader reader) { return crafted::xlsxManyCells(n, reader); } },
        { "xlsx_inline_string_cells/cells", { 40000, 400000 }, cells(crafted::cellKind::inlineString) },
        { "xlsx_rich_text_cells/cells", { 25000, 250000 }, cells(crafted::cellKind::richText) },
        { "xlsx_boolean_cells/cells", { 45000, 450000 }, cells(crafted::cellKind::boolean) },
        { "xlsx_error_cells/cells", { 45000, 450000 }, cells(crafted::cellKind::error) },
        { "xlsx_date_cells/cells", { 45000, 450000 }, cells(crafted::cellKind::date) },
        { "xlsx_formula_text_cells/cells", { 45000, 450000 }, cells(crafted::cellKind::formulaText) },
        { "xlsx_formula_cells/cells", { 45000, 450000 }, cells(crafted::cellKind::formula) },
        { "xlsx_formulas_without_value/cells", { 70000, 700000 },
            cells(crafted::cellKind::formulaWithoutValue) },
        { "xlsx_formatted_blanks/cells", { 120000, 1200000 }, cells(crafted::cellKind::formattedBlank) },
        { "xlsx_attributed_blanks/cells", { 17000, 170000 }, cells(crafted::cellKind::attributedBlank) },
        { "xlsx_sheets_sharing_one_part/sheets", { 128, 1024 },
            [](int n, Reader reader) { return crafted::xlsxSheetsSharingOnePart(n, 100000, reader); } },
        { "xlsx_shared_strings/strings", { 200000, 2000000 },
            [](int n, Reader reader) { return crafted::xlsxSharedStrings(n, 1, reader); } },
        { "xlsx_long_shared_strings/strings", { 1000, 10000 },
            [](int n, Reader reader) { return crafted::xlsxSharedStrings(n, 32767, reader); } },
        { "xlsx_nested_elements/depth", { 100000, 1000000 },
            [](int n, Reader reader) { return crafted::xlsxNestedElements(n, reader); } },
        { "xlsx_4000_attributes/rows", { 10, 100 },
            [](int n, Reader reader) { return crafted::xlsxManyAttributes(4000, n, reader); } },
        { "xlsx_blanks/MB", { 16, 160 },
            [](int n, Reader reader) { return crafted::xlsxBlanks(qint64(n) << 20, reader); } },
        { "xlsx_empty_elements/MB", { 2, 16 },
            [](int n, Reader reader) { return crafted::xlsxEmptyElements(qint64(n) << 20, reader); } },
        // The costliest cells and blanks behind comments of random text, so that the sheet's
        // compressed size, and with it what the sheet may hold, is that of a file of the size.
        { "xlsx_padded_date_cells/padding_KB", { 128, 1024 },
            [](int n, Reader reader) {
                return crafted::xlsxPaddedCells(1200000, crafted::cellKind::date, qint64(n) << 10, reader);
            } },
        // Cells in order, each with its reference, of one value: as many as a file of the size
        // holds (about 2.7 bytes a cell at zlib's strongest level).
        { "xlsx_referenced_formula_text_cells/cells", { 100000, 400000 },
            [](int n, Reader reader) {
                return crafted::xlsxReferencedCells(
                    n, 3003, "<c r=\"@\" t=\"str\"><f>A1</f><v>x</v></c>", reader);
            } },
        { "xlsx_padded_formatted_blanks/padding_KB", { 128, 1024 },
            [](int n, Reader reader) {
                return crafted::xlsxPaddedCells(
                    4000000, crafted::cellKind::formattedBlank, qint64(n) << 10, reader);
            } },
    };
    QList<Shape> shapes;
    for (const Reader reader : { Reader::BioPlex, Reader::GenericInput }) {
        const char* route = reader == Reader::BioPlex ? "bioplex_" : "generic_";
        for (const Xlsx& x : xlsx) {
            const QByteArray name = QByteArray(route) + x.name;
            const auto make = x.make;
            shapes.append(instrumentShape(qstrdup(name.constData()),
                reader == Reader::BioPlex ? "xlsx" : "generic.xlsx", x.sizes,
                [make, reader](int n) { return make(n, reader); }));
        }
    }
    shapes.append(instrumentShape("bioplex_xls_sheets_at_one_offset/sheets", "xls", { 128, 1024 },
        [](int n) { return crafted::xlsSheetsAtOneOffset(n, 50000, Reader::BioPlex); }));
    shapes.append(instrumentShape("bioplex_xls_nested_sheets/sheets", "xls", { 128, 1024 },
        [](int n) { return crafted::xlsNestedSheets(n, 200000, Reader::BioPlex); }));
    shapes.append(instrumentShape("bioplex_xls_cells/cells", "xls", { 16000, 160000 },
        [](int n) { return crafted::xlsSheetsAtOneOffset(1, n, Reader::BioPlex); }));
    // Texts that many cells name, which the readers once copied for each cell.
    shapes.append(instrumentShape("bioplex_header_lines_of_one_text/lines", "xlsx", { 4096, 100000 },
        [](int n) { return bioplexexport::sharedTextExport(n, 1, 32767); }));
    shapes.append(instrumentShape("bioplex_analytes_of_one_text/analytes", "xlsx", { 15, 1000 },
        [](int n) { return bioplexexport::sharedTextExport(1, n, 32767); }));
    // Test information that gives the execution time on every row, each a day of its own.
    shapes.append(instrumentShape("generic_executed_on_rows/rows", "generic.xlsx", { 3200, 32000 },
        [](int n) { return genericExecutedOnRows(n); }));
    // Workbooks of real size: Bio-Plex exports of six columns an analyte on three sheets, the
    // generic template with every analyte sheet the reader takes.
    shapes.append(instrumentShape("bioplex_export_3_sheets/analytes", "xlsx", { 100, 170, 500 }, [](int n) {
        return bioplexexport::exportXlsx(384, n, { "FI", "FI - Bkgd", "Conc" });
    }));
    // Exports whose every value is one text: as small as a real export of their cells gets.
    shapes.append(
        instrumentShape("bioplex_export_one_text_3_sheets/analytes", "xlsx", { 100, 500 }, [](int n) {
            return bioplexexport::exportXlsx(384, n, { "FI", "FI - Bkgd", "Conc" }, QStringLiteral("OOR <"));
        }));
    shapes.append(instrumentShape("bioplex_xls_export_3_sheets/analytes", "xls", { 21, 42 }, [](int n) {
        return bioplexexport::exportXls(384, n, { "FI", "FI - Bkgd", "Conc" });
    }));
    shapes.append(instrumentShape("generic_template_384_wells/analytes", "generic.xlsx", { 100, 1000 },
        [](int n) { return genericInputWorkbook(n, 16, 24); }));
    return shapes;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    int exitCode = 0;
    if (ReadInChild::runAsChild(argc, argv, &exitCode))
        return exitCode;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // The files are written once, before any case runs, and each case reads its own.
    for (const Shape& shape : shapes() + craftedWorkbookShapes()) {
        for (const int size : shape.sizes) {
            const QString name = QString::fromLatin1(shape.name) + QLatin1Char(':') + QString::number(size);
            const QString path = dir.filePath(
                QString::fromLatin1(shape.name).replace(QLatin1Char('/'), QLatin1Char('_')) + QLatin1Char('_')
                + QString::number(size) + QLatin1Char('.') + QLatin1String(shape.suffix));
            if (!shape.write(path, size))
                return 1;
            ReadInChild::registerOpening(name, path);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
