/*
 * Serialises a whole test as a checksummed header followed by framed chunks of QVariant values,
 * which BinaryResultsFactory reads back. BinaryFileWriter::write collects the values from the
 * test's managers and passes them to one ChunkWriter, which frames them and puts them on the
 * device's stream. Items are addressed by their position in the managers, not by their id. The
 * order of the chunks matters: plate sizes come before groups, groups before well values, and
 * imported standards before the curves drawn on them. The End chunk closes the file, and the
 * reader gives up a test for which it did not see one.
 */
#include "BinaryFileWriter.h"

#include "BinaryFileFormat.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "QAuditTrail.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QMap>

#include <algorithm>

using namespace BinaryFileFormat;

namespace {

class ChunkWriter
{
public:
    explicit ChunkWriter(QDataStream& out)
        : m_out(out)
    {
    }

    // Writes one frame: payload length, id, payload, checksum. The payload starts with the number
    // of values, so an empty list still gives 4 bytes and a frame of 8 + 4 + 2 = 14. The checksum
    // covers the payload but not the length or the id.
    void write(qint32 id, const QVariantList& values)
    {
        m_payload.clear();
        {
            QDataStream payload(&m_payload, QIODevice::WriteOnly);
            payload.setVersion(streamVersion);
            payload << qint32(values.size());
            for (const QVariant& value : values)
                payload << value;
        }
        m_out << qint32(m_payload.size()) << id;
        // Raw bytes, because streaming the QByteArray itself would put a second length in front of
        // it and break the frame.
        m_out.writeRawData(m_payload.constData(), int(m_payload.size()));
        m_out << qint16(checksum(m_payload));
    }

private:
    QDataStream& m_out;
    QByteArray m_payload;
};

// One value per item in manager order. The reader compares value types exactly and does not
// convert, so the return type of `get` belongs to the file format: an int getter that starts to
// return a 64-bit number makes the chunk unreadable.
template <typename Manager, typename Get> QVariantList perItem(const Manager* manager, Get get)
{
    QVariantList values;
    values.reserve(manager->count());
    for (int i = 0; i < manager->count(); ++i)
        values.append(QVariant(get(manager->at(i))));
    return values;
}

// The fit options follow the four leading values in the order of the analyte ids, then come the
// group count, the names and the colours. With 2 analytes and 3 groups the options are at 4 and 5,
// the count at 6, the names at 7 to 9 and the colours at 10 to 12. TestLoader::curve computes the
// same positions.
QVariantList curveValues(
    int experimentIndex, int curveIndex, const ExperimentCurve& curve, const CAnalytes* analytes)
{
    QVariantList values { experimentIndex, curveIndex, curve.standardName(), curve.color() };
    const CCurveFitMap fit = curve.fitMap();
    for (int id : analytes->ids())
        values.append(fit.value(id, 0));
    const QStringList groups = curve.sampleGroups();
    values.append(qlonglong(groups.size()));
    for (const QString& name : groups)
        values.append(name);
    for (const QColor& color : curve.sampleGroupColors())
        values.append(color);
    return values;
}

// The value lists of a plate share one order, that of wellLocations(), behind a prefix of plate
// position and, where it applies, analyte position. The wells are fetched once per plate and
// reused for its analytes. Sample ids and run status are repeated for every analyte with the same
// content, so reading them again changes nothing.
void writeWellChunks(ChunkWriter& chunks, const CTest* test, bool withWellResults)
{
    const CPlates* plates = test->plates();
    const QList<int> analyteIds = test->analytes()->ids();
    for (int p = 0; p < plates->count(); ++p) {
        const CPlateData* plate = plates->at(p);
        const QList<CWellLocation> locations = plate->wellLocations();
        QList<CWellData> wells;
        wells.reserve(locations.size());
        // Sample ids and run status belong to the well, not to an analyte.
        QVariantList sampleIds { p }, runStatus { p };
        sampleIds.reserve(locations.size() + 1);
        runStatus.reserve(locations.size() + 1);
        for (const CWellLocation& location : locations) {
            wells.append(plate->well(location));
            sampleIds.append(wells.last().sampleId());
            runStatus.append(wells.last().runStatus());
        }

        for (int a = 0; a < analyteIds.size(); ++a) {
            const int id = analyteIds.at(a);
            QVariantList responses { p, a }, outliers { p, a }, reasons { p, a }, expected { p, a },
                dilutions { p, a };
            // One list per signal name, since wells may differ in the signals they have. A list is
            // created at full length when its name first turns up and then filled by slot. If a
            // signal first appears at well 5, its value goes to slot 3 + 5 = 8, and slots 3 to 7
            // keep the missing marker for wells 0 to 4.
            QMap<QString, QVariantList> rawSignals;
            for (int k = 0; k < wells.size(); ++k) {
                const CWellData& well = wells.at(k);
                responses.append(well.response(id));
                outliers.append(well.isOutlier(id));
                reasons.append(well.outlierReason(id));
                expected.append(well.expectedConcentration(id));
                dilutions.append(well.dilutionFactor(id));
                const QMap<QString, double> raw = well.rawSignalValues(id);
                for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
                    auto list = rawSignals.find(it.key());
                    if (list == rawSignals.end()) {
                        // A well without this signal was not measured for it: no 0 in its place.
                        QVariantList values { p, a, it.key() };
                        for (int w = 0; w < wells.size(); ++w)
                            values.append(missingValue());
                        list = rawSignals.insert(it.key(), values);
                    }
                    (*list)[3 + k] = it.value();
                }
            }
            if (withWellResults) {
                chunks.write(Responses, responses);
                chunks.write(OutlierFlags, outliers);
                chunks.write(OutlierReasons, reasons);
                chunks.write(RunStatus, runStatus);
                for (auto it = rawSignals.cbegin(); it != rawSignals.cend(); ++it)
                    chunks.write(RawSignalValues, it.value());
                chunks.write(ExpectedConcentrations, expected);
                chunks.write(DilutionFactors, dilutions);
            }
            chunks.write(SampleIds, sampleIds);
        }
        // Without an analyte the loop above writes nothing, yet the wells keep their sample ids and
        // run status.
        if (analyteIds.isEmpty()) {
            if (withWellResults)
                chunks.write(RunStatus, runStatus);
            chunks.write(SampleIds, sampleIds);
        }
    }
}

