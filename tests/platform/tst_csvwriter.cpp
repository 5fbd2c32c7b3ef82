/*
 * Writes rows held in QtCSV::StringData through QtCSV::Writer into memory buffers and compares the
 * exact bytes, then reads some of them back with QtCSV::Reader to show that the two agree. Data
 * flows from a table row into StringData, through a write to an open QBuffer, to a byte comparison
 * or a parse. Two quoting modes are covered, quoting where needed and quoting every field.
 * Writer::neutralized is tested apart from that path, as a function from text to text.
 */
#include "CsvReader.h"
#include "CsvStringData.h"
#include "CsvWriter.h"

#include <QBuffer>
#include <QTest>

using Rows = QList<QStringList>;

class tst_CsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void roundTrip_data();
    void roundTrip();
    void headerFooterAndDevices();
    void quoteAll_data();
    void quoteAll();
    void neutralized_data();
    void neutralized();
};

namespace {
// Returns the bytes written, or a marker text when the writer reports failure. The marker keeps a
// failure apart from the empty output that is right for data without rows, and it shows up in the
// failed comparison.
QByteArray written(const QtCSV::StringData& data, const QString& separator, const QString& delimiter,
    const QStringList& header = {}, const QStringList& footer = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!QtCSV::Writer::write(buffer, data, separator, delimiter, header, footer))
        return QByteArray("write failed");
    return buffer.data();
}
} // namespace

void tst_CsvWriter::write_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QByteArray>("expected");
    const QString comma = QStringLiteral(",");
    const QString quote = QStringLiteral("\"");
    QTest::newRow("plain") << Rows { { "a", "b" }, { "1", "2" } } << comma << quote
                           << QByteArray("a,b\r\n1,2\r\n");
    // A separator, a quote, an LF or a CR in a field calls for quotes; the last field has none of
    // these and stays bare. Line breaks inside fields are written unchanged, while the row itself
    // ends in CR LF.
    QTest::newRow("quotes only where needed")
        << Rows { { "a,b", "say \"hi\"", "two\nlines", "cr\rhere", "plain" } } << comma << quote
        << QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\",plain\r\n");
    QTest::newRow("title and empty rows")
        << Rows { { "Analytes" }, {}, { "x", "" } } << comma << quote << QByteArray("Analytes\r\n\r\nx,\r\n");
    // A lone empty field is written as a pair of quotes, since a blank line would be read back as
    // a row without fields.
    QTest::newRow("one empty field differs from an empty row")
        << Rows { { "" }, {} } << comma << quote << QByteArray("\"\"\r\n\r\n");
    // Without a delimiter nothing is quoted or doubled, so the separator inside a;b goes out bare.
    // Read back, this line has four fields where three were written.
    QTest::newRow("semicolon without delimiter") << Rows { { "1,5", "a;b", "q\"x" } } << QStringLiteral(";")
                                                 << QString() << QByteArray("1,5;a;b;q\"x\r\n");
    QTest::newRow("tab without delimiter") << Rows { { "a b", "c" }, { "d" } } << QStringLiteral("\t")
                                           << QString() << QByteArray("a b\tc\r\nd\r\n");
    // The expected bytes begin with the micro sign itself, so no byte order mark is written by
    // default. The g can follow the escape directly because it is not a hexadecimal digit.
    QTest::newRow("UTF-8") << Rows { { QStringLiteral("µg/mL") } } << comma << quote
                           << QByteArray("\xC2\xB5g/mL\r\n");
}

void tst_CsvWriter::write()
{
    QFETCH(Rows, rows);
    QFETCH(QString, separator);
    QFETCH(QString, delimiter);
    QFETCH(QByteArray, expected);
    QtCSV::StringData data;
    // Takes a different way into StringData for rows of no, one and several fields, so that all
    // three are tested. A row added as a single text must come out like a list of one.
    for (const QStringList& row : rows) {
        if (row.isEmpty())
            data.addEmptyRow();
        else if (row.size() == 1)
            data.addRow(row.first());
        else
            data.addRow(row);
    }
    // Empty rows count as rows.
    QCOMPARE(data.rowCount(), int(rows.size()));
    QCOMPARE(written(data, separator, delimiter), expected);
}

