// Files of the shapes that once cost a reader out of proportion to their size, each at its first
// size and at ten times it, opened through the factory the main window uses: the time and the
// peak memory of the read, and both over the file's size (run in a child process per case, see
// ReadInChild.h). Every file up to 1 MB should open or be refused within 1 s and 100 MB, and the
// cost should grow about as the size does.
#include "ReadInChild.h"

#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include "../tests/tovira/FileIO/BinaryFileBuilder.h"
#include "../tests/tovira/Luminex/XPonentExportBuilder.h"
#include "../tests/tovira/RovurIri/CraftedInstrumentFiles.h"
#include "../tests/tovira/RovurIri/OzdCraftedShapes.h"
#include "../tests/tovira/Shell/AssayFiles.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <functional>

namespace {

QString wellName(int index, int columns)
{
    return QChar(char('A' + index / columns)) + QString::number(index % columns + 1);
}

// xPONENT: every well of every plate carries one sample name, with a dilution factor row per well
// and the sample's expected concentration.
QByteArray xponentOneSample(int plates, int wellsPerPlate)
{
    xponenttest::Export e;
    e.analytes = { QStringLiteral("IL-6") };
    e.beadIds = { 19 };
    e.units = { QStringLiteral("pg/mL") };
    const int columns = wellsPerPlate == 96 ? 12 : 24;
    int index = 0;
    for (int p = 1; p <= plates; ++p) {
        for (int w = 0; w < wellsPerPlate; ++w) {
            xponenttest::Well well;
            well.location = QStringLiteral("%1(%2,%3)").arg(++index).arg(p).arg(wellName(w, columns));
            well.sample = QStringLiteral("Standard1");
            well.medians = { 1000.0 + w };
            well.counts = { 50 };
            well.dilution = QStringLiteral("2");
            e.wells << well;
        }
    }
    e.standards = { { QStringLiteral("Standard1"), { 100.0 } } };
    return e.bytes();
}

// xPONENT: many median sections, each naming one well of plate 1 again (each ends in an
// experiment of its own).
QByteArray xponentSections(int sections)
{
    QByteArray out = "Program,xPONENT\r\nResults\r\n";
    out += "DataType:,Median\r\nLocation,Sample,IL-6,Total Events\r\n\"1(1,A1)\",Standard1,100,50\r\n";
    for (int s = 1; s < sections; ++s)
        out += "DataType:,Median\r\nLocation,Sample,Total Events\r\n\"1(1,A1)\",Standard1,50\r\n";
    return out;
}

// Bio-Plex: a well table of the given rows on the wells of a 384-well plate in turn, of one sample
// type or of eight in turn.
bool writeBioPlex(const QString& path, int rows, int analytes, bool oneType)
{
    XlWorkbook book;
    XlWorksheet* fi = book.addSheet(QStringLiteral("FI"));
    fi->writeStr(0, 0, QStringLiteral("Acquisition Date: 21-Nov-2019, 10:35 AM"));
    fi->writeStr(1, 0, QStringLiteral("Reader Serial Number: LX12345678"));
    fi->writeStr(3, 0, QStringLiteral("Type"));
    fi->writeStr(3, 1, QStringLiteral("Well"));
    fi->writeStr(4, 0, QStringLiteral("S1"));
    fi->writeStr(4, 1, QStringLiteral("A1"));
    fi->writeStr(6, 0, QStringLiteral("Type"));
    fi->writeStr(6, 1, QStringLiteral("Well"));
    for (int a = 0; a < analytes; ++a) {
        fi->writeStr(5, 2 + a, QStringLiteral("Analyte %1 (%2)").arg(a + 1).arg(a + 12));
        fi->writeStr(6, 2 + a, QStringLiteral("FI"));
    }
    const QStringList types = { "S1", "S2", "S3", "S4", "B", "C1", "X1", "X2" };
    for (int r = 0; r < rows; ++r) {
        fi->writeStr(7 + r, 0, oneType ? types.at(6) : types.at(r % types.size()));
        fi->writeStr(7 + r, 1, wellName(r % 384, 24));
        for (int a = 0; a < analytes; ++a)
            fi->writeNum(7 + r, 2 + a, 100.0 + r + a);
    }
    return book.save(path);
}

using namespace BinaryFileBuilder;

QByteArray testFile(
    bool isTemplate, qint32 analytes, qint32 plates, qint32 experiments, const QByteArray& chunks)
{
    return header(headerBlock(false, isTemplate, QStringLiteral("Luminex"), analytes, plates, experiments))
        + chunks + endChunk();
}

QVariantList repeated(const QVariant& value, int times)
{
    return QVariantList(times, value);
}

// Own format: 1,000 analytes and plates of 384 wells in four groups, no well values.
QByteArray ownAnalyteGroups(int plates)
{
    const int analytes = 1000;
    QVariantList names;
    for (int a = 0; a < analytes; ++a)
        names << QStringLiteral("Analyte %1").arg(a + 1);
    QByteArray chunks = chunk(0, names) + chunk(7, repeated(384, plates));
    for (int p = 0; p < plates; ++p) {
        for (int g = 0; g < 4; ++g) {
            QVariantList values { p, QStringLiteral("Group %1-%2").arg(p).arg(g), g < 3 ? g : 2, 96 };
            for (int w = 0; w < 96; ++w)
                values << g * 96 + w;
            for (int w = 0; w < 96; ++w)
                values << 1 + w / 2;
            chunks += chunk(8, values);
        }
    }
    return testFile(true, analytes, plates, 0, chunks);
}

// Own format: experiments that keep their default names, each made unique in turn.
QByteArray ownExperiments(int experiments)
{
    return testFile(false, 1, 1, experiments, chunk(26, repeated(0, experiments)));
}

// Own format: single-well groups all stored under one name, so the wells of a plate join its group
// one by one.
QByteArray ownSameNamedGroups(int groups)
{
    const int plates = (groups + 383) / 384;
    QByteArray chunks = chunk(7, repeated(384, plates));
    for (int g = 0; g < groups; ++g)
        chunks += chunk(8, { g / 384, QStringLiteral("Group"), 2, 1, g % 384, 1 });
    return testFile(false, 1, plates, 0, chunks);
}

// Own format: single-well groups that all ask for the name of a group on the last of 200 plates.
QByteArray ownGroupsNamedElsewhere(int groups)
{
    QByteArray chunks = chunk(7, repeated(384, 200)) + chunk(8, { 199, QStringLiteral("G"), 0, 1, 0, 1 });
    for (int g = 0; g < groups; ++g)
        chunks += chunk(8, { (g / 384) % 199, QStringLiteral("G"), 2, 1, g % 384, 1 });
    return testFile(false, 1, 200, 0, chunks);
}

// Own format: plates whose 384 wells form one replicate set, with their well values.
QByteArray ownReplicates(int plates)
{
    QByteArray chunks = chunk(7, repeated(384, plates));
    for (int p = 0; p < plates; ++p) {
        QVariantList group { p, QStringLiteral("Standard %1").arg(p + 1), 0, 384 };
        for (int w = 0; w < 384; ++w)
            group << w;
        group += repeated(1, 384);
        chunks += chunk(8, group);
    }
    for (int p = 0; p < plates; ++p) {
        QVariantList responses { p, 0 };
        QVariantList outliers { p, 0 };
        QVariantList reasons { p, 0 };
        QVariantList status { p };
        QVariantList expected { p, 0 };
        QVariantList dilutions { p, 0 };
        QVariantList sampleIds { p };
        for (int w = 0; w < 384; ++w) {
            responses << 100.0 + w;
            outliers << false;
            reasons << QString();
            status << 1;
            expected << 1000.0;
            dilutions << 2.0;
            sampleIds << QStringLiteral("S1");
        }
        chunks += chunk(9, responses) + chunk(15, outliers) + chunk(16, reasons) + chunk(24, status)
            + chunk(10, expected) + chunk(11, dilutions) + chunk(12, sampleIds);
    }
    return testFile(false, 1, plates, 0, chunks);
}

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
            [](const QString& path, int rows) { return writeBioPlex(path, rows, 3, true); } },
        { "bioplex_384_wells/analytes", "xlsx", { 100, 650, 1000 },
            [](const QString& path, int analytes) { return writeBioPlex(path, 384, analytes, false); } },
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
    };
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
    for (const Shape& shape : shapes()) {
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
