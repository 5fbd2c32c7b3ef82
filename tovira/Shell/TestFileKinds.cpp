/*
 * Maps a file name to a reader by its suffix alone; the file itself is not opened here. suffixOf
 * feeds both readerFor and isDropAccepted, and createReader turns the chosen kind into a factory.
 * The reader mapping, the dialog filter and the drop list are separate lists, so a new file kind
 * has to be entered in each one that should know it.
 */
#include "TestFileKinds.h"

#include "BinaryResultsFactory.h"
#include "GenericInputFactory.h"
#include "LuminexFactory.h"
#include "RovurIriFactory.h"
#include "TestFileConstants.h"

#include <QGuiApplication>

// Only the last dot counts: "Plate.1.OZD" gives "ozd". A name without a dot, or one ending in a
// dot, gives an empty string.
QString TestFileKinds::suffixOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

// The suffix is already lower-cased, so these case-sensitive comparisons also match "RUN.CSV". The
// extension constants must therefore be lower-case and without a dot.
TestFileKinds::Reader TestFileKinds::readerFor(const QString& fileName)
{
    const QString suffix = suffixOf(fileName);
    if (suffix == QLatin1String("ozt") || suffix == QLatin1String("ozr") || suffix == QLatin1String("ozd"))
        return InstrumentReader;
    if (suffix == QLatin1String("csv"))
        return LuminexReader;
    if (suffix == kTestFileExtension || suffix == kTemplateExtension)
        return BinaryReader;
    // A suffix cannot tell the Excel layouts apart, so the caller gets a question to ask instead
    // of a reader. GenericInputReader is never returned from here.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
        return AskExcelDataType;
    return NoReader;
}

// The caller owns the new factory. NoReader and AskExcelDataType give null, so the Excel question
// must be settled before this call.
std::unique_ptr<ResultsFactory> TestFileKinds::createReader(Reader reader)
{
    switch (reader) {
    case InstrumentReader:
        return std::make_unique<RovurIriFactory>();
    case LuminexReader:
        return std::make_unique<LuminexFactory>();
    case GenericInputReader:
        return std::make_unique<GenericInputFactory>();
    case BinaryReader:
        return std::make_unique<BinaryResultsFactory>();
    case NoReader:
    case AskExcelDataType:
        break;
    }
    return nullptr;
}

QString TestFileKinds::openDialogFilter()
{
    const QString name = QGuiApplication::applicationDisplayName();
    // Qt's file dialogs split the filter at ";;" and read the patterns between the parentheses,
    // separated by spaces.
    return QStringList {
        QStringLiteral("All ") + name + QStringLiteral(" files (*.") + kTestFileExtension
            + QStringLiteral(" *.ozd *.ozt *.ozr *.csv *.xls *.xlsx)"),
        name + QStringLiteral(" Result Files (*.") + kTestFileExtension + QLatin1Char(')'),
        QStringLiteral("RovurIRI Raw Data Files (*.ozd)"),
        QStringLiteral("RovurIRI Template Files (*.ozt)"),
        QStringLiteral("RovurIRI Test Results Files (*.ozr)"),
        QStringLiteral("xPONENT Output Files (*.csv)"),
        QStringLiteral("Excel Files (*.xls *.xlsx)"),
    }
        .join(QStringLiteral(";;"));
}

QStringList TestFileKinds::dropSuffixes()
{
    return { QStringLiteral("csv"), QStringLiteral("ozd"), QStringLiteral("ozr"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), kTestFileExtension, kTemplateExtension };
}

bool TestFileKinds::isDropAccepted(const QString& fileName)
{
    return dropSuffixes().contains(suffixOf(fileName));
}