// A standard imported from another test lives outside the plates; its wells are stored so that the
// curves drawn from it reopen with their points.
void writeExternalStandards(ChunkWriter& chunks, const CTest* test)
{
    const QList<int> analyteIds = test->analytes()->ids();
    const QMap<QString, CPlateData> standards = test->plates()->externalStandards();
    for (auto it = standards.cbegin(); it != standards.cend(); ++it) {
        const CPlateData& plate = it.value();
        const QList<CWellLocation> locations = plate.wellLocations();
        const QList<CWellLocation> members = plate.wellsInGroup(plate.group(it.key()));
        QList<CWellData> wells;
        wells.reserve(members.size());
        QVariantList values { it.key(), plate.plateSize(), int(members.size()) };
        for (const CWellLocation& location : members)
            values.append(int(locations.indexOf(location)));
        for (const CWellLocation& location : members) {
            wells.append(plate.well(location));
            values.append(wells.last().replicateGroup());
        }
        for (int id : analyteIds) {
            for (const CWellData& well : wells)
                values.append(well.expectedConcentration(id));
            for (const CWellData& well : wells)
                values.append(well.response(id));
            for (const CWellData& well : wells)
                values.append(well.dilutionFactor(id));
            for (const CWellData& well : wells)
                values.append(well.isOutlier(id));
        }
        chunks.write(ExternalStandard, values);
    }
}

} // namespace

BinaryFileWriter::BinaryFileWriter(QIODevice* device, QObject* parent)
    : QObject(parent)
    , m_device(device)
{
}

