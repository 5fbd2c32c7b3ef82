#pragma once

// Instrument template and results files (.ozt, .ozr) crafted to cost a reader more than their size.
// Every shape is a plain function returning the file's bytes: a qCompress block (big-endian expanded
// size, then a zlib stream) of an XML document made of runs of repeated text. The zlib stream is
// written by hand (HandBuilt::repeatedPatternsBlock), so that a file of a few hundred kilobytes
// expands to hundreds of megabytes while the generator never holds the document.

#include "HandBuiltBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>

namespace CraftedInstrumentFiles {

// A part of a document: unit written count times in a row.
struct Run
{
    QByteArray unit;
    qint64 count = 1;
};

// The qCompress block of the document the runs make. Its expanded size must stay below 4 GiB.
inline QByteArray compressedDocument(const QList<Run>& runs)
{
    QList<QPair<QByteArray, qint64>> parts;
    for (const Run& run : runs)
        parts.append({ run.unit, run.unit.size() * run.count });
    return HandBuilt::repeatedPatternsBlock(parts);
}

inline QByteArray wellName96(int index)
{
    return QByteArray(1, char('A' + index / 12)) + QByteArray::number(index % 12 + 1);
}

// A description of the given number of characters.
inline QByteArray longDescription(qint64 characters)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><description>" }, { "x", characters },
        { "</description><plates><plate><name>P</name><size>96</size></plate></plates></test>" } });
}

// Blanks between the children of the test element.
inline QByteArray blanksInTest(qint64 blanks)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test>" }, { " ", blanks },
        { "<description>d</description><plates><plate><name>P</name><size>96</size></plate></plates></"
          "test>" } });
}

// The wells of a 96-well plate, each with a sample, a concentration, a response and a run status.
inline QByteArray wellBlock96()
{
    QByteArray block;
    for (int i = 0; i < 96; ++i) {
        block += "<well><location>" + wellName96(i) + "</location><sampleID>S" + QByteArray::number(i % 8 + 1)
            + "</sampleID><concentration>" + QByteArray::number(1000 >> (i % 8))
            + "</concentration><detectedEvents>" + QByteArray::number(1234.5 + i)
            + "</detectedEvents><runStatus>1</runStatus></well>";
    }
    return block;
}

// The 96 wells of one plate written the given number of times over within its wells element.
inline QByteArray repeatedWellBlock(qint64 blocks)
{
    return compressedDocument(
        { { "<?xml version=\"1.0\"?><test><plates><plate><name>P</name><size>96</size><wells>" },
            { wellBlock96(), blocks }, { "</wells></plate></plates></test>" } });
}

// Test information of the given number of header entries.
inline QByteArray manyHeaderEntries(qint64 entries)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><testInfo>" },
        { "<headerEntry>SerialNumber: 1</headerEntry>", entries }, { "</testInfo></test>" } });
}

// One sample group that lists well A1 the given number of times.
inline QByteArray manyLocations(qint64 locations)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><plates><plate><name>P</name><size>96</size>"
                                  "<groups><group><name>G</name><type>Unknown</type><locations>" },
        { "<location>A1</location>", locations },
        { "</locations></group></groups></plate></plates></test>" } });
}

// Unknown elements nested to the given depth inside the test element, each closed again.
inline QByteArray nestedUnknownElements(qint64 depth)
{
    return compressedDocument(
        { { "<?xml version=\"1.0\"?><test>" }, { "<u >", depth }, { "</u>", depth }, { "</test>" } });
}

// One description made of the given number of references to an entity of 4,000 characters that the
// document declares.
inline QByteArray entityReferences(qint64 references)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><!DOCTYPE test [<!ENTITY e \"" }, { "x", 4000 },
        { "\">]><test><description>" }, { "&e;", references }, { "</description></test>" } });
}

// An unknown element of the test carrying the given number of attributes.
inline QByteArray manyAttributes(int attributes)
{
    QByteArray xml = "<?xml version=\"1.0\"?><test><u";
    for (int a = 0; a < attributes; ++a)
        xml += " a" + QByteArray::number(a) + "=\"\"";
    return qCompress(xml + "/></test>");
}