void tst_CsvWriter::roundTrip_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("separator");
    // Puts a row without fields next to a row of one empty field; both must come back as they
    // were, not merged into one form.
    QTest::newRow("awkward fields") << Rows { { "a,b", "\"", "\"\"", "x\r\ny", "\r", "\n", " ", "" }, {},
        { "" }, { "end" } } << QStringLiteral(",");
    QTest::newRow("semicolon with quotes") << Rows { { "1;2", "\"q\"", "3,4" } } << QStringLiteral(";");
    // The lambda is called on the spot to build 500 rows. Row 7 holds 7, then v"7", with a comma
    // and a line feed, then a null string. That one reads back as an empty string, which Qt
    // compares as equal to a null one.
    QTest::newRow("many rows") << [] {
        Rows rows;
        for (int i = 0; i < 500; ++i)
            rows.append({ QString::number(i), QStringLiteral("v\"%1\",\n").arg(i), QString() });
        return rows;
    }() << QStringLiteral(",");
}

void tst_CsvWriter::roundTrip()
{
    QFETCH(Rows, rows);
    QFETCH(QString, separator);
    QtCSV::StringData data;
    // Rows without fields and rows of one field also go through the list overload here, unlike in
    // write.
    for (const QStringList& row : rows)
        data.addRow(row);
    const QByteArray bytes = written(data, separator, QStringLiteral("\""));
    QCOMPARE(QtCSV::Reader::parse(QString::fromUtf8(bytes), separator, QStringLiteral("\"")), rows);
}

void tst_CsvWriter::headerFooterAndDevices()
{
    QtCSV::StringData data;
    data.addRow(QStringList { "1", "2" });
    // The header comes before the rows and the footer after them, both under the same quoting
    // rule: h,2 gets quotes and h1 does not.
    QCOMPARE(written(data, QStringLiteral(","), QStringLiteral("\""), { "h1", "h,2" }, { "f" }),
        QByteArray("h1,\"h,2\"\r\n1,2\r\nf\r\n"));

    // The writer refuses a closed device, whereas readToList opens one itself, so callers must
    // open the device before they write.
    QBuffer closed;
    QVERIFY(!QtCSV::Writer::write(closed, data));
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!QtCSV::Writer::write(readOnly, data));

    QtCSV::StringData empty;
    QVERIFY(empty.isEmpty());
    // Data without rows, header or footer gives no bytes at all, not even a line end.
    QCOMPARE(written(empty, QStringLiteral(","), QStringLiteral("\"")), QByteArray());
    data.clear();
    QVERIFY(data.isEmpty());
}

void tst_CsvWriter::quoteAll_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("every field, empty ones too")
        << Rows { { "a", "", "1.5" } } << QStringLiteral(",") << QByteArray("\"a\",\"\",\"1.5\"\r\n");
    // Even when every field is quoted, a row without fields stays a blank line, because a pair of
    // quotes would turn it into a row of one empty field.
    QTest::newRow("titles quoted, empty rows stay empty lines") << Rows { { "Analytes" }, {},
        { "x" } } << QStringLiteral(",") << QByteArray("\"Analytes\"\r\n\r\n\"x\"\r\n");
    QTest::newRow("inner quotes doubled") << Rows { { "say \"hi\"", "a,b" } } << QStringLiteral(",")
                                          << QByteArray("\"say \"\"hi\"\"\",\"a,b\"\r\n");
}

