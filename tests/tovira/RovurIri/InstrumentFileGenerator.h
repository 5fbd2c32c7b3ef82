#pragma once

// Builds instrument template and results documents for tests: a plate with a standard series,
// controls and unknowns, written as the instrument writes them (XML, qCompress'd).

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <cmath>

namespace InstrumentFiles {

struct WellSpec
{
    QString name;
    QString sampleId;
    double concentration = 0.0;
    double detectedEvents = -1.0; // negative: no value in the document
    int replicateGroup = 0; // 0: none in the document
};

struct GroupSpec
{
    QString name;
    QString type; // "Standard Curve", "Control", "Unknown"
    QStringList wells;
};

struct PlateSpec
{
    QString name;
    int size = 96;
    QList<GroupSpec> groups;
    QList<WellSpec> wells;
};

inline QString wellName(int row, int column)
{
    return QChar(QLatin1Char('A').unicode() + row) + QString::number(column + 1);
}

// Eight standards in duplicate down columns 1 and 2, two controls, and unknowns in columns 3 and 4.
inline PlateSpec standardPlate(const QString& name, int size, bool withResponses)
{
    PlateSpec plate;
    plate.name = name;
    plate.size = size;
    GroupSpec standards { QStringLiteral("Std ") + name, QStringLiteral("Standard Curve"), {} };
    GroupSpec controls { QStringLiteral("Ctrl ") + name, QStringLiteral("Control"), {} };
    GroupSpec unknowns { QStringLiteral("Unk ") + name, QStringLiteral("Unknown"), {} };
    for (int row = 0; row < 8; ++row) {
        const double conc = 1000.0 / (1 << row);
        for (int column = 0; column < 2; ++column) {
            const QString well = wellName(row, column);
            standards.wells << well;
            plate.wells << WellSpec { well, QStringLiteral("S%1").arg(row + 1), conc,
                withResponses ? 50.0 + 20.0 * conc : -1.0 };
        }
        const QString unknown = wellName(row, 2);
        unknowns.wells << unknown;
        plate.wells << WellSpec { unknown, QStringLiteral("U%1").arg(row + 1), 0.0,
            withResponses ? 300.0 + row : -1.0 };
    }
    for (int i = 0; i < 2; ++i) {
        const QString well = wellName(i, 3);
        controls.wells << well;
        plate.wells << WellSpec { well, QStringLiteral("C%1").arg(i + 1), 0.0, withResponses ? 900.0 : -1.0 };
    }
    plate.groups << standards << controls << unknowns;
    return plate;
}

// Rising four-parameter logistic from 40 at zero dose to top, with its midpoint at 60.
inline double assayResponse(double concentration, double top = 25000.0)
{
    return concentration <= 0.0 ? 40.0 : top + (40.0 - top) / (1.0 + std::pow(concentration / 60.0, 1.1));
}

// Level 0 to 7 of a threefold dilution series from 1000.
inline double assayStandardConcentration(int level)
{
    return 1000.0 / std::pow(3.0, level);
}

// A plate filled as an assay lays it out: standards of eight levels in triplicate (columns 1 to 3,
// one level a row), two controls in duplicate (column 4, rows A to D) and an unknown in every other
// well, each standard level and control one replicate group, each unknown a group of its own.
inline PlateSpec assayPlate(const QString& name, int size, bool withResponses)
{
    PlateSpec plate;
    plate.name = name;
    plate.size = size;
    const int rows = size == 384 ? 16 : 8;
    const int columns = size == 384 ? 24 : 12;
    GroupSpec standards { QStringLiteral("Std ") + name, QStringLiteral("Standard Curve"), {} };
    GroupSpec controls { QStringLiteral("Ctrl ") + name, QStringLiteral("Control"), {} };
    GroupSpec unknowns { QStringLiteral("Unk ") + name, QStringLiteral("Unknown"), {} };
    int unknown = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            WellSpec well { wellName(row, column), QString(), 0.0, -1.0, 0 };
            double value = 0.0;
            if (column < 3 && row < 8) {
                well.concentration = assayStandardConcentration(row);
                value = assayResponse(well.concentration) * (1.0 + 0.02 * (column - 1));
                well.sampleId = QStringLiteral("S%1").arg(row + 1);
                well.replicateGroup = row + 1;
                standards.wells << well.name;
            } else if (column == 3 && row < 4) {
                value = assayResponse(row < 2 ? 30.0 : 300.0);
                well.sampleId = QStringLiteral("C%1").arg(row / 2 + 1);
                well.replicateGroup = 9 + row / 2;
                controls.wells << well.name;
            } else {
                value = assayResponse(0.5 + 7.0 * (unknown % 97));
                well.sampleId = QStringLiteral("U%1").arg(++unknown);
                well.replicateGroup = 10 + unknown;
                unknowns.wells << well.name;
            }
            well.detectedEvents = withResponses ? value : -1.0;
            plate.wells << well;
        }
    }
    plate.groups << standards << controls << unknowns;
    return plate;
}

