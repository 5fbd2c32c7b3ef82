/*
 * Builds the bytes of a bead-assay export from plain value structs: a test fills an Export, flips
 * a switch or swaps a list to get a variant, and calls bytes(), which passes its comma-separated
 * rows through line() and joins the sections in a fixed order. Nothing here checks that the lists
 * agree in length, so the caller keeps beadIds, units, medians and counts in step with analytes.
 * Two ready-made exports differ in size and flavour, and a last helper words the warning expected
 * for a truncated file.
 */
#pragma once

// Writes xPONENT batch exports in the layout the instrument software uses: a header block, a
// "Results" row and "DataType:" sections, optionally quoted, with a chosen line end and the CRC
// trailer. Tests build their inputs here and compute expected values from the same inputs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace xponenttest {

struct Well
{
    QString location; // "1(1,A1)"
    QString sample;
    // One value per analyte, in the order of Export::analytes. bytes() writes as many cells as the
    // list holds, so a shorter list would move the Total Events cell to the left.
    QList<double> medians;
    QList<int> counts;
    // Kept as text so that a test can leave the cell blank.
    QString dilution = QStringLiteral("1");
};

struct Export
{
    QStringList analytes;
    QList<int> beadIds;
    QStringList units;
    QList<Well> wells;
    // Sample name and one expected concentration per analyte.
    QList<QPair<QString, QList<double>>> standards;
    bool quoted = true;
    // Ends the rows and the CRC lines; a line break inside a cell stays a plain \n whatever is
    // chosen here.
    QByteArray lineEnd = "\r\n";
    bool crc = true;
    // The second of the CRC lines.
    QByteArray checksumLine = "CRC32: 40B50595";
    // The flavour of the 62-plex exports of the newer software: neither "Avg Net MFI" nor
    // "Warnings/Errors".
    bool newerFlavour = false;
    bool resultsRow = true;
    QList<QStringList> header; // replaces the default header block when not empty

    // An empty row {} becomes a bare line end, while { "" } becomes a pair of quotes in a quoted
    // export. The comma in the batch name and the line break in the protocol description force
    // quotes even in an unquoted one.
    static QList<QStringList> defaultHeader()
    {
        return {
            { "Program", "xPONENT", "", "FlexMAP 3D" },
            { "Build", "4.3.229.0" },
            { "Date", "10/17/2019", "12:34 PM" },
            {},
            { "SN", "FM3D12345" },
            { "Batch", "Plate, first run" },
            { "Operator", "lab user" },
            { "ProtocolDescription", "two lines\nof text" },
            { "ProtocolPlate", "Name", "Current 96-well plate", "Type", "96", "Plates", "2" },
            { "ProtocolMicrosphere", "Map", "FlexMAP 3D Map", "Type", "MagPlex", "Count", "3" },
            { "ProtocolAnalysis", "On", "Curve", "5PL" },
            {},
            { "Most Recent Calibration and Verification Results:" },
            { "Last CAL1 Calibration", "Passed 10/17/2019 09:25:11" },
            { "Last VER1 Verification", "Passed 10/17/2019 09:27:16" },
            { "" },
            { "CALInfo:" },
            { "Classification Calibrator" },
            { "Lot", "ExpirationDate", "Result" },
            { "B93260", "02/08/2024", "Pass" },
            {},
            {},
            { "Samples", "6", "Min Events", "100", "Per Bead" },
            {},
        };
    }

