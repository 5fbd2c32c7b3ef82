#pragma once

// Files of the shapes that once cost a reader out of proportion to their size, made in code at any
// size: the benchmark of the readers opens them at two sizes, and the fuzz targets take them as
// seeds (write_fuzz_seeds.cpp).

#include "../tovira/FileIO/BinaryFileBuilder.h"
#include "../tovira/Luminex/XPonentExportBuilder.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

namespace readershapes {

// The bytes of an XLSX workbook as it saves them.
inline QByteArray workbookBytes(XlWorkbook& book)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    if (!dir.isValid() || !book.save(path) || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QString wellName(int index, int columns)
{
    return QChar(char('A' + index / columns)) + QString::number(index % columns + 1);
}

// xPONENT: every well of every plate carries one sample name, with a dilution factor row per well
// and the sample's expected concentration.
inline QByteArray xponentOneSample(int plates, int wellsPerPlate)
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
inline QByteArray xponentSections(int sections)
{
    QByteArray out = "Program,xPONENT\r\nResults\r\n";
    out += "DataType:,Median\r\nLocation,Sample,IL-6,Total Events\r\n\"1(1,A1)\",Standard1,100,50\r\n";
    for (int s = 1; s < sections; ++s)
        out += "DataType:,Median\r\nLocation,Sample,Total Events\r\n\"1(1,A1)\",Standard1,50\r\n";
    return out;
}

// Bio-Plex: a well table of the given rows on the wells of a 384-well plate in turn, of one sample
// type or of eight in turn.
inline QByteArray bioPlexWorkbook(int rows, int analytes, bool oneType)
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
    return workbookBytes(book);
}

using namespace BinaryFileBuilder;

inline QByteArray testFile(
    bool isTemplate, qint32 analytes, qint32 plates, qint32 experiments, const QByteArray& chunks)
{
    return header(headerBlock(false, isTemplate, QStringLiteral("Luminex"), analytes, plates, experiments))
        + chunks + endChunk();
}

inline QVariantList repeated(const QVariant& value, int times)
{
    return QVariantList(times, value);
}

// Own format: 1,000 analytes and plates of 384 wells in four groups, no well values.
inline QByteArray ownAnalyteGroups(int plates)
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
inline QByteArray ownExperiments(int experiments)
{
    return testFile(false, 1, 1, experiments, chunk(26, repeated(0, experiments)));
}

// Own format: single-well groups all stored under one name, so the wells of a plate join its group
// one by one.
inline QByteArray ownSameNamedGroups(int groups)
{
    const int plates = (groups + 383) / 384;
    QByteArray chunks = chunk(7, repeated(384, plates));
    for (int g = 0; g < groups; ++g)
        chunks += chunk(8, { g / 384, QStringLiteral("Group"), 2, 1, g % 384, 1 });
    return testFile(false, 1, plates, 0, chunks);
}

// Own format: single-well groups that all ask for the name of a group on the last of 200 plates.
inline QByteArray ownGroupsNamedElsewhere(int groups)
{
    QByteArray chunks = chunk(7, repeated(384, 200)) + chunk(8, { 199, QStringLiteral("G"), 0, 1, 0, 1 });
    for (int g = 0; g < groups; ++g)
        chunks += chunk(8, { (g / 384) % 199, QStringLiteral("G"), 2, 1, g % 384, 1 });
    return testFile(false, 1, 200, 0, chunks);
}

// Own format: plates whose 384 wells form one replicate set, with their well values.
inline QByteArray ownReplicates(int plates)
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

// Generic input: the instructions, the test information and one sheet of values per analyte,
// laid out as a plate of the given rows and columns.
inline QByteArray genericInputWorkbook(int analytes, int rows, int columns)
{
    XlWorkbook book;
    book.addSheet(QStringLiteral("Instructions"))->writeStr(0, 0, QStringLiteral("Type the values."));
    XlWorksheet* info = book.addSheet(QStringLiteral("Test Info"));
    info->writeStr(0, 0, QStringLiteral("Executed By"));
    info->writeStr(0, 1, QStringLiteral("Analyst"));
    info->writeStr(1, 0, QStringLiteral("Executed On"));
    info->writeNum(1, 1, 43790.4375);
    for (int a = 0; a < analytes; ++a) {
        XlWorksheet* sheet = book.addSheet(QStringLiteral("Analyte %1").arg(a + 1));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                sheet->writeNum(row, column, 100.0 * (a + 1) + row * columns + column);
        }
    }
    return workbookBytes(book);
}

// Generic input: test information that gives the execution time on each of its rows, a day apart,
// and one analyte sheet of 96 wells.
inline QByteArray genericExecutedOnRows(int rows)
{
    XlWorkbook book;
    book.addSheet(QStringLiteral("Instructions"));
    XlWorksheet* info = book.addSheet(QStringLiteral("Test Info"));
    for (int row = 0; row < rows; ++row) {
        info->writeStr(row, 0, QStringLiteral("Executed On"));
        info->writeNum(row, 1, 40000.4375 + row);
    }
    XlWorksheet* sheet = book.addSheet(QStringLiteral("IL-6"));
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 12; ++column)
            sheet->writeNum(row, column, 100.0 + row * 12 + column);
    }
    return workbookBytes(book);
}

} // namespace readershapes