// A sample group as a document gives it: name, type and the wells it holds.
inline void writeGroup(
    QXmlStreamWriter& xml, const QString& name, const QString& type, const QStringList& wells)
{
    xml.writeStartElement(QStringLiteral("group"));
    xml.writeTextElement(QStringLiteral("name"), name);
    xml.writeTextElement(QStringLiteral("type"), type);
    xml.writeStartElement(QStringLiteral("locations"));
    for (const QString& well : wells)
        xml.writeTextElement(QStringLiteral("location"), well);
    xml.writeEndElement();
    xml.writeEndElement();
}

// A standard curve of an experiment: its standard group, its fit and the sample groups read off it.
inline void writeStandard(
    QXmlStreamWriter& xml, const QString& groupName, const QString& curveFit, const QStringList& sampleGroups)
{
    xml.writeStartElement(QStringLiteral("standard"));
    xml.writeTextElement(QStringLiteral("groupName"), groupName);
    xml.writeTextElement(QStringLiteral("curveFit"), curveFit);
    xml.writeStartElement(QStringLiteral("sampleGroups"));
    for (const QString& group : sampleGroups)
        xml.writeTextElement(QStringLiteral("sampleGroup"), group);
    xml.writeEndElement();
    xml.writeEndElement();
}

// An instrument pairs each standard group with its own curve; pairStandards writes it so.
inline QByteArray documentXml(const QList<PlateSpec>& plates, const QStringList& headerLines,
    int fitOption = 1, bool pairStandards = false)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("test"));
    xml.writeTextElement(QStringLiteral("description"), QStringLiteral("generated"));
    xml.writeTextElement(QStringLiteral("secure"), QStringLiteral("false"));
    xml.writeStartElement(QStringLiteral("testInfo"));
    for (const QString& line : headerLines)
        xml.writeTextElement(QStringLiteral("headerEntry"), line);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("plates"));
    for (const PlateSpec& plate : plates) {
        xml.writeStartElement(QStringLiteral("plate"));
        xml.writeTextElement(QStringLiteral("name"), plate.name);
        xml.writeTextElement(QStringLiteral("size"), QString::number(plate.size));
        xml.writeStartElement(QStringLiteral("groups"));
        for (const GroupSpec& group : plate.groups)
            writeGroup(xml, group.name, group.type, group.wells);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("wells"));
        for (const WellSpec& well : plate.wells) {
            xml.writeStartElement(QStringLiteral("well"));
            xml.writeTextElement(QStringLiteral("location"), well.name);
            xml.writeTextElement(QStringLiteral("sampleID"), well.sampleId);
            if (well.replicateGroup > 0)
                xml.writeTextElement(QStringLiteral("replicateGroup"), QString::number(well.replicateGroup));
            xml.writeTextElement(
                QStringLiteral("concentration"), QString::number(well.concentration, 'g', 17));
            // A well with a response was measured, as the instrument records it.
            if (well.detectedEvents >= 0.0) {
                xml.writeTextElement(
                    QStringLiteral("detectedEvents"), QString::number(well.detectedEvents, 'g', 17));
                xml.writeTextElement(QStringLiteral("runStatus"), QStringLiteral("1"));
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("experiments"));
    xml.writeStartElement(QStringLiteral("experiment"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Assay"));
    xml.writeStartElement(QStringLiteral("standards"));
    for (const PlateSpec& plate : plates) {
        QStringList sampleGroups;
        for (int i = pairStandards ? 0 : 1; i < plate.groups.size(); ++i)
            sampleGroups << plate.groups.at(i).name;
        writeStandard(xml, plate.groups.value(0).name, QString::number(fitOption), sampleGroups);
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// A run as the instrument writes its results document: each element on a line of its own, indented
// four blanks a level, numbers in full. Each plate holds 384 wells: a standard series down columns 1
// and 2 (16 levels in duplicate, one replicate set a level) and unknown samples in the other 352 wells,
// `wellsPerSample` wells a sample, each sample a replicate set and a sample group of its own; one
// experiment pairs a standard curve with the unknown groups, one curve a plate or, with oneCurve, the
// first plate's curve reading every unknown group of the run.
struct RunShape
{
    int plates = 1;
    int wellsPerSample = 2; // 352: one sample over every unknown well of a plate
    bool analysed = true; // every field of a well and the 19 named values of the raw-data analysis
    bool oneCurve = false;
    int auditEntries = 0; // entries some hours apart, as a year of edits and runs leaves them
    int lastAfterChars = 0; // the last entry's "after" text, of this many characters (a pasted protocol)
    QStringList descriptions { QStringLiteral("Run") }; // the test's description elements, in order
};

// The 19 named values the raw-data analysis gives a well.
inline QStringList analysisValueNames()
{
    return { "Response", "Noise", "Defects", "Scan Time (sec)", "Temp.", "Focus Inner", "Focus Outer",
        "Focus Peaks", "Start Time", "Errors (Focus)", "Errors (Well)", "Errors (Other)", "Scan Mode", "SNR",
        "Avg Ph/RE", "Noise StdDev", "TP/sec", "Defect Bins", "Defect Score" };
}

inline QString unknownGroupName(int plate, int sample)
{
    return QStringLiteral("Sample %1-%2").arg(plate + 1).arg(sample + 1);
}

inline QByteArray runDocument(const RunShape& run)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    quint32 state = 20251121;
    // Measured values differ from well to well, as the instrument's do.
    const auto measured = [&state](double scale) {
        state = state * 1664525u + 1013904223u;
        return QString::number(scale * (0.5 + double(state >> 8) / double(1u << 24)), 'g', 17);
    };
    const auto text
        = [&xml](const QString& name, const QString& value) { xml.writeTextElement(name, value); };
    const int samples = 352 / run.wellsPerSample;
    const QStringList valueNames = analysisValueNames();

    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("test"));
    for (const QString& description : run.descriptions)
        text(QStringLiteral("description"), description);
    text(QStringLiteral("secure"), QStringLiteral("false"));
    xml.writeStartElement(QStringLiteral("testInfo"));
    for (const char* line :
        { "SerialNumber: SN-1042", "ExecutedBy: lab user", "ExecutedOn: 2025-11-21T10:35:00Z",
            "InstrumentVersion: 2.4.1", "AnalysisVersion: 1.9.0", "DataFilePath: C:/runs/run.ozd" })
        text(QStringLiteral("headerEntry"), QLatin1String(line));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("plates"));
    for (int p = 0; p < run.plates; ++p) {
        xml.writeStartElement(QStringLiteral("plate"));
        text(QStringLiteral("name"), QStringLiteral("Plate %1").arg(p + 1));
        text(QStringLiteral("createdBy"), QStringLiteral("lab user"));
        text(QStringLiteral("createdOn"),
            QStringLiteral("2025-11-21T09:%1:00Z").arg(p % 60, 2, 10, QLatin1Char('0')));
        text(QStringLiteral("size"), QStringLiteral("384"));
        // Standards down columns 1 and 2, then the unknown samples row by row over columns 3 to 24.
        QList<QStringList> sampleWells(samples);
        QStringList standardWells;
        QMap<QString, int> sampleOf;
        int unknown = 0;
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 24; ++column) {
                const QString well = wellName(row, column);
                if (column < 2) {
                    standardWells << well;
                } else {
                    sampleOf.insert(well, unknown / run.wellsPerSample);
                    sampleWells[unknown / run.wellsPerSample] << well;
                    ++unknown;
                }
            }
        }
        xml.writeStartElement(QStringLiteral("groups"));
        writeGroup(xml, QStringLiteral("Std %1").arg(p + 1), QStringLiteral("Standard Curve"), standardWells);
        for (int s = 0; s < samples; ++s)
            writeGroup(xml, unknownGroupName(p, s), QStringLiteral("Unknown"), sampleWells.at(s));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("wells"));
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 24; ++column) {
                const QString well = wellName(row, column);
                const bool standard = column < 2;
                xml.writeStartElement(QStringLiteral("well"));
                text(QStringLiteral("location"), well);
                text(QStringLiteral("sampleID"),
                    standard ? QStringLiteral("S%1").arg(row + 1)
                             : unknownGroupName(p, sampleOf.value(well)));
                text(QStringLiteral("replicateGroup"),
                    QString::number(standard ? row + 1 : 17 + sampleOf.value(well)));
                text(QStringLiteral("concentration"),
                    standard ? QString::number(assayStandardConcentration(row), 'g', 17)
                             : QStringLiteral("0"));
                text(QStringLiteral("dilution"), QStringLiteral("1"));
                if (run.analysed) {
                    const QString response = measured(20000.0);
                    text(QStringLiteral("detectedEvents"), response);
                    text(QStringLiteral("noise"), measured(3.0));
                    text(QStringLiteral("defectsPerDe"), measured(0.01));
                    text(QStringLiteral("scanTimeSeconds"), measured(60.0));
                    text(QStringLiteral("signalToNoise"), measured(40.0));
                    text(QStringLiteral("scanMode"), QStringLiteral("0"));
                    text(QStringLiteral("runStatus"), QStringLiteral("1"));
                    text(QStringLiteral("outlier"), QStringLiteral("false"));
                    text(QStringLiteral("outlierReason"), QString());
                    text(QStringLiteral("eventPhotons"), measured(1.0e6));
                    xml.writeStartElement(QStringLiteral("rawSignalValues"));
                    for (const QString& name : valueNames) {
                        xml.writeStartElement(QStringLiteral("rawSignalValue"));
                        text(QStringLiteral("name"), name);
                        text(QStringLiteral("value"),
                            name == QLatin1String("Response") ? response : measured(1000.0));
                        xml.writeEndElement();
                    }
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("experiments"));
    xml.writeStartElement(QStringLiteral("experiment"));
    text(QStringLiteral("name"), QStringLiteral("Assay"));
    xml.writeStartElement(QStringLiteral("standards"));
    for (int p = 0; p < (run.oneCurve ? 1 : run.plates); ++p) {
        QStringList sampleGroups;
        for (int q = run.oneCurve ? 0 : p; q < (run.oneCurve ? run.plates : p + 1); ++q) {
            for (int s = 0; s < samples; ++s)
                sampleGroups << unknownGroupName(q, s);
        }
        writeStandard(xml, QStringLiteral("Std %1").arg(p + 1), QStringLiteral("1"), sampleGroups);
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("auditTrail"));
    const QDateTime start(QDate(2025, 1, 2), QTime(8, 0), Qt::OffsetFromUTC, 3600);
    for (int e = 0; e < run.auditEntries; ++e) {
        xml.writeStartElement(QStringLiteral("auditTrailEntry"));
        text(QStringLiteral("time"), start.addSecs(qint64(e) * 6100).toString(Qt::ISODate));
        text(QStringLiteral("user"), QStringLiteral("analyst %1").arg(e % 3 + 1));
        text(QStringLiteral("hostname"), QStringLiteral("LAB-PC-%1").arg(e % 2 + 1));
        text(QStringLiteral("signature"), e % 10 == 0 ? QStringLiteral("true") : QStringLiteral("false"));
        text(QStringLiteral("description"), QStringLiteral("Changed the expected concentration"));
        text(QStringLiteral("entity"), QStringLiteral("Plate 1 / %1").arg(wellName(e % 16, e % 24)));
        text(QStringLiteral("before"), QString::number(e));
        const bool last = e == run.auditEntries - 1;
        text(QStringLiteral("after"),
            last && run.lastAfterChars > 0 ? QString(run.lastAfterChars, QLatin1Char('p'))
                                           : QString::number(e + 1));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace InstrumentFiles