inline QByteArray wellName384(int index)
{
    return QByteArray(1, char('A' + index / 24)) + QByteArray::number(index % 24 + 1);
}

// The fullest plate of results the instrument writes, as one document: every well with all its
// fields, a sample id and outlier reason of 100 characters, numbers of 24 and the 19 named values of
// the raw-data analysis, every well its own sample group, and one experiment pairing a curve with
// each group; each element on a line of its own, indented four blanks a level.
inline QByteArray fullestPlateXml(int size)
{
    const int columns = size == 384 ? 24 : 12;
    const QString name100 = QString(100, QLatin1Char('n'));
    const QString number = QStringLiteral("-1.2345678901234567e-123");
    auto well = [columns](int w) {
        return QChar(QLatin1Char('A').unicode() + w / columns) + QString::number(w % columns + 1);
    };
    auto group = [](int w) { return QStringLiteral("G%1 ").arg(w).leftJustified(100, QLatin1Char('g')); };
    const QStringList rawNames { "Response", "Noise", "Defects", "Scan Time (sec)", "Temp.", "Focus Inner",
        "Focus Outer", "Focus Peaks", "Start Time", "Errors (Focus)", "Errors (Well)", "Errors (Other)",
        "Scan Mode", "SNR", "Avg Ph/RE", "Noise StdDev", "TP/sec", "Defect Bins", "Defect Score" };

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    // An element around what `inside` writes, and one of a text.
    const std::function<void(const char*, const std::function<void()>&)> element
        = [&xml](const char* name, const std::function<void()>& inside) {
              xml.writeStartElement(QLatin1String(name));
              inside();
              xml.writeEndElement();
          };
    auto text = [&xml](const char* name, const QString& value) {
        xml.writeTextElement(QLatin1String(name), value);
    };

    xml.writeStartDocument();
    element("test", [&] {
        text("description", name100);
        text("secure", QStringLiteral("false"));
        element("testInfo", [&] {
            for (const char* line :
                { "SerialNumber: SN-1042", "ExecutedBy: lab user", "ExecutedOn: 2025-11-21T10:35:00Z",
                    "InstrumentVersion: 2.4.1", "AnalysisVersion: 1.9.0", "DataFilePath: C:/runs/run.ozd" })
                text("headerEntry", QLatin1String(line));
        });
        element("plates", [&] {
            element("plate", [&] {
                text("name", QStringLiteral("Plate 1"));
                text("size", QString::number(size));
                element("groups", [&] {
                    for (int w = 0; w < size; ++w) {
                        element("group", [&] {
                            text("name", group(w));
                            text("type",
                                w % 8 == 0 ? QStringLiteral("Standard Curve") : QStringLiteral("Unknown"));
                            element("locations", [&] { text("location", well(w)); });
                        });
                    }
                });
                element("wells", [&] {
                    for (int w = 0; w < size; ++w) {
                        element("well", [&] {
                            text("location", well(w));
                            text("sampleID", name100);
                            text("replicateGroup", QString::number(w + 1));
                            for (const char* field : { "concentration", "dilution", "detectedEvents", "noise",
                                     "defectsPerDe", "scanTimeSeconds", "signalToNoise" })
                                text(field, number);
                            text("scanMode", QStringLiteral("1"));
                            text("runStatus", QStringLiteral("1"));
                            text("outlier", QStringLiteral("false"));
                            text("outlierReason", name100);
                            text("eventPhotons", number);
                            element("rawSignalValues", [&] {
                                for (const QString& raw : rawNames) {
                                    element("rawSignalValue", [&] {
                                        text("name", raw);
                                        text("value", number);
                                    });
                                }
                            });
                        });
                    }
                });
            });
        });
        // A curve for every eighth group, read by the seven groups after it.
        element("experiments", [&] {
            element("experiment", [&] {
                text("name", QStringLiteral("Assay"));
                element("standards", [&] {
                    for (int s = 0; s < size; s += 8) {
                        element("standard", [&] {
                            text("groupName", group(s));
                            text("curveFit", QStringLiteral("1"));
                            element("sampleGroups", [&] {
                                for (int w = s + 1; w < s + 8; ++w)
                                    text("sampleGroup", group(w));
                            });
                        });
                    }
                });
            });
        });
    });
    xml.writeEndDocument();
    return out;
}

