// Writes files to open in the program: instrument results (.ozr) and templates (.ozt), instrument
// raw data (.ozd) and xPONENT exports (.csv), with a standard series, controls and unknowns whose
// responses follow a four-parameter logistic. The same generators serve the tests.
//
//   make_test_files ozr run.ozr --size 384 --plates 2
//   make_test_files ozd run.ozd
//   make_test_files csv run.csv --size 384 --analytes 10

#include "InstrumentFileGenerator.h"
#include "RawDataFileGenerator.h"
#include "XPonentExportBuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cmath>

namespace {

struct Layout
{
    int rows = 8;
    int columns = 12;
};

Layout layoutOf(int size)
{
    return size == 384 ? Layout { 16, 24 } : Layout { 8, 12 };
}

// Rising logistic from 40 at zero dose to top.
double response(double concentration, double top = 25000.0)
{
    return concentration <= 0.0 ? 40.0 : top + (40.0 - top) / (1.0 + std::pow(concentration / 60.0, 1.1));
}

double standardConcentration(int level)
{
    return 1000.0 / std::pow(3.0, level);
}

// Standards of eight levels in triplicate (columns 1 to 3, one level a row), two controls in
// duplicate (column 4, rows A to D) and unknowns in every other well.
InstrumentFiles::PlateSpec plateSpec(const QString& name, int size, bool withResponses)
{
    using namespace InstrumentFiles;
    const Layout layout = layoutOf(size);
    PlateSpec plate;
    plate.name = name;
    plate.size = size;
    GroupSpec standards { QStringLiteral("Std ") + name, QStringLiteral("Standard Curve"), {} };
    GroupSpec controls { QStringLiteral("Ctrl ") + name, QStringLiteral("Control"), {} };
    GroupSpec unknowns { QStringLiteral("Unk ") + name, QStringLiteral("Unknown"), {} };
    int unknown = 0;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const QString well = wellName(row, column);
            double concentration = 0.0;
            double value = 0.0;
            QString sample;
            if (column < 3 && row < 8) {
                concentration = standardConcentration(row);
                value = response(concentration) * (1.0 + 0.02 * (column - 1));
                sample = QStringLiteral("S%1").arg(row + 1);
                standards.wells << well;
            } else if (column == 3 && row < 4) {
                value = response(row < 2 ? 30.0 : 300.0);
                sample = QStringLiteral("C%1").arg(row / 2 + 1);
                controls.wells << well;
            } else {
                value = response(0.5 + 7.0 * (unknown % 97));
                sample = QStringLiteral("U%1").arg(++unknown);
                unknowns.wells << well;
            }
            plate.wells << WellSpec { well, sample, concentration, withResponses ? value : -1.0 };
        }
    }
    plate.groups << standards << controls << unknowns;
    return plate;
}

QList<InstrumentFiles::PlateSpec> plateSpecs(int plates, int size, bool withResponses)
{
    QList<InstrumentFiles::PlateSpec> specs;
    for (int i = 0; i < plates; ++i)
        specs << plateSpec(QStringLiteral("Plate %1").arg(i + 1), size, withResponses);
    return specs;
}

