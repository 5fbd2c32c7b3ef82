/*
 * Checks how a file name leads to a reader, how a reader value leads to the object that reads the
 * file, which names a drop accepts, and the filter text of the open dialog. The cases work on
 * names and enum values alone, so no file is opened or written. Three of the four tests are table
 * driven: a _data slot fills the rows and the slot of the same name runs once per row. The suffix
 * rules differ between reading, dropping and the dialog, so a new suffix may need a row in more
 * than one table.
 */
#include "BinaryResultsFactory.h"
#include "GenericInputFactory.h"
#include "LuminexFactory.h"
#include "RovurIriFactory.h"
#include "TestFileKinds.h"

#include <QGuiApplication>
#include <QTest>

#include <typeinfo>

class tst_TestFileKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readerBySuffix_data();
    void readerBySuffix();
    void createdReaders_data();
    void createdReaders();
    void dropSuffixes_data();
    void dropSuffixes();
    void openDialogFilter();
};

void tst_TestFileKinds::initTestCase()
{
    // The expected dialog filters contain this name. The setter is static, so it works although
    // QTEST_GUILESS_MAIN creates no QGuiApplication.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
}

void tst_TestFileKinds::readerBySuffix_data()
{
    // The enum travels as int, which QTest can store and print without further declarations.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("reader");
    QTest::newRow("template") << "plate.ozt" << int(TestFileKinds::InstrumentReader);
    QTest::newRow("results") << "run.ozr" << int(TestFileKinds::InstrumentReader);
    QTest::newRow("raw data") << "run.ozd" << int(TestFileKinds::InstrumentReader);
    QTest::newRow("capital raw data") << "RUN.OZD" << int(TestFileKinds::InstrumentReader);
    QTest::newRow("xPONENT") << "batch.csv" << int(TestFileKinds::LuminexReader);
    QTest::newRow("test file") << "run.tovira" << int(TestFileKinds::BinaryReader);
    QTest::newRow("template file") << "layout.template" << int(TestFileKinds::BinaryReader);
    // A workbook's suffix does not settle its reader, so the answer is a request to ask;
    // createReader() gives null for that value.
    QTest::newRow("workbook") << "export.xlsx" << int(TestFileKinds::AskExcelDataType);
    QTest::newRow("capital workbook") << "EXPORT.XLSX" << int(TestFileKinds::AskExcelDataType);
    QTest::newRow("legacy workbook") << "export.xls" << int(TestFileKinds::AskExcelDataType);
    // The text after the last dot counts: run.ozr.csv gives csv, hence LuminexReader and not
    // InstrumentReader.
    QTest::newRow("last dot decides") << "run.ozr.csv" << int(TestFileKinds::LuminexReader);
    QTest::newRow("unknown suffix") << "notes.txt" << int(TestFileKinds::NoReader);
    // A bare name that equals a known suffix has no dot and must not match.
    QTest::newRow("no suffix") << "ozr" << int(TestFileKinds::NoReader);
    QTest::newRow("suffix only") << ".csv" << int(TestFileKinds::LuminexReader);
    QTest::newRow("trailing dot") << "run." << int(TestFileKinds::NoReader);
}

void tst_TestFileKinds::readerBySuffix()
{
    QFETCH(QString, fileName);
    QFETCH(int, reader);
    QCOMPARE(int(TestFileKinds::readerFor(fileName)), reader);
}

void tst_TestFileKinds::createdReaders_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QByteArray>("className"); // the reader's type
    QTest::newRow("instrument") << int(TestFileKinds::InstrumentReader)
                                << QByteArray(typeid(RovurIriFactory).name());
    QTest::newRow("xPONENT and Bio-Plex")
        << int(TestFileKinds::LuminexReader) << QByteArray(typeid(LuminexFactory).name());
    QTest::newRow("generic input") << int(TestFileKinds::GenericInputReader)
                                   << QByteArray(typeid(GenericInputFactory).name());
    QTest::newRow("own files") << int(TestFileKinds::BinaryReader)
                               << QByteArray(typeid(BinaryResultsFactory).name());
    // An empty class name stands for a null pointer from createReader().
    QTest::newRow("ask first") << int(TestFileKinds::AskExcelDataType) << QByteArray();
    QTest::newRow("none") << int(TestFileKinds::NoReader) << QByteArray();
}

void tst_TestFileKinds::createdReaders()
{
    QFETCH(int, reader);
    QFETCH(QByteArray, className);
    const std::unique_ptr<ResultsFactory> created
        = TestFileKinds::createReader(TestFileKinds::Reader(reader));
    // typeid on the dereferenced pointer names the dynamic type, so the row's concrete class can
    // be compared. The null test must come first, because an empty unique_ptr may not be
    // dereferenced.
    QCOMPARE(created ? QByteArray(typeid(*created).name()) : QByteArray(), className);
}

void tst_TestFileKinds::dropSuffixes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("xPONENT") << "a.csv" << true;
    QTest::newRow("raw data") << "a.ozd" << true;
    QTest::newRow("results") << "a.ozr" << true;
    // The suffix has a reader, as the table above shows, yet a drop refuses it: the two lists are
    // not the same.
    QTest::newRow("instrument template refused") << "a.ozt" << false;
    QTest::newRow("workbook") << "a.xlsx" << true;
    QTest::newRow("capital workbook") << "a.XLS" << true;
    QTest::newRow("test file") << "a.tovira" << true;
    QTest::newRow("template file") << "a.template" << true;
    QTest::newRow("unknown") << "a.pdf" << false;
}

void tst_TestFileKinds::dropSuffixes()
{
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);
    QCOMPARE(TestFileKinds::isDropAccepted(fileName), accepted);
}

void tst_TestFileKinds::openDialogFilter()
{
    // Qt separates name filters with two semicolons. Splitting there compares entry by entry, and
    // the order counts too.
    const QStringList filters = TestFileKinds::openDialogFilter().split(QStringLiteral(";;"));
    const QStringList expected {
        "All Tovira files (*.tovira *.ozd *.ozt *.ozr *.csv *.xls *.xlsx)",
        "Tovira Result Files (*.tovira)",
        "RovurIRI Raw Data Files (*.ozd)",
        "RovurIRI Template Files (*.ozt)",
        "RovurIRI Test Results Files (*.ozr)",
        "xPONENT Output Files (*.csv)",
        "Excel Files (*.xls *.xlsx)",
    };
    QCOMPARE(filters, expected);
    // Template files can be read and dropped but are not offered in the dialog, so the two rules
    // must be kept apart.
    QVERIFY(!TestFileKinds::openDialogFilter().contains(QStringLiteral("*.template")));
}

QTEST_GUILESS_MAIN(tst_TestFileKinds)
#include "tst_testfilekinds.moc"