// Documents as costly as the bounds let through: each fills one part of the format to its limits.

// Plates of 384 wells whose replicate sets hold the given number of wells, each well with every
// field and the given number of named raw values, so that each sample id, concentration and dilution
// reaches every well of its set.
inline QByteArray replicateSetWells(int plates, int wellsPerSet, int rawValues)
{
    QByteArray xml = "<?xml version=\"1.0\"?><test><plates>";
    for (int p = 0; p < plates; ++p) {
        xml += "<plate><size>384</size><wells>";
        for (int w = 0; w < 384; ++w) {
            xml += "<well><location>" + wellName384(w) + "</location><replicateGroup>"
                + QByteArray::number(w / wellsPerSet + 1) + "</replicateGroup><sampleID>S"
                + QByteArray::number(w) + "</sampleID><concentration>" + QByteArray::number(w)
                + "</concentration><dilution>2</dilution>" + "<detectedEvents>" + QByteArray::number(w + 100)
                + "</detectedEvents><noise>1</noise><defectsPerDe>0</defectsPerDe><scanTimeSeconds>1"
                  "</scanTimeSeconds><signalToNoise>9</signalToNoise><scanMode>1</scanMode><runStatus>1"
                  "</runStatus><outlier>true</outlier><outlierReason>r</outlierReason><rawSignalValues>";
            for (int v = 0; v < rawValues; ++v)
                xml += "<v><n>V" + QByteArray::number(v) + "</n><x>" + QByteArray::number(v) + "</x></v>";
            xml += "</rawSignalValues></well>";
        }
        xml += "</wells></plate>";
    }
    return qCompress(xml + "</plates></test>");
}

// Plates of 384 wells, each well its own sample group.
inline QByteArray singleWellGroups(int plates)
{
    QByteArray xml = "<?xml version=\"1.0\"?><test><plates>";
    for (int p = 0; p < plates; ++p) {
        xml += "<plate><size>384</size><groups>";
        for (int w = 0; w < 384; ++w) {
            xml += "<group><n>G" + QByteArray::number(p) + '-' + QByteArray::number(w)
                + "</n><t>Unknown</t><l><x>" + wellName384(w) + "</x></l></group>";
        }
        xml += "</groups></plate>";
    }
    return qCompress(xml + "</plates></test>");
}

// Experiments of the given curves, each curve paired with the given sample groups, named alike in
// every curve.
inline QByteArray pairedSampleGroups(int experiments, int curves, int groupsPerCurve)
{
    QByteArray names;
    for (int g = 0; g < groupsPerCurve; ++g)
        names += "<g>Group " + QByteArray::number(g) + "</g>";
    QByteArray standards;
    for (int c = 0; c < curves; ++c)
        standards += "<s><groupName>Std " + QByteArray::number(c) + "</groupName><sampleGroups>" + names
            + "</sampleGroups></s>";
    QByteArray xml = "<?xml version=\"1.0\"?><test><experiments>";
    for (int e = 0; e < experiments; ++e)
        xml += "<experiment><standards>" + standards + "</standards></experiment>";
    return qCompress(xml + "</experiments></test>");
}

// Plates of the fullest wells the instrument writes, every value alike from well to well, so that each
// well deflates to a back-reference to the one before: legitimate content at the densest a file can
// carry it.
inline QByteArray copiedFullestPlates(int plates)
{
    const QByteArray plate = fullestPlateXml(384);
    const qsizetype first = plate.indexOf("<plate>");
    const qsizetype last = plate.indexOf("</plates>");
    QByteArray body = plate.mid(first, last - first);
    // Only the plates: the experiment's curves and groups name the first plate's groups.
    const qsizetype groups = body.indexOf("<groups>");
    const qsizetype groupsEnd = body.indexOf("</groups>") + qstrlen("</groups>");
    body.remove(groups, groupsEnd - groups);
    QByteArray xml = plate.left(first);
    for (int p = 0; p < plates; ++p)
        xml += QByteArray(body).replace(
            "<name>Plate 1</name>", "<name>Plate " + QByteArray::number(p + 1) + "</name>");
    return qCompress(xml + plate.mid(last, plate.indexOf("<experiments>") - last) + "</test>\n");
}

