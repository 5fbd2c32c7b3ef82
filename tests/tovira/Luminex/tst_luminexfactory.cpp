#include "XPonentExportBuilder.h"

#include "BioPlexExcelReader.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "LuminexFactory.h"
#include "XPonentCsvReader.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString externalDir = QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/");

// The cells of the raw line that follows the line starting with the marker, split without the
// reader: these exports quote every cell and hold no quote inside one.
QStringList rawCells(const QString& path, const QString& marker, const QString& lineStart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(marker))
            inSection = true;
        else if (inSection && line.startsWith(lineStart))
            return line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
    }
    return {};
}

QSharedPointer<CTest> open(LuminexFactory& factory, const QString& path)
{
    factory.extractResults(QUrl::fromLocalFile(path));
    return factory.test();
}

} // namespace

class tst_LuminexFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realExports_data();
    void realExports();
    void savedCopyReadsTheSame();
    void realExportsCut_data();
    void realExportsCut();
    void generatedExportThroughPolicy();
    void refusedFiles_data();
    void refusedFiles();
    void workbookRefusedWithReadersText();
    void oversizedExportRefusedUnread();
};

void tst_LuminexFactory::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.2"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
}

void tst_LuminexFactory::realExports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("analyteCount");
    QTest::addColumn<int>("wellCount");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QDateTime>("executedOn");

    QTest::newRow("MAGPIX 4.2") << "CovidOISExPONTENT.csv" << 30 << 96 << "MAGPX16145704"
                                << QDateTime(QDate(2022, 5, 11), QTime(16, 45));
    QTest::newRow("LX200 3.1") << "New_Batch_14_20140513_082522.csv" << 22 << 75 << "LX10008105403"
                               << QDateTime(QDate(2016, 3, 13), QTime(8, 25));
    QTest::newRow("FlexMAP 3D 4.3") << "luminex_xPONENT_example02.csv" << 2 << 4 << "FM3DD20137021"
                                    << QDateTime(QDate(2023, 5, 17), QTime(18, 42));
}

void tst_LuminexFactory::realExports()
{
    QFETCH(QString, file);
    QFETCH(int, analyteCount);
    QFETCH(int, wellCount);
    QFETCH(QString, serial);
    QFETCH(QDateTime, executedOn);
    const QString path = externalDir + file;
    if (!QFile::exists(path))
        QSKIP("The real exports are not present");

    LuminexFactory factory;
    const QSharedPointer<CTest> test = open(factory, path);
    QVERIFY2(test, qPrintable(factory.message()));
    QCOMPARE(factory.warning(), QString());
    QCOMPARE(test->dataType(), QStringLiteral("Luminex"));
    QCOMPARE(test->responseLabel(), QStringLiteral("MFI"));
    QCOMPARE(test->sourceFileName(), path);
    QVERIFY(test->fileName().isEmpty());
    QVERIFY(test->url().isEmpty());
    QCOMPARE(test->analysisVersion(), QStringLiteral("Tovira 1.2.2"));
    QCOMPARE(test->instrumentSerialNumber(), serial);
    QCOMPARE(test->executedOn(), executedOn);

    // Analytes and bead ids against the raw text of the median heading and the units section.
    const QStringList heading = rawCells(path, "\"DataType:\",\"Median\"", "\"Location\"");
    const QStringList beads = rawCells(path, "\"DataType:\",\"Units\"", "\"BeadID:\"");
    CAnalytes* analytes = test->analytes();
    QCOMPARE(analytes->count(), analyteCount);
    QCOMPARE(heading.size(), analyteCount + 3);
    for (int n = 0; n < analyteCount; ++n) {
        const CAnalyteData* analyte = analytes->byId(analytes->idAt(n));
        QCOMPARE(analyte->name(), heading.at(2 + n));
        QCOMPARE(analyte->beadId(), beads.at(1 + n).toInt());
    }

    QCOMPARE(test->plates()->count(), 1);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), 0);
    int measured = 0;
    for (const CWellLocation& location : plate->wellLocations())
        measured += plate->well(location).runStatus() == 1;
    QCOMPARE(measured, wellCount);

    // The first and the last analyte of well A1, against the raw lines.
    const QStringList median = rawCells(path, "\"DataType:\",\"Median\"", "\"1(1,A1)\"");
    const QStringList count = rawCells(path, "\"DataType:\",\"Count\"", "\"1(1,A1)\"");
    const CWellData a1 = plate->well(CWellLocation("A1"));
    QCOMPARE(a1.sampleId(), median.at(1));
    for (const int n : { 0, analyteCount - 1 }) {
        const int id = analytes->idAt(n);
        QCOMPARE(a1.response(id), median.at(2 + n).toDouble());
        QCOMPARE(a1.rawSignalValues(id).value("MFI"), median.at(2 + n).toDouble());
        QCOMPARE(a1.rawSignalValues(id).value("Count"), count.at(2 + n).toDouble());
        QCOMPARE(a1.dilutionFactor(id), 1.0);
    }

    // The header tables stop at their blank lines, so the later keys keep their own fields.
    QStringList names;
    for (const MetadataField& f : test->metadata())
        names.append(f.name());
    QVERIFY(names.contains("CALInfo:"));
    QVERIFY(names.contains("Samples"));
    QVERIFY(names.contains("Min Events"));
    QVERIFY(names.contains("ProtocolPlate"));
}

