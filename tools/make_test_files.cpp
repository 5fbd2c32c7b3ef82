// Writes files to open in the program: instrument results (.ozr) and templates (.ozt), instrument
// raw data (.ozd) and xPONENT exports (.csv), with a standard series, controls and unknowns whose
// responses follow a four-parameter logistic. The same generators serve the tests.
//
//   make_test_files ozr run.ozr --size 384 --plates 2
//   make_test_files ozd run.ozd
//   make_test_files csv run.csv --size 384 --analytes 10

#include "AssayFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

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
        QStringLiteral("Plates of an instrument file (1 to 20)."), QStringLiteral("count"),
        QStringLiteral("1"));
    const QCommandLineOption analytesOption(QStringLiteral("analytes"),
        QStringLiteral("Analytes of an xPONENT export (1 to 100)."), QStringLiteral("count"),
        QStringLiteral("3"));
    parser.addOptions({ sizeOption, platesOption, analytesOption });
    parser.process(application);

    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    const int size = parser.value(sizeOption).toInt();
    const int plates = parser.value(platesOption).toInt();
    const int analytes = parser.value(analytesOption).toInt();
    const QString kind = arguments.value(0);
    const QStringList kinds { "ozr", "ozt", "ozd", "csv" };
    if (arguments.size() != 2 || !kinds.contains(kind) || (size != 96 && size != 384) || plates < 1
        || plates > 20 || analytes < 1 || analytes > 100) {
        err << parser.helpText();
        return 2;
    }
    const QString path = arguments.at(1);
    bool written = false;
    if (kind == QLatin1String("ozd"))
        written = AssayFiles::writeRawData(path, size);
    else if (kind == QLatin1String("csv"))
        written = InstrumentFiles::writeFile(path, AssayFiles::xponentExport(size, analytes));
    else
        written = InstrumentFiles::writeFile(
            path, AssayFiles::instrumentDocument(plates, size, kind == QLatin1String("ozr")));
    if (!written) {
        err << "Could not write " << path << Qt::endl;
        return 1;
    }
    return 0;
}