// Plates that hold nothing but themselves.
inline QByteArray emptyPlates(qint64 plates)
{
    return compressedDocument(
        { { "<?xml version=\"1.0\"?><test><plates>" }, { "<plate/>", plates }, { "</plates></test>" } });
}

// A plate whose 352 unknown wells are one replicate set, the first of them giving its sample id,
// concentration and dilution the given number of times over: each value reaches the whole set.
inline QByteArray repeatedSetFields(qint64 repeats)
{
    QByteArray wells;
    for (int w = 1; w < 384; ++w)
        wells += "<well><location>" + wellName384(w) + "</location><replicateGroup>1</replicateGroup></well>";
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><plates><plate><size>384</size><wells>" },
        { wells }, { "<well><location>A1</location><replicateGroup>1</replicateGroup>" },
        { "<sampleID>S</sampleID><concentration>1</concentration><dilution>2</dilution>", repeats },
        { "</well></wells></plate></plates></test>" } });
}

// A plate whose size goes from 384 wells to 96 and back the given number of times, a well outside
// the 96-well grid given a sample, a set and a group between each, so that each change has a well to
// give back. A plate lists 384 wells at most: more changes than that are refused.
inline QByteArray sizeChanges(qint64 changes)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><plates><plate>" },
        { "<size>384</size><wells><well><location>P24</location><sampleID>S</sampleID><replicateGroup>2"
          "</replicateGroup><detectedEvents>5</detectedEvents></well></wells><groups><group><name>G</name>"
          "<type>Unknown</type><locations><l>P24</l></locations></group></groups><size>96</size>",
            changes },
        { "</plate></plates></test>" } });
}

// One curve reading the given number of sample groups, none of them a group of a plate, beside a plate
// of single-well groups; each name is looked for on the plates when the curve takes its colours.
inline QByteArray curveSampleGroups(int groups)
{
    QByteArray xml = "<?xml version=\"1.0\"?><test><plates><plate><size>384</size><groups>";
    for (int w = 0; w < 384; ++w) {
        xml += "<group><n>G" + QByteArray::number(w) + "</n><t>Unknown</t><l><x>" + wellName384(w)
            + "</x></l></group>";
    }
    xml += "</groups></plate></plates><experiments><experiment><standards><s><groupName>G0</groupName>"
           "<sampleGroups>";
    for (int g = 0; g < groups; ++g)
        xml += "<g>Elsewhere " + QByteArray::number(g) + "</g>";
    return qCompress(xml + "</sampleGroups></s></standards></experiment></experiments></test>");
}

// Audit trail entries whose "after" holds the given number of characters each.
inline QByteArray longAuditTexts(int entries, qint64 characters)
{
    QList<Run> runs { { "<?xml version=\"1.0\"?><test><auditTrail>" } };
    for (int e = 0; e < entries; ++e)
        runs << Run { "<auditTrailEntry><user>u</user><after>" } << Run { "a", characters }
             << Run { "</after></auditTrailEntry>" };
    return compressedDocument(runs << Run { "</auditTrail></test>" });
}

// Audit trail entries all alike, each with every field.
inline QByteArray copiedAuditEntries(qint64 entries)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><auditTrail>" },
        { "<auditTrailEntry><time>2025-01-02T08:00:00+01:00</time><user>analyst 1</user><hostname>LAB-PC-1"
          "</hostname><signature>false</signature><description>Changed the expected concentration"
          "</description><entity>Plate 1 / A1</entity><before>1</before><after>2</after></auditTrailEntry>",
            entries },
        { "</auditTrail></test>" } });
}

// Empty unknown elements within the test element, which every reader steps over.
inline QByteArray unknownElements(qint64 count)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test>" }, { "<a/>", count }, { "</test>" } });
}

} // namespace CraftedInstrumentFiles