QByteArray xponentExport(int size, int analyteCount)
{
    xponenttest::Export e;
    for (int n = 0; n < analyteCount; ++n) {
        e.analytes << QStringLiteral("Analyte %1").arg(n + 1);
        e.beadIds << 12 + 3 * n;
        e.units << QStringLiteral("pg/mL");
    }
    const Layout layout = layoutOf(size);
    int index = 0;
    int unknown = 0;
    for (int column = 0; column < layout.columns; ++column) {
        for (int row = 0; row < layout.rows; ++row) {
            const QString well = InstrumentFiles::wellName(row, column);
            double concentration = 0.0;
            QString sample;
            if (column < 2 && row < 8) {
                concentration = standardConcentration(row);
                sample = QStringLiteral("Standard%1").arg(row + 1);
            } else if (column == 2 && row < 2) {
                sample = QStringLiteral("Background0");
            } else if (column == 2 && row < 6) {
                concentration = row < 4 ? 30.0 : 300.0;
                sample = QStringLiteral("QC%1").arg(row < 4 ? 1 : 2);
            } else {
                concentration = 0.5 + 7.0 * (unknown % 97);
                sample = QStringLiteral("Unknown%1").arg(++unknown);
            }
            xponenttest::Well w;
            w.location = QStringLiteral("%1(1,%2)").arg(++index).arg(well);
            w.sample = sample;
            for (int n = 0; n < analyteCount; ++n) {
                w.medians << response(concentration, 20000.0 + 1000.0 * n) * (1.0 + 0.01 * (row % 2));
                w.counts << 50 + (index + n) % 40;
            }
            e.wells << w;
        }
    }
    for (int level = 0; level < 8; ++level) {
        QList<double> expected;
        for (int n = 0; n < analyteCount; ++n)
            expected << standardConcentration(level);
        e.standards << qMakePair(QStringLiteral("Standard%1").arg(level + 1), expected);
    }
    e.standards << qMakePair(QStringLiteral("Background0"), QList<double>(analyteCount, 0.0));
    return e.bytes();
}

bool writeRawData(const QString& path, int size)
{
    const InstrumentFiles::PlateSpec spec = plateSpec(QStringLiteral("Plate 1"), size, false);
    const QString templateXml = QString::fromUtf8(InstrumentFiles::documentXml({ spec }, {}));
    QList<InstrumentFiles::RawWell> wells;
    for (int i = 0; i < spec.wells.size(); ++i) {
        const double concentration = spec.wells.at(i).concentration;
        // Event rates rise with the concentration like a detector's count of molecules.
        const double rate = 20.0 + 8000.0 * concentration / (concentration + 150.0);
        wells << InstrumentFiles::RawWell { 0, i, rate, 20000, 0 };
    }
    return InstrumentFiles::writeRawDataFile(path, templateXml, wells);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes instrument results, templates and raw data files and xPONENT exports."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("ozr, ozt, ozd or csv"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the file to write"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Wells per plate, 96 or 384."),
        QStringLiteral("wells"), QStringLiteral("96"));
    const QCommandLineOption platesOption(QStringLiteral("plates"),
        QStringLiteral("Plates of an instrument file."), QStringLiteral("count"), QStringLiteral("1"));
    const QCommandLineOption analytesOption(QStringLiteral("analytes"),
        QStringLiteral("Analytes of an xPONENT export."), QStringLiteral("count"), QStringLiteral("3"));
    parser.addOptions({ sizeOption, platesOption, analytesOption });
    parser.process(application);

    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    const int size = parser.value(sizeOption).toInt();
    const int plates = parser.value(platesOption).toInt();
    const int analytes = parser.value(analytesOption).toInt();
    if (arguments.size() != 2 || (size != 96 && size != 384) || plates < 1 || plates > 20 || analytes < 1
        || analytes > 100) {
        err << parser.helpText();
        return 2;
    }
    const QString kind = arguments.at(0);
    const QString path = arguments.at(1);
    bool written = false;
    if (kind == QLatin1String("ozr") || kind == QLatin1String("ozt"))
        written = InstrumentFiles::writeFile(path,
            qCompress(InstrumentFiles::documentXml(plateSpecs(plates, size, kind == QLatin1String("ozr")),
                { QStringLiteral("SerialNumber: SN-1042"), QStringLiteral("ExecutedBy: lab user"),
                    QStringLiteral("InstrumentVersion: 2.4.1"), QStringLiteral("AnalysisVersion: 1.9.0") })));
    else if (kind == QLatin1String("ozd"))
        written = writeRawData(path, size);
    else if (kind == QLatin1String("csv"))
        written = InstrumentFiles::writeFile(path, xponentExport(size, analytes));
    else {
        err << parser.helpText();
        return 2;
    }
    if (!written) {
        err << "Could not write " << path << Qt::endl;
        return 1;
    }
    return 0;
}
