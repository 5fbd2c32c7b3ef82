#pragma once

// Builds instrument template and results documents for tests: a plate with a standard series,
// controls and unknowns, written as the instrument writes them (XML, qCompress'd).

#include <QByteArray>
#include <QFile>
#include <QList>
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
        for (const GroupSpec& group : plate.groups) {
            xml.writeStartElement(QStringLiteral("group"));
            xml.writeTextElement(QStringLiteral("name"), group.name);
            xml.writeTextElement(QStringLiteral("type"), group.type);
            xml.writeStartElement(QStringLiteral("locations"));
            for (const QString& well : group.wells)
                xml.writeTextElement(QStringLiteral("location"), well);
            xml.writeEndElement();
            xml.writeEndElement();
        }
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
        xml.writeStartElement(QStringLiteral("standard"));
        xml.writeTextElement(QStringLiteral("groupName"), plate.groups.value(0).name);
        xml.writeTextElement(QStringLiteral("curveFit"), QString::number(fitOption));
        xml.writeStartElement(QStringLiteral("sampleGroups"));
        for (int i = pairStandards ? 0 : 1; i < plate.groups.size(); ++i)
            xml.writeTextElement(QStringLiteral("sampleGroup"), plate.groups.at(i).name);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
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