void tst_LuminexFactory::savedCopyReadsTheSame()
{
    const QString original = externalDir + "luminex_xPONENT_example02.csv";
    const QString saved = externalDir + "luminex_xPONENT_example02_saved.csv";
    if (!QFile::exists(original) || !QFile::exists(saved))
        QSKIP("The real exports are not present");
    LuminexFactory first;
    LuminexFactory second;
    const QSharedPointer<CTest> a = open(first, original);
    const QSharedPointer<CTest> b = open(second, saved);
    QVERIFY(a && b);
    // Its quoting and trailing separators differ, its CRC lines with them: it is whole all the same.
    QCOMPARE(second.warning(), QString());

    QCOMPARE(b->analytes()->names(), a->analytes()->names());
    for (int n = 0; n < a->analytes()->count(); ++n) {
        QCOMPARE(b->analytes()->at(n)->name(), a->analytes()->at(n)->name());
        QCOMPARE(b->analytes()->byId(b->analytes()->idAt(n))->beadId(),
            a->analytes()->byId(a->analytes()->idAt(n))->beadId());
        QCOMPARE(b->analytes()->byId(b->analytes()->idAt(n))->units(),
            a->analytes()->byId(a->analytes()->idAt(n))->units());
    }
    QCOMPARE(b->plates()->count(), a->plates()->count());
    const CPlateData* pa = a->plates()->at(0);
    const CPlateData* pb = b->plates()->at(0);
    for (const CWellLocation& location : pa->wellLocations()) {
        const CWellData wa = pa->well(location);
        const CWellData wb = pb->well(location);
        QCOMPARE(wb.runStatus(), wa.runStatus());
        QCOMPARE(wb.sampleId(), wa.sampleId());
        QCOMPARE(wb.group().name(), wa.group().name());
        for (int n = 0; n < a->analytes()->count(); ++n) {
            QCOMPARE(wb.rawSignalValues(b->analytes()->idAt(n)), wa.rawSignalValues(a->analytes()->idAt(n)));
            QCOMPARE(wb.dilutionFactor(b->analytes()->idAt(n)), wa.dilutionFactor(a->analytes()->idAt(n)));
        }
    }
    const QList<MetadataField> ma = a->metadata();
    const QList<MetadataField> mb = b->metadata();
    QCOMPARE(mb.size(), ma.size());
    for (int i = 0; i < ma.size(); ++i) {
        QCOMPARE(mb.at(i).name(), ma.at(i).name());
        QCOMPARE(mb.at(i).values(), ma.at(i).values());
        QCOMPARE(mb.at(i).kind(), ma.at(i).kind());
    }
    QCOMPARE(b->executedOn(), a->executedOn());
}

