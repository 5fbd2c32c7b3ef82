/*
 * Feeds CSV text to QtCSV::Reader, which returns a whole table at once, and to QtCSV::RowReader,
 * which hands out one row per call, and compares the rows with expected lists. One table of texts
 * serves both, so the two must agree on quoting, line ends and byte order marks. RowReader is
 * driven as a loop: next while atEnd is false, then lastRowEnded about the row just returned, and
 * rewind to start again. The last tests read exported files from a directory set at build time and
 * are skipped where these are absent.
 */
#include "CsvReader.h"
#include "CsvRowReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

using Rows = QList<QStringList>;

// Qt Test runs the private slots in the order declared and fills a test's table from the slot of
// the same name with _data appended, so the two names of a pair must change together.
class tst_CsvReader : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void readsDevicesAndFiles();
    void rowReader_data();
    void rowReader();
    void rowReaderKeepsMarksInsideText();
    void rowReaderTellsALastRowCut_data();
    void rowReaderTellsALastRowCut();
    void xponentExports_data();
    void xponentExports();
    void savedTwinReadsTheSame();
};

// rowReader_data calls this too, so a row added here must hold for both readers. The values of a
// row go in the order of the columns, and their types must match what the tests fetch.
void tst_CsvReader::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<Rows>("expected");

    const QString comma = QStringLiteral(",");
    const QString quote = QStringLiteral("\"");
    QTest::newRow("plain") << "a,b,c\n1,2,3\n"
                           << comma << quote << Rows { { "a", "b", "c" }, { "1", "2", "3" } };
    QTest::newRow("no final line end") << "a,b\n1,2" << comma << quote << Rows { { "a", "b" }, { "1", "2" } };
    QTest::newRow("CRLF") << "a,b\r\n1,2\r\n" << comma << quote << Rows { { "a", "b" }, { "1", "2" } };
    // A lone CR ends a line as well, so without a rule for the doubled CR this text would give an
    // empty row after each real one, four rows instead of two.
    QTest::newRow("CR CR LF is one line end") << "a,b\r\r\n1,2\r\r\n"
                                              << comma << quote << Rows { { "a", "b" }, { "1", "2" } };
    QTest::newRow("lone CR ends a line")
        << "a,b\r1,2" << comma << quote << Rows { { "a", "b" }, { "1", "2" } };
    // Three separators make four fields, the last of them empty although nothing stands between it
    // and the line end.
    QTest::newRow("empty fields kept") << ",a,,\n" << comma << quote << Rows { { "", "a", "", "" } };
    // A blank line is a row with no fields at all, while the next case, a pair of quotes, is a row
    // with one empty field. The writer's tests rely on this difference.
    QTest::newRow("empty line is an empty row") << "a\n\nb\n"
                                                << comma << quote << Rows { { "a" }, {}, { "b" } };
    QTest::newRow("quoted empty field") << "\"\"\n" << comma << quote << Rows { { "" } };
    QTest::newRow("separator inside quotes") << "\"a,b\",c\n" << comma << quote << Rows { { "a,b", "c" } };
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",x\n"
                                    << comma << quote << Rows { { "say \"hi\"", "x" } };
    // Line breaks inside quotes are kept as they came: LF stays LF and CR LF stays CR LF, with no
    // conversion to one form.
    QTest::newRow("line breaks inside quotes")
        << "\"one\ntwo\",\"three\r\nfour\"\nnext\n"
        << comma << quote << Rows { { "one\ntwo", "three\r\nfour" }, { "next" } };
    // A quote opens a quoted field only as the field's first character; here it follows "ab", so
    // it is kept and the comma after c still separates.
    QTest::newRow("quote inside unquoted field is text") << "ab\"c,d\n"
                                                         << comma << quote << Rows { { "ab\"c", "d" } };
    // Text after the closing quote is joined to the quoted part, so "ab" and c become abc, and the
    // quotes themselves are dropped.
    QTest::newRow("text after closing quote") << "\"ab\"c,d\n" << comma << quote << Rows { { "abc", "d" } };
    QTest::newRow("unterminated quote runs to the end")
        << "a,\"b\nc" << comma << quote << Rows { { "a", "b\nc" } };
    QTest::newRow("spaces kept") << " a , b \n" << comma << quote << Rows { { " a ", " b " } };
    QTest::newRow("semicolon") << "a;b,c;\"d;e\"\n"
                               << QStringLiteral(";") << quote << Rows { { "a", "b,c", "d;e" } };
    // With an empty delimiter nothing is quoted, so the quotes around b belong to the field.
    QTest::newRow("tab without delimiter")
        << "a\t\"b\"\tc\n"
        << QStringLiteral("\t") << QString() << Rows { { "a", "\"b\"", "c" } };
    QTest::newRow("byte order mark dropped") << QString(QChar(0xFEFF)) + "a,b\n"
                                             << comma << quote << Rows { { "a", "b" } };
    // No text gives no rows, but a single line end, in the next case, gives one row without
    // fields.
    QTest::newRow("empty input") << QString() << comma << quote << Rows {};
    QTest::newRow("only a line end") << "\n" << comma << quote << Rows { {} };
    QTest::newRow("xPONENT location cell") << "\"1(1,A1)\",\"Standard1\",\"123.5\"\r\n"
                                           << comma << quote << Rows { { "1(1,A1)", "Standard1", "123.5" } };
}

