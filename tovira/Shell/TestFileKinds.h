#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class ResultsFactory;

// Which reader opens a file, by the lower-case suffix of its name, and the suffixes the window
// offers in its open dialog and accepts by drag and drop.
class TestFileKinds
{
public:
    enum Reader {
        NoReader,
        InstrumentReader,
        LuminexReader,
        GenericInputReader,
        BinaryReader,
        // .xls and .xlsx: the Excel data-type question decides between Bio-Plex and generic input.
        AskExcelDataType,
    };

    // The text after the last dot of the file name, lower-cased.
    static QString suffixOf(const QString& fileName);
    static Reader readerFor(const QString& fileName);
    static std::unique_ptr<ResultsFactory> createReader(Reader reader);
    static QString openDialogFilter();
    static QStringList dropSuffixes();
    static bool isDropAccepted(const QString& fileName);
};