// The real exports cut inside the first data section, between sections, inside the last and at
// 100 KB, as a copy interrupted on a network share leaves them: each opens with the wells it holds,
// each of their values that of the whole export, and warns where it ends and what it lacks.
void tst_LuminexFactory::realExportsCut_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cut"); // "median row", "after Count", "last heading" or "bytes"
    QTest::addColumn<int>("n"); // complete rows of the median table, or bytes kept
    QTest::addColumn<int>("wellsRead");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("absent");

    const QStringList afterCount { "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    const QStringList afterMedian = QStringList { "Count" } + afterCount;
    const struct
    {
        const char* file;
        int wells;
        int cutRow;
    } exports[] = {
        { "CovidOISExPONTENT.csv", 96, 47 },
        { "New_Batch_14_20140513_082522.csv", 75, 30 },
        { "luminex_xPONENT_example02.csv", 4, 2 },
        { "luminex_xPONENT_example02_saved.csv", 4, 2 },
    };
    for (const auto& x : exports) {
        const QString file = QString::fromLatin1(x.file);
        QTest::addRow("%s, inside the median table", x.file)
            << file << "median row" << x.cutRow << x.cutRow
            << QStringLiteral("it ends inside the section \"Median\", after %1 wells").arg(x.cutRow)
            << afterMedian;
        QTest::addRow("%s, after the count table", x.file)
            << file << "after Count" << 0 << x.wells << "it ends after the section \"Count\"" << afterCount;
        QTest::addRow("%s, inside the last section", x.file)
            << file << "last heading" << 0 << x.wells << "it ends inside the section \"Warnings/Errors\""
            << QStringList();
    }
    // Inside a table of wells that the reader does not read.
    QTest::newRow("first 100 KB of a 30-analyte export")
        << "CovidOISExPONTENT.csv"
        << "bytes" << 100 * 1024 << 96 << "it ends inside the section \"Mean\", after 39 of 96 wells"
        << QStringList { "Units", "Dilution Factor", "Warnings/Errors" };
}

void tst_LuminexFactory::realExportsCut()
{
    QFETCH(QString, file);
    QFETCH(QString, cut);
    QFETCH(int, n);
    QFETCH(int, wellsRead);
    QFETCH(QString, where);
    QFETCH(QStringList, absent);
    QFile source(externalDir + file);
    if (!source.open(QIODevice::ReadOnly))
        QSKIP("The real exports are not present");
    const QByteArray bytes = source.readAll();
    const QList<QByteArray> lines = bytes.split('\n');

    // Where the cut goes, found in the text: the start of a line, and bytes into it. These exports
    // hold no line break inside a cell of their tables.
    const auto lineStart = [&lines](qsizetype index) {
        qsizetype offset = 0;
        for (qsizetype i = 0; i < index; ++i)
            offset += lines.at(i).size() + 1;
        return offset;
    };
    const auto sectionLine = [&lines](const QByteArray& name, qsizetype from = 0) {
        for (qsizetype i = from; i < lines.size(); ++i) {
            const QByteArray unquoted = QByteArray(lines.at(i)).replace('"', "");
            if (unquoted.startsWith("DataType:," + name + ',') || unquoted.trimmed() == "DataType:," + name)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype median = sectionLine("Median");
    QVERIFY(median > 0);
    qsizetype keep = n;
    if (cut == QLatin1String("median row")) {
        // Into the location of the next row: "48(1," of "48(1,D6)".
        keep = lineStart(median + 2 + n) + 5;
    } else if (cut == QLatin1String("after Count")) {
        const qsizetype count = sectionLine("Count");
        QVERIFY(count > 0);
        qsizetype next = count + 1;
        while (next < lines.size() && !QByteArray(lines.at(next)).replace('"', "").startsWith("DataType:,"))
            ++next;
        keep = lineStart(next);
    } else if (cut == QLatin1String("last heading")) {
        const qsizetype last = sectionLine("Warnings/Errors");
        QVERIFY(last > 0);
        keep = lineStart(last + 1) + 4;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes.left(keep)), keep);
    }
    LuminexFactory wholeFactory;
    const QSharedPointer<CTest> whole = open(wholeFactory, externalDir + file);
    LuminexFactory factory;
    const QSharedPointer<CTest> test = open(factory, path);
    QVERIFY(whole && test);
    QVERIFY(factory.message().isEmpty());
    QCOMPARE(factory.warning(), xponenttest::cutShortText(where, absent));

    // The wells of the first rows of the median table hold what the whole export gives them, but
    // for the tables the cut took.
    const CPlateData* plate = test->plates()->at(0);
    const CPlateData* wholePlate = whole->plates()->at(0);
    int measured = 0;
    for (const CWellLocation& location : plate->wellLocations())
        measured += plate->well(location).runStatus() == 1;
    QCOMPARE(measured, wellsRead);
    const QList<int> analytes = test->analytes()->ids();
    QCOMPARE(test->analytes()->names(), whole->analytes()->names());
    const bool countRead = !absent.contains("Count");
    for (int row = 0; row < wellsRead; ++row) {
        const QByteArray line = lines.at(median + 2 + row);
        const QByteArray name = line.mid(line.indexOf(',') + 1, line.indexOf(')') - line.indexOf(',') - 1);
        const CWellLocation location { QString::fromLatin1(name) };
        QVERIFY2(location.isValid(), line.constData());
        const CWellData well = plate->well(location);
        const CWellData reference = wholePlate->well(location);
        QCOMPARE(well.runStatus(), 1);
        QCOMPARE(well.sampleId(), reference.sampleId());
        for (const int id : analytes) {
            QCOMPARE(well.response(id), reference.response(id));
            QCOMPARE(well.rawSignalValues(id).value("Count", -1.0),
                countRead ? reference.rawSignalValues(id).value("Count") : -1.0);
        }
        if (absent.isEmpty())
            QCOMPARE(well, reference);
    }
}