void tst_CsvReader::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, delimiter);
    QFETCH(Rows, expected);
    QCOMPARE(QtCSV::Reader::parse(text, separator, delimiter), expected);
}

void tst_CsvReader::readsDevicesAndFiles()
{
    // The micro sign takes two bytes in UTF-8, so a reader that took bytes for characters would
    // fail here. The calls name no separator, delimiter or encoding, which puts the defaults to
    // the test as well.
    QByteArray bytes = QStringLiteral("\"µ\",b\r\n1,2\r\n").toUtf8();
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const Rows expected { { QStringLiteral("µ"), "b" }, { "1", "2" } };
    QCOMPARE(QtCSV::Reader::readToList(buffer), expected);

    QBuffer closed(&bytes);
    QCOMPARE(QtCSV::Reader::readToList(closed), expected); // opened for reading when needed

    // A device that cannot be read and a file that does not exist both give an empty list. Empty
    // text gives the same from parse, so the list alone does not tell a caller that reading
    // failed.
    QBuffer writeOnly;
    QVERIFY(writeOnly.open(QIODevice::WriteOnly));
    QVERIFY(QtCSV::Reader::readToList(writeOnly).isEmpty());
    QVERIFY(QtCSV::Reader::readToList(QStringLiteral("/no/such/file.csv")).isEmpty());
}

// The same texts one row at a time from their UTF-8 bytes, twice, the second time after a rewind.
void tst_CsvReader::rowReader_data()
{
    parse_data();
}

void tst_CsvReader::rowReader()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, delimiter);
    QFETCH(Rows, expected);
    const QByteArray bytes = text.toUtf8();
    QtCSV::RowReader reader(bytes, separator.toUtf8(), delimiter.toUtf8());
    // The second pass shows that rewind restores the whole starting state: a leading byte order
    // mark must be dropped again, and atEnd must be false again unless the text is empty.
    for (int pass = 0; pass < 2; ++pass) {
        Rows rows;
        while (!reader.atEnd())
            rows.append(reader.next());
        QCOMPARE(rows, expected);
        reader.rewind();
    }
}

// A decoder over the whole text drops only a leading byte order mark; one that starts a later
// field, or a second one at the start, is text. Multi-byte characters next to separators and
// quotes come through whole.
void tst_CsvReader::rowReaderKeepsMarksInsideText()
{
    const QString mark(QChar(0xFEFF));
    const QString text = mark + mark + QStringLiteral("a,") + mark + QStringLiteral("b\n\"µ,\"\"ü\"\"\",€\n");
    const QByteArray bytes = text.toUtf8();
    QtCSV::RowReader reader(bytes);
    Rows rows;
    while (!reader.atEnd())
        rows.append(reader.next());
    // Of the two marks at the start one is dropped and one stays before the a; the mark before b
    // stays too. Inside the quotes the comma is text and each doubled quote becomes a single one.
    const Rows expected { { mark + QStringLiteral("a"), mark + QStringLiteral("b") },
        { QStringLiteral("µ,\"ü\""), QStringLiteral("€") } };
    QCOMPARE(rows, expected);
    QCOMPARE(QtCSV::Reader::parse(text), expected);
}

// A row that the text ends inside, a quoted field left open included, was closed by no line end.
void tst_CsvReader::rowReaderTellsALastRowCut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Holds one value per row in reading order, so comparing the lists also checks the number of
    // rows.
    QTest::addColumn<QList<bool>>("ended");
    QTest::newRow("every line ended") << QByteArray("a,b\n1,2\n") << QList<bool> { true, true };
    QTest::newRow("last line cut") << QByteArray("a,b\n1,2") << QList<bool> { true, false };
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<bool> { true, true };
    // The CR alone ends the row, so a text cut before its LF still counts as ended, and no further
    // row follows.
    QTest::newRow("cut between CR and LF") << QByteArray("a\r\nb\r") << QList<bool> { true, true };
    QTest::newRow("empty line ended") << QByteArray("a\n\n") << QList<bool> { true, true };
    // The separator has begun a second field, so the row 1 and an empty field is returned, but no
    // line end closed it.
    QTest::newRow("cut after a separator") << QByteArray("a\n1,") << QList<bool> { true, false };
    QTest::newRow("cut inside quotes") << QByteArray("a\n\"1,2") << QList<bool> { true, false };
    // The last byte is a line feed, yet it lies in an open quoted field and is text. Looking at
    // the last byte alone would give the wrong answer here.
    QTest::newRow("cut after a line end inside quotes")
        << QByteArray("a\n\"1\n") << QList<bool> { true, false };
    QTest::newRow("cut after a closing quote") << QByteArray("a\n\"1\"") << QList<bool> { true, false };
    QTest::newRow("quoted line ended") << QByteArray("\"a\nb\"\n") << QList<bool> { true };
}