void tst_CsvWriter::quoteAll()
{
    QFETCH(Rows, rows);
    QFETCH(QString, separator);
    QFETCH(QByteArray, expected);
    QtCSV::StringData data;
    for (const QStringList& row : rows) {
        if (row.isEmpty())
            data.addEmptyRow();
        else
            data.addRow(row);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Calls the writer directly because the helper above has no quoting argument. The empty header
    // and footer and the encoding are spelled out just to reach that last parameter.
    QVERIFY(QtCSV::Writer::write(buffer, data, separator, QStringLiteral("\""), {}, {},
        QStringConverter::Utf8, QtCSV::Writer::Quoting::All));
    QCOMPARE(buffer.data(), expected);
    // Our own reader reads every quoted row back as it was written.
    Rows nonEmpty;
    for (const QStringList& row : rows) {
        if (!row.isEmpty())
            nonEmpty.append(row);
    }
    Rows read = QtCSV::Reader::parse(QString::fromUtf8(buffer.data()), separator, QStringLiteral("\""));
    // Takes out rows without fields, then rows of one empty field, to match nonEmpty. The table
    // must therefore hold no row of one empty field: it would be removed here but kept in
    // nonEmpty.
    read.removeAll(QStringList());
    read.removeAll(QStringList { QString() });
    QCOMPARE(read, nonEmpty);
}

// A text that starts with =, +, -, @, a tab or a CR gets an apostrophe in front, so that a
// spreadsheet shows it instead of running it. Signed plain numbers are exempt, but the whole text
// has to be one: -5 is left, while -5 with a space or line feed after it is guarded. One decimal
// mark is allowed, point or comma, so -0,5 is left and -1,234.5 is guarded. Digits outside ASCII
// do not count.
void tst_CsvWriter::neutralized_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("formula") << "=1+1"
                             << "'=1+1";
    QTest::newRow("plus") << "+41 79"
                          << "'+41 79";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return") << "\r=1"
                                     << "'\r=1";
    // Only the start of the text matters; an equals sign further in is harmless.
    QTest::newRow("inner equals left") << "a=1"
                                       << "a=1";
    QTest::newRow("line feed first left") << "\nx"
                                          << "\nx";
    QTest::newRow("apostrophe left") << "'x"
                                     << "'x";
    QTest::newRow("empty") << ""
                           << "";
    // The exception covers the minus alone; a lone plus is among the guarded texts below.
    QTest::newRow("lone minus, the mark of no value, left") << "-"
                                                            << "-";
    // A text that reads as a plain number cannot run: it is written as it is.
    for (const char* number : { "-5", "+3.2", "-0.12e3", "-.5", "+1E-3", "-0,5", "-12.", "+7e+2" })
        QTest::newRow(qPrintable(QStringLiteral("number %1 left").arg(QLatin1String(number))))
            << number << number;
    // Whatever else begins like one is guarded.
    for (const char* text : { "-5+1", "+3.2.1", "-0.12e", "-1,234.5", "--5", "-5 ", "+", "-e3", "-inf",
             "-nan", "-0x1A", "+1e3-cmd|' /C calc'!A0", "-1.5%", "-5\n", "-\u0665" })
        QTest::newRow(qPrintable(QStringLiteral("%1 guarded").arg(QString::fromUtf8(text))))
            << QString::fromUtf8(text) << QStringLiteral("'") + QString::fromUtf8(text);
    // The inner quotes come back undoubled, since this function only adds the apostrophe and
    // leaves CSV quoting to the write.
    QTest::newRow("hyperlink formula") << "=HYPERLINK(\"http://x\",\"y\")"
                                       << "'=HYPERLINK(\"http://x\",\"y\")";
    // The exemption for numbers applies after a plus or minus sign, not after an equals sign.
    QTest::newRow("number after an equals sign guarded") << "=5"
                                                         << "'=5";
}

void tst_CsvWriter::neutralized()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QtCSV::Writer::neutralized(text), expected);
}

QTEST_GUILESS_MAIN(tst_CsvWriter)
#include "tst_csvwriter.moc"