    // Quotes inside a quoted cell are doubled: Sample "7" is written as "Sample ""7""".
    QByteArray line(const QStringList& cells) const
    {
        QStringList out;
        for (const QString& cell : cells) {
            // Like a spreadsheet program, an unquoted export still quotes cells that need it.
            if (quoted || cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
                || cell.contains(QLatin1Char('\n')))
                out.append(QLatin1Char('"')
                    + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"'));
            else
                out.append(cell);
        }
        return out.join(QLatin1Char(',')).toUtf8() + lineEnd;
    }

    // From Count to Dilution Factor each section begins with a line end, the blank line that parts
    // it from the section before. Median has none of its own: it relies on the one after Results
    // or, when resultsRow is false, on the empty row that ends the default header.
    QByteArray bytes() const
    {
        QByteArray out;
        for (const QStringList& row : header.isEmpty() ? defaultHeader() : header)
            out += line(row);
        if (resultsRow)
            out += line({ "Results" }) + lineEnd;

        const QStringList heading
            = QStringList { "Location", "Sample" } + analytes + QStringList { "Total Events" };
        out += line({ "DataType:", "Median" }) + line(heading);
        for (const Well& well : wells) {
            QStringList cells { well.location, well.sample };
            // Seventeen significant digits bring a double back unchanged when the text is parsed,
            // so tests can compare read values exactly.
            for (double value : well.medians)
                cells.append(QString::number(value, 'g', 17));
            // Total Events is a fixed 500, not a sum of the counts; it comes last to match the
            // heading.
            cells.append(QStringLiteral("500"));
            out += line(cells);
        }
        out += lineEnd + line({ "DataType:", "Count" }) + line(heading);
        for (const Well& well : wells) {
            QStringList cells { well.location, well.sample };
            for (int count : well.counts)
                cells.append(QString::number(count));
            cells.append(QStringLiteral("500"));
            out += line(cells);
        }
        if (!newerFlavour) {
            out += lineEnd + line({ "DataType:", "Avg Net MFI" }) + line(QStringList { "Sample" } + analytes);
            out += line({ "Standard1", "1", "2", "3" });
        }
        // Without standards the whole section is left out, heading included.
        if (!standards.isEmpty()) {
            out += lineEnd + line({ "DataType:", "Standard Expected Concentration" })
                + line(QStringList { "Sample" } + analytes);
            for (const auto& [sample, values] : standards) {
                QStringList cells { sample };
                for (double value : values)
                    cells.append(QString::number(value, 'g', 17));
                out += line(cells);
            }
        }
        out += lineEnd + line({ "DataType:", "Units" }) + line(QStringList { "Analyte:" } + analytes);
        QStringList beads { "BeadID:" };
        for (int bead : beadIds)
            beads.append(QString::number(bead));
        out += line(beads) + line(QStringList { "Units:" } + units);
        out += lineEnd + line({ "DataType:", "Dilution Factor" })
            + line({ "Location", "Sample", "Dilution Factor" });
        for (const Well& well : wells)
            out += line({ well.location, well.sample, well.dilution });
        // This blank line also parts Dilution Factor from Warnings/Errors, which is why that
        // section puts its line end after its rows and not before them.
        out += lineEnd;
        if (!newerFlavour) {
            out += line({ "DataType:", "Warnings/Errors" }) + line({ "Location", "Status", "Message" });
            out += line({ "1,A1", "Warning", "Low bead count, see (0x4FF010AB)" }) + lineEnd;
        }
        // Bypasses line(), so both lines stay unquoted in a quoted export. The checksum is the
        // given text and is not computed from the bytes above.
        if (crc)
            out += "-- CRC --" + lineEnd + checksumLine + lineEnd;
        return out;
    }
};

// Two plates, numbered first and second, with standards, a control and unknowns.
inline Export twoPlateExport(
    const QString& firstPlate = QStringLiteral("1"), const QString& secondPlate = QStringLiteral("2"))
{
    Export e;
    e.analytes = { "IL-6", "TNF-a", "IL, 10" };
    e.beadIds = { 19, 35, 42 };
    e.units = { "pg/mL", "ng/mL", "IU/mL" };
    // The second arg() fills %2 and %3 in one pass, so a percent marker inside a plate name is not
    // replaced. at("2", 6, "A1") gives "6(2,A1)".
    const auto at = [](const QString& plate, int index, const QString& well) {
        return QStringLiteral("%1(%2,%3)").arg(index).arg(plate, well);
    };
    const QString p1 = firstPlate;
    const QString p2 = secondPlate;
    // The leading index runs on across the plates while the well names start again, so A1 occurs
    // as 1(1,A1) and 6(2,A1). The last well has a blank dilution cell.
    e.wells = {
        { at(p1, 1, "A1"), "Standard1", { 1000.5, 2000, 3000 }, { 51, 52, 53 }, "1" },
        { at(p1, 2, "B1"), "Standard1", { 1010.5, 2010, 3010 }, { 54, 55, 56 }, "1" },
        { at(p1, 3, "C1"), "Background0", { 10, 20, 30 }, { 57, 58, 59 }, "1" },
        { at(p1, 4, "D1"), "QC1", { 500, 600, 700 }, { 60, 61, 62 }, "2" },
        { at(p1, 5, "E1"), "Sample \"7\"", { 111.25, 222.5, 333.75 }, { 63, 64, 65 }, "4" },
        { at(p2, 6, "A1"), "Standard1", { 1100, 2100, 3100 }, { 71, 72, 73 }, "1" },
        { at(p2, 7, "B2"), "Control 2", { 550, 650, 750 }, { 74, 75, 76 }, "8" },
        { at(p2, 8, "H12"), "Unknown9", { 9.5, 19.5, 29.5 }, { 77, 78, 79 }, "" },
    };
    e.standards = { { "Standard1", { 100, 200, 300 } }, { "Background0", { 0, 0, 0 } } };
    return e;
}

// A 62-plex export of the newer software's flavour: one 96-well plate with eight standards in
// duplicate, two controls and unknowns; values follow from the well and analyte indexes.
inline Export sixtyTwoPlexExport()
{
    Export e;
    e.newerFlavour = true;
    for (int a = 0; a < 62; ++a) {
        e.analytes << QStringLiteral("Analyte %1").arg(a + 1);
        e.beadIds << 12 + a;
        e.units << QStringLiteral("pg/mL");
    }
    for (int w = 0; w < 96; ++w) {
        Well well;
        // Wells run down the columns: w = 8 gives 9(1,A2) and w = 95 gives 96(1,H12).
        well.location = QStringLiteral("%1(1,%2%3)").arg(w + 1).arg(QChar('A' + w % 8)).arg(w / 8 + 1);
        well.sample = w < 16 ? QStringLiteral("Standard%1").arg(w / 2 + 1)
            : w < 20         ? QStringLiteral("Control%1").arg((w - 16) / 2 + 1)
                             : QStringLiteral("Unknown%1").arg(w - 19);
        for (int a = 0; a < 62; ++a) {
            // The largest sum is 95 * 31 + 61 * 7 = 3372, below 5000, so the remainder does not
            // wrap and the last median is 3382.5.
            well.medians << 10.5 + (w * 31 + a * 7) % 5000;
            well.counts << 50 + (w + a) % 40;
        }
        well.dilution = w < 20 ? QStringLiteral("1") : QStringLiteral("2");
        e.wells << well;
    }
    // A fourfold series, since 1 << (2 * s) is 4 to the power s: Standard1 expects 2500 and
    // Standard8 10000 / 65536 = 0.152587890625. The round brackets make 62 copies; braces would
    // make a list of two values.
    for (int s = 1; s <= 8; ++s)
        e.standards.append(
            { QStringLiteral("Standard%1").arg(s), QList<double>(62, 10000.0 / (1 << (2 * s))) });
    return e;
}

// The reader's warning for an export cut short, written out from where the file ends ("it ends
// inside the section ...") and the sections every export holds that the file lacks.
inline QString cutShortText(const QString& where, const QStringList& absent)
{
    QStringList lines { QStringLiteral("The file appears to be cut short: ") + where
        + QStringLiteral(", and lacks the CRC lines that close every xPONENT export.") };
    // Two names read "A" and "B", three read "A", "B" and "C". With no name the line is dropped
    // and the text has two lines.
    QStringList quoted;
    for (const QString& name : absent)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    if (quoted.size() == 1)
        lines << QStringLiteral("Section absent: ") + quoted.first() + QLatin1Char('.');
    else if (!quoted.isEmpty())
        lines << QStringLiteral("Sections absent: ")
                + quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
                + quoted.last() + QLatin1Char('.');
    lines << QStringLiteral(
        "The test holds only what the file holds: missing expected concentrations read 0 and "
        "missing dilution factors 1, so results derived from them may be wrong.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace xponenttest