void tst_CsvReader::rowReaderTellsALastRowCut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<bool>, ended);
    QtCSV::RowReader reader(bytes);
    QList<bool> seen;
    while (!reader.atEnd()) {
        reader.next();
        // The answer is about the row that next has just returned, so it has to be asked for
        // before the following call.
        seen.append(reader.lastRowEnded());
    }
    QCOMPARE(seen, ended);
}

namespace {
QString xponentDir()
{
    // The macro must expand to a string literal, because it is joined with the one beside it at
    // compile time.
    return QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent");
}
} // namespace

void tst_CsvReader::xponentExports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("sections");
    QTest::addColumn<int>("widest");
    // Counts taken with Python's csv module, an independent reader.
    QTest::newRow("CovidOIS") << "CovidOISExPONTENT.csv" << 1549 << 42503 << 20 << 33;
    QTest::newRow("New_Batch_14") << "New_Batch_14_20140513_082522.csv" << 474 << 8215 << 10 << 25;
    QTest::newRow("example02") << "luminex_xPONENT_example02.csv" << 110 << 334 << 10 << 17;
    // The same 110 rows and 10 sections as the file above, but 2119 fields against 334. The 1785
    // extra ones are empty fields at the ends of rows, which savedTwinReadsTheSame strips before
    // it compares.
    QTest::newRow("example02_saved") << "luminex_xPONENT_example02_saved.csv" << 110 << 2119 << 10 << 24;
}

void tst_CsvReader::xponentExports()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, fields);
    QFETCH(int, sections);
    QFETCH(int, widest);
    const QString path = xponentDir() + u'/' + file;
    // QSKIP leaves only the current table row, so the files that are present are still checked.
    if (!QFile::exists(path))
        QSKIP("The real xPONENT exports are not beside the project (../shared/external/xponent)");
    const Rows list = QtCSV::Reader::readToList(path);
    QCOMPARE(int(list.size()), rows);
    int fieldCount = 0;
    int sectionCount = 0;
    int widestRow = 0;
    for (const QStringList& row : list) {
        fieldCount += int(row.size());
        widestRow = qMax(widestRow, int(row.size()));
        // Blank lines give rows without fields, on which first() must not be called, hence the
        // test for emptiness before it.
        if (!row.isEmpty() && row.first() == QLatin1String("DataType:"))
            ++sectionCount;
    }
    QCOMPARE(fieldCount, fields);
    QCOMPARE(sectionCount, sections);
    QCOMPARE(widestRow, widest);
    // The row count compared above has already ruled out an empty list. An exact match also shows
    // that no quote or byte order mark is left on the first field.
    QCOMPARE(list.first().first(), QStringLiteral("Program"));
}

void tst_CsvReader::savedTwinReadsTheSame()
{
    const QString original = xponentDir() + QStringLiteral("/luminex_xPONENT_example02.csv");
    const QString saved = xponentDir() + QStringLiteral("/luminex_xPONENT_example02_saved.csv");
    if (!QFile::exists(original) || !QFile::exists(saved))
        QSKIP("The real xPONENT exports are not beside the project (../shared/external/xponent)");
    // Drops empty fields from the end of each row, then rows with nothing left: a, b and two empty
    // fields become a, b, and a row of empty fields alone disappears. Empty fields before a filled
    // one stay, so columns cannot shift unnoticed.
    auto trimmed = [](const Rows& rows) {
        Rows out;
        for (QStringList row : rows) {
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
            if (!row.isEmpty())
                out.append(row);
        }
        return out;
    };
    const Rows a = trimmed(QtCSV::Reader::readToList(original));
    const Rows b = trimmed(QtCSV::Reader::readToList(saved));
    // Checked first because two failed reads would both give empty lists, which would compare
    // equal.
    QCOMPARE(a.size(), 92);
    QCOMPARE(a, b);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_CsvReader)
#include "tst_csvreader.moc"