// The device is opened here and left open for the caller to close. On a null device, a null test
// or a failed open nothing is written.
bool BinaryFileWriter::write(CTest* test, bool withWellResults)
{
    if (!m_device || !test || !m_device->open(QIODevice::ReadWrite))
        return false;

    QDataStream out(m_device);
    out.setVersion(streamVersion);
    out << magic << formatMajor << formatMinor;

    const CAnalytes* analytes = test->analytes();
    const CPlates* plates = test->plates();
    const CExperiments* experiments = test->experiments();

    // The header fields are encoded in memory first, because their checksum and length have to be
    // written ahead of them.
    QByteArray block;
    {
        QDataStream header(&block, QIODevice::WriteOnly);
        header.setVersion(streamVersion);
        // The reader encodes the fields it has read once more and compares checksums, so their
        // types and order must be the same on both sides. The template flag comes from the test
        // and not from withWellResults.
        header << test->isSecure() << test->isTemplate() << test->dataType() << qint32(analytes->count())
               << qint32(plates->count()) << qint32(experiments->count());
    }
    // The position is taken after the checksum went out, when 8 bytes are written, and the 4
    // stands for the offset field itself. A block of 30 bytes gives 8 + 30 + 4 = 42, which is
    // fixedHeaderSize plus the block.
    out << qint16(checksum(block)) << qint32(m_device->pos() + block.size() + 4);
    out.writeRawData(block.constData(), int(block.size()));

    ChunkWriter chunks(out);

    // A count, then three values per field; a field's string list is stored as a single value. The
    // reader relies on the groups of three.
    QVariantList metadata { int(test->metadata().size()) };
    for (const MetadataField& field : test->metadata())
        metadata << field.name() << field.kind() << field.values();
    chunks.write(Metadata, metadata);
    chunks.write(SourceFileName, { test->sourceFileName() });
    chunks.write(ExecutedOn, { test->executedOn() });
    chunks.write(ExecutedBy, { test->executedBy() });
    chunks.write(InstrumentSerialNumber, { test->instrumentSerialNumber() });
    chunks.write(InstrumentVersion, { test->instrumentVersion() });
    chunks.write(AnalysisVersion, { test->analysisVersion() });
    chunks.write(TestDescription, { test->description() });

    const QList<AuditTrailEntry> entries = test->auditTrail()->entries();
    QVariantList audit { int(entries.size()) };
    for (const AuditTrailEntry& entry : entries) {
        // Eight values per entry, in the order in which TestLoader::auditTrail picks them up by
        // offset.
        audit << entry.computer() << entry.time() << entry.description() << entry.entity() << entry.before()
              << entry.after() << entry.user() << entry.isSigned();
    }
    chunks.write(AuditTrail, audit);

    auto analyte = [](const CTestData* item) { return static_cast<const CAnalyteData*>(item); };
    chunks.write(AnalyteNames, perItem(analytes, [](const CTestData* a) { return a->name(); }));
    chunks.write(AnalyteUnits, perItem(analytes, [&](const CTestData* a) { return analyte(a)->units(); }));
    chunks.write(AnalyteBeadIds, perItem(analytes, [&](const CTestData* a) { return analyte(a)->beadId(); }));
    chunks.write(
        AnalytePrecisions, perItem(analytes, [&](const CTestData* a) { return analyte(a)->precision(); }));
    chunks.write(AnalyteOriginalNames,
        perItem(analytes, [&](const CTestData* a) { return analyte(a)->originalName(); }));

    chunks.write(PlateNames, perItem(plates, [](const CTestData* p) { return p->name(); }));
    chunks.write(PlateCreators, perItem(plates, [](const CTestData* p) { return p->createdBy(); }));
    chunks.write(PlateCreationTimes, perItem(plates, [](const CTestData* p) { return p->createdOn(); }));
    chunks.write(PlateDescriptions, perItem(plates, [](const CTestData* p) { return p->description(); }));
    // Has to precede the groups and well values: they refer to wells by position in
    // wellLocations(), which depends on the plate size the reader has set by then.
    chunks.write(PlateWellCounts,
        perItem(plates, [](const CTestData* p) { return static_cast<const CPlateData*>(p)->wellCount(); }));

    // The groups in the order of the test's registry, which the reader rebuilds as it reads them,
    // so the views list them as before; a group that is only on a plate follows, plate by plate.
    QList<QList<CGroupData>> unwritten;
    for (int p = 0; p < plates->count(); ++p)
        unwritten.append(plates->at(p)->groups());
    // The values are plate position, name, type and member count n, followed by n well positions
    // and n replicate sets.
    const auto writeGroup = [&](int p, const CGroupData& group) {
        const CPlateData* plate = plates->at(p);
        const QList<CWellLocation> locations = plate->wellLocations();
        const QList<CWellLocation> members = plate->wellsInGroup(group);
        QVariantList values { p, group.name(), group.type(), int(members.size()) };
        for (const CWellLocation& location : members)
            values.append(int(locations.indexOf(location)));
        for (const CWellLocation& location : members)
            values.append(plate->well(location).replicateGroup());
        chunks.write(SampleGroup, values);
    };
    // Each registry entry takes the group from the first plate that still has one of that name. If
    // plates 0 and 1 both hold a group that is registered once, plate 0's is written here and
    // plate 1's in the loop after this one.
    for (const CGroupData& registered : plates->groups()) {
        for (int p = 0; p < unwritten.size(); ++p) {
            QList<CGroupData>& onPlate = unwritten[p];
            const auto found = std::find_if(onPlate.begin(), onPlate.end(),
                [&](const CGroupData& group) { return group.name() == registered.name(); });
            if (found == onPlate.end())
                continue;
            // Written before the erase, since `found` points into the list that the erase changes.
            writeGroup(p, *found);
            onPlate.erase(found);
            break;
        }
    }
    for (int p = 0; p < unwritten.size(); ++p) {
        for (const CGroupData& group : std::as_const(unwritten.at(p)))
            writeGroup(p, group);
    }
    for (int p = 0; p < plates->count(); ++p) {
        const CPlateData* plate = plates->at(p);
        if (plate->plateSize() == CPlateData::Plate384)
            chunks.write(QuadrantNames,
                { p, plate->quad1Name(), plate->quad2Name(), plate->quad3Name(), plate->quad4Name() });
    }
    // Follows the groups because the reader spreads concentrations, dilution factors and sample
    // ids over replicate sets, which must exist by then. Imported standards are stored for a
    // template too; their chunk does not count as well results, so the file still opens as a
    // template.
    writeWellChunks(chunks, test, withWellResults);
    writeExternalStandards(chunks, test);

    chunks.write(ExperimentNames, perItem(experiments, [](const CTestData* e) { return e->name(); }));
    chunks.write(ExperimentCreators, perItem(experiments, [](const CTestData* e) { return e->createdBy(); }));
    chunks.write(
        ExperimentCreationTimes, perItem(experiments, [](const CTestData* e) { return e->createdOn(); }));
    chunks.write(
        ExperimentDescriptions, perItem(experiments, [](const CTestData* e) { return e->description(); }));
    chunks.write(ExperimentTypes, perItem(experiments, [](const CTestData* e) {
        return static_cast<const CExperimentData*>(e)->type();
    }));

    // Curves on a plate group keep their gapless numbering; curves on an imported standard follow in
    // their own chunk with their position in the experiment.
    const QStringList plateGroups = plates->groupNames();
    QList<QVariantList> externalCurves;
    // For a plate curve A, an imported X and a plate curve B, A and B are written as 0 and 1 and X
    // afterwards with its position 1. The reader inserts in that order and arrives at A, X, B
    // again. Writing X earlier, or with a gap in the numbering of the others, would give the
    // reader an index beyond the curves it has.
    for (int e = 0; e < experiments->count(); ++e) {
        const QList<ExperimentCurve> curves = experiments->at(e)->curves();
        int written = 0;
        for (int c = 0; c < curves.size(); ++c) {
            if (plateGroups.contains(curves.at(c).standardName()))
                chunks.write(PlateStandardCurve, curveValues(e, written++, curves.at(c), analytes));
            else
                externalCurves.append(curveValues(e, c, curves.at(c), analytes));
        }
    }
    for (const QVariantList& values : externalCurves)
        chunks.write(ExternalStandardCurve, values);

    chunks.write(End, {});
    // The stream keeps its first error, so this one check covers all the writes above.
    return out.status() == QDataStream::Ok;
}