void tst_LuminexFactory::generatedExportThroughPolicy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Two Plates.CSV");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xponenttest::twoPlateExport().bytes());
    file.close();

    LuminexFactory factory;
    const QSharedPointer<CTest> test = open(factory, path);
    QVERIFY(test);
    QCOMPARE(test->plates()->count(), 2);
    QCOMPARE(test->sourceFileName(), path);
    QVERIFY(factory.message().isEmpty());
    QVERIFY(factory.warning().isEmpty());
    QVERIFY(!factory.isCancelled());
    factory.cancel();
    QVERIFY(!factory.isCancelled());
}

void tst_LuminexFactory::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown suffix") << "export.txt" << xponenttest::twoPlateExport().bytes();
    QTest::newRow("missing file") << "" << QByteArray();
    QTest::newRow("not an export") << "export.csv" << QByteArray("a,b,c\r\n1,2,3\r\n");
    QTest::newRow("bad location") << "export.csv"
                                  << xponenttest::twoPlateExport().bytes().replace("(1,E1)", "(1,Z99)");
}

void tst_LuminexFactory::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QString path = dir.filePath(name.isEmpty() ? QStringLiteral("absent.csv") : name);
    if (!name.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    LuminexFactory factory;
    QVERIFY(!open(factory, path));
    QVERIFY(factory.message().isEmpty());

    factory.extractResults(QUrl());
    QVERIFY(!factory.test());
}

void tst_LuminexFactory::workbookRefusedWithReadersText()
{
    QTemporaryDir dir;
    for (const QString name : { "bioplex.xlsx", "bioplex.xls" }) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        LuminexFactory factory;
        QVERIFY(!open(factory, file.fileName()));
        QCOMPARE(factory.message(), BioPlexExcelReader::refusedText());
    }
}

void tst_LuminexFactory::oversizedExportRefusedUnread()
{
    // A sparse file one byte above the limit: refused by its size, with the reason for the user.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(XPonentCsvReader::maxFileSize + 1));
    file.close();
    LuminexFactory factory;
    QVERIFY(!open(factory, file.fileName()));
    QCOMPARE(factory.message(), XPonentCsvReader::tooLargeText());
    QCOMPARE(factory.message(),
        QStringLiteral(
            "The file is larger than 256 MB, more than an xPONENT export holds; it was not read."));

    // The next file opens without the old message.
    const QString small = dir.filePath(QStringLiteral("bioplex.xlsx"));
    QFile other(small);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not a workbook");
    other.close();
    QVERIFY(!open(factory, small));
    QCOMPARE(factory.message(), BioPlexExcelReader::refusedText());
}

QTEST_MAIN(tst_LuminexFactory)
#include "tst_luminexfactory.moc"
