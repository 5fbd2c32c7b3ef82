/*
 * Tests how XlWorkbook reads legacy XLS data from memory, both workbooks that must load and
 * damaged or oversized ones that must be refused with a fitting message. The setup slot reads one
 * fixture into m_values and loads it into m_book; the slots on values, dates and sparse cells read
 * that shared book, while others alter or cut copies of the bytes and load them into a workbook of
 * their own. Further workbooks are built record by record, mostly through legacyBook(), to place
 * sheets at chosen offsets or to meet a read limit exactly. Rows and columns count from zero.
 */
#include "CraftedWorkbooks.h"
#include "XlTestFiles.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

// Legacy workbooks written by xlwt (tests/platform/data/make_xls.py).
class tst_XlsLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsValues_data();
    void readsValues();
    void datesInBothSystems_data();
    void datesInBothSystems();
    void sparseFarCell();
    void declaredDimensionsIgnored();
    void refused_data();
    void refused();
    void sheetsInPlacesOfTheirOwn_data();
    void sheetsInPlacesOfTheirOwn();
    void readLimits_data();
    void readLimits();
    void sheetsRead();
    void truncatedEverywhere();

private:
    // Gives an empty array when the file cannot be opened, which the caller has to check or let
    // the load fail on.
    static QByteArray fixture(const QString& name);
    // The bytes of values.xls. Slots change copies of them, never the array itself, since later
    // slots and data rows start from it again.
    QByteArray m_values;
    // Loaded once in initTestCase() and afterwards only read.
    XlWorkbook m_book { XlWorkbook::Kind::Xls };
};

QByteArray tst_XlsLoader::fixture(const QString& name)
{
    QFile file(QStringLiteral(TOVIRA_SOURCE_DIR "/tests/platform/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failure here keeps the other slots from running, so they need not check that the fixture was
// found and loaded.
void tst_XlsLoader::initTestCase()
{
    m_values = fixture(QStringLiteral("values.xls"));
    QVERIFY(!m_values.isEmpty());
    QVERIFY2(m_book.loadRaw(m_values), qPrintable(m_book.errorMessage()));
}

void tst_XlsLoader::readsValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("A1") << 0 << 0 << QVariant(QStringLiteral("Type"));
    QTest::newRow("B1") << 0 << 1 << QVariant(QStringLiteral("IL-6 (19)"));
    QTest::newRow("C1 non-Latin") << 0 << 2 << QVariant(QStringLiteral("µg/mL Ω"));
    QTest::newRow("A2") << 1 << 0 << QVariant(QStringLiteral("S1"));
    QTest::newRow("B2") << 1 << 1 << QVariant(1234.5);
    QTest::newRow("C2 whole number") << 1 << 2 << QVariant(42.0);
    QTest::newRow("A3 line break") << 2 << 0 << QVariant(QStringLiteral("two\nlines"));
    QTest::newRow("B3") << 2 << 1 << QVariant(-0.125);
    // QCOMPARE allows doubles a relative difference only, so a reader that turned this value into
    // zero would fail.
    QTest::newRow("C3 tiny") << 2 << 2 << QVariant(1e-300);
}

void tst_XlsLoader::readsValues()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    const XlWorkbook& book = m_book;
    QCOMPARE(book.sheetCount(), 3);
    QCOMPARE(book.getSheet(0)->name(), QStringLiteral("Summary"));
    QCOMPARE(book.getSheet(1)->name(), QStringLiteral("FI"));
    QCOMPARE(book.getSheet(2)->name(), QStringLiteral("Empty"));
    const XlWorksheet* sheet = book.getSheet(0);
    if (value.typeId() == QMetaType::QString) {
        QCOMPARE(sheet->readStr(row, column), value.toString());
        // Asking for the wrong type is no error: a text reads as the number 0.0, and a number
        // reads as a null string. The isNumber flag tells a real number from that fallback.
        QCOMPARE(sheet->readNum(row, column), 0.0);
    } else {
        bool isNumber = false;
        QCOMPARE(sheet->readNum(row, column, &isNumber), value.toDouble());
        QVERIFY(isNumber);
        QVERIFY(sheet->readStr(row, column).isNull());
    }
    const XlWorksheet* empty = book.getSheet(2);
    // lastRow() and lastCol() give one past the last used index, so zero means that the sheet has
    // no cells.
    QCOMPARE(empty->lastRow(), 0);
    QCOMPARE(empty->lastCol(), 0);
}

void tst_XlsLoader::datesInBothSystems_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("date1904");
    QTest::newRow("1900") << "values.xls" << false;
    QTest::newRow("1904") << "values1904.xls" << true;
}

void tst_XlsLoader::datesInBothSystems()
{
    QFETCH(QString, file);
    QFETCH(bool, date1904);
    XlWorkbook loaded(XlWorkbook::Kind::Xls);
    // The 1900 row uses the shared book, so only the 1904 file is loaded here.
    if (date1904)
        QVERIFY2(loaded.loadRaw(fixture(file)), qPrintable(loaded.errorMessage()));
    const XlWorkbook& book = date1904 ? loaded : m_book;
    QCOMPARE(book.isDate1904(), date1904);
    const XlWorksheet* sheet = book.getSheet(0);
    // Serial 0 falls on 1899-12-30 in the 1900 system for dates from March 1900 on, because that
    // system counts a 29 February 1900 that did not exist. For 2019-11-21 this gives 43790, and
    // 42328 when counted from 1904-01-01.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    QCOMPARE(sheet->readNum(3, 0), double(epoch.daysTo(QDate(2019, 11, 21))));
    QVERIFY(sheet->isDate(3, 0));
    QVERIFY(sheet->isDate(3, 1));
    QVERIFY(sheet->isDate(3, 2));
    // A plain number, 1234.5, must not pass for a date merely because it would be a valid serial.
    QVERIFY(!sheet->isDate(1, 1));
    int y, m, d, h, mi, s;
    QVERIFY(book.dateUnpack(sheet->readNum(3, 1), &y, &m, &d, &h, &mi, &s));
    QCOMPARE(QDateTime(QDate(y, m, d), QTime(h, mi, s)), QDateTime(QDate(2019, 11, 21), QTime(10, 35)));
    // The cell holds a time alone; null pointers leave out the parts of the date that are not
    // wanted.
    QVERIFY(book.dateUnpack(sheet->readNum(3, 2), nullptr, nullptr, nullptr, &h, &mi, &s));
    QCOMPARE(QTime(h, mi, s), QTime(18, 30, 15));
}

// Two cells at far corners must give a count of two and bounds that follow the cells. The first
// row and column are inclusive and the last are exclusive, so the cell at 65535, 255 gives 65536
// and 256.
void tst_XlsLoader::sparseFarCell()
{
    const XlWorksheet* sheet = m_book.getSheet(1);
    QCOMPARE(sheet->cellCount(), 2);
    QCOMPARE(sheet->firstRow(), 5);
    QCOMPARE(sheet->firstCol(), 3);
    QCOMPARE(sheet->lastRow(), 65536);
    QCOMPARE(sheet->lastCol(), 256);
    QCOMPARE(sheet->readStr(5, 3), QStringLiteral("far"));
    QCOMPARE(sheet->readNum(65535, 255), 7.0);
}

void tst_XlsLoader::declaredDimensionsIgnored()
{
    // Six sheets each declaring the whole grid (65536 x 256) for one cell, and a
    // declaration past the grid: nothing is sized from them.
    XlWorkbook grid(XlWorkbook::Kind::Xls);
    QVERIFY2(grid.loadRaw(fixture(QStringLiteral("griddims.xls"))), qPrintable(grid.errorMessage()));
    QCOMPARE(grid.sheetCount(), 6);
    for (int s = 0; s < 6; ++s) {
        QCOMPARE(grid.getSheet(s)->cellCount(), 1);
        QCOMPARE(grid.getSheet(s)->readNum(65535, 255), 1.0);
    }
    QByteArray hugeRows = m_values;
    // The length is passed because the pattern holds zero bytes, at which a plain C string would
    // end.
    const qsizetype at = hugeRows.indexOf(QByteArray("\x00\x02\x0E\x00", 4)); // the first dimension record
    QVERIFY(at > 0);
    // Past the 4 bytes of record header and the 4 of the first row lies the last row, which is
    // overwritten in little-endian order.
    qToLittleEndian(quint32(0x7FFFFFFF), hugeRows.data() + at + 8);
    XlWorkbook huge(XlWorkbook::Kind::Xls);
    QVERIFY2(huge.loadRaw(hugeRows), qPrintable(huge.errorMessage()));
    // The lowest cells are the dates at row index 3, so the bound is 4 whatever the record
    // declares.
    QCOMPARE(huge.getSheet(0)->lastRow(), 4);
}

// Each row pairs damaged bytes with a part of the message expected, so that a refusal for some
// other reason does not count as a pass.
void tst_XlsLoader::refused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << "not a legacy XLS";
    {
        // Cut the length of the first text cell record: the records after it no longer line up.
        QByteArray shortLabel = m_values;
        const qsizetype label = shortLabel.indexOf(QByteArray("\xFD\x00\x0A\x00", 4));
        QVERIFY(label > 0);
        shortLabel[label + 2] = 0;
        QTest::newRow("text cell record cut short") << shortLabel << "damaged";
        QByteArray badIndex = m_values;
        // Four bytes of record header and six for the row, column and format come before the index
        // into the shared strings.
        qToLittleEndian(quint32(999), badIndex.data() + label + 4 + 6);
        QTest::newRow("shared string index past the table") << badIndex << "missing shared string";
        QByteArray biff5 = m_values;
        const qsizetype bof = biff5.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06", 6));
        QVERIFY(bof > 0);
        // The high byte of the version in the opening record: 0x0600 becomes 0x0500, the format
        // before Excel 97.
        biff5[bof + 5] = 0x05;
        QTest::newRow("older record format") << biff5 << "Excel 97";
    }
    QByteArray garbage(8192, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (char& c : garbage)
        c = char(random.bounded(256));
    QTest::newRow("garbage") << garbage << "not a legacy XLS";
    QTest::newRow("XLSX given as XLS") << xltest::minimalXlsx(QString()) << "not a legacy XLS";
    // With a valid signature the data gets past the first check, so the refusal must come from
    // reading the header behind it.
    QTest::newRow("signature then garbage")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + garbage << "damaged";
    QByteArray loop = m_values;
    qToLittleEndian(quint32(0), loop.data() + 0x4C); // the allocation table's sector points at the header
    QTest::newRow("allocation table damaged") << loop << "damaged";
    // A directory name longer than its 64-byte field.
    QByteArray longName = m_values;
    const qsizetype root = longName.indexOf(QByteArray("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20));
    QVERIFY(root > 0);
    // The name's length in bytes follows its 64-byte field, at 0x40 from the start of the entry.
    // 0x3316 claims 13078 bytes, which would reach far past the field.
    qToLittleEndian(quint16(0x3316), longName.data() + root + 0x40);
    QTest::newRow("directory name past its field") << longName << "directory is damaged";
}

void tst_XlsLoader::refused()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    XlWorkbook book(XlWorkbook::Kind::Xls);
    QVERIFY(!book.loadRaw(data));
    QVERIFY2(book.errorMessage().contains(message, Qt::CaseInsensitive), qPrintable(book.errorMessage()));
    // A refused load must leave no sheets behind, not even those read before the damage was met.
    QCOMPARE(book.sheetCount(), 0);
}

namespace {

// A legacy workbook of sheets that each hold the given cells, at the given places after the
// global records; a place of -1 is the place after the sheet before.
QByteArray legacyBook(const QList<int>& cells, QList<qint64> places = {})
{
    const quint32 globals = crafted::biffGlobalsLength(int(cells.size()));
    QList<QByteArray> bodies;
    for (const int n : cells)
        bodies.append(crafted::biffBof(0x0010) + crafted::biffCells(n) + crafted::biffEof());
    // The bodies are laid down one after the other whatever the places say; a given place changes
    // only the offset that the sheet's record names. That is how a record can point into another
    // sheet or back into the globals.
    QList<quint32> positions;
    quint32 next = globals;
    for (qsizetype s = 0; s < cells.size(); ++s) {
        const qint64 place = places.value(s, -1);
        positions.append(place < 0 ? next : quint32(place));
        // Advances even where a place was given, so that a later -1 still means the true end of
        // the body before.
        next += quint32(bodies.at(s).size());
    }
    QByteArray stream = crafted::biffGlobals(positions);
    for (const QByteArray& body : std::as_const(bodies))
        stream += body;
    return crafted::compoundFile(stream);
}

} // namespace

void tst_XlsLoader::sheetsInPlacesOfTheirOwn_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<int>>("cells"); // of each sheet when the workbook loads
    QTest::addColumn<QString>("message"); // empty: the workbook loads
    QTest::newRow("one after the other")
        << legacyBook({ 300, 5, 0 }) << QList<int> { 300, 5, 0 } << QString();
    // The sheet records may name the places in any order.
    const quint32 globals = crafted::biffGlobalsLength(2);
    // The 4 is the closing record, a header without data. S1 then names the second body and S2 the
    // first, so the cells expected are 5 and 300.
    const qint64 firstLength = crafted::biffBof(0x0010).size() + crafted::biffCells(300).size() + 4;
    QTest::newRow("in the other order")
        << legacyBook({ 300, 5 }, { globals + firstLength, globals }) << QList<int> { 5, 300 } << QString();
    // The offset passes the opening record and 4 + 6 * 256 + 6 = 1546 bytes of cells, the first
    // row of 256, and so falls among the first sheet's remaining 44 cells.
    QTest::newRow("second inside the first")
        << legacyBook({ 300, 5 }, { -1, globals + crafted::biffBof(0x0010).size() + 4 + 6 * 256 + 6 })
        << QList<int>() << "runs into the sheet after it";
    QTest::newRow("two at one place")
        << crafted::xlsSheetsAtOneOffset(2, 10) << QList<int>() << "begin at one place";
    // Reading the one body for each sheet would turn 50,000 stored cells into 51.2 million, so the
    // shared place must be the reason given, not a count of cells.
    QTest::newRow("many at one place")
        << crafted::xlsSheetsAtOneOffset(1024, 50000) << QList<int>() << "begin at one place";
    QTest::newRow("each inside the one before")
        << crafted::xlsNestedSheets(3, 10) << QList<int>() << "runs into the sheet after it";
    // Place 0 is the start of the stream, where the global records lie.
    QTest::newRow("among the global records")
        << legacyBook({ 5, 5 }, { -1, 0 }) << QList<int>() << "global records";
}

void tst_XlsLoader::sheetsInPlacesOfTheirOwn()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, cells);
    QFETCH(QString, message);
    XlWorkbook book(XlWorkbook::Kind::Xls);
    const bool loaded = book.loadRaw(data);
    if (!message.isEmpty()) {
        QVERIFY(!loaded);
        QVERIFY2(book.errorMessage().contains(message), qPrintable(book.errorMessage()));
        QCOMPARE(book.sheetCount(), 0);
        return;
    }
    QVERIFY2(loaded, qPrintable(book.errorMessage()));
    // The generator writes rows of 256 ones.
    QCOMPARE(book.sheetCount(), cells.size());
    for (int s = 0; s < cells.size(); ++s) {
        const XlWorksheet* sheet = book.getSheet(s);
        // Names follow the order of the sheet records, not that of the bodies in the stream.
        QCOMPARE(sheet->name(), QStringLiteral("S%1").arg(s + 1));
        QCOMPARE(sheet->cellCount(), cells.at(s));
        // For 300 cells the last row is (300 + 255) / 256 = 2 and the last cell is at row 1,
        // column 43. An empty sheet is left out, as the formula would give it column -1.
        if (cells.at(s) > 0) {
            QCOMPARE(sheet->lastRow(), (cells.at(s) + 255) / 256);
            QCOMPARE(sheet->readNum((cells.at(s) - 1) / 256, (cells.at(s) - 1) % 256), 1.0);
        }
    }
}

// The bound on cells covers the workbook as a whole: 500 + 500 just fits into 1000, while 500 +
// 501 is refused although neither sheet comes near it alone.
void tst_XlsLoader::readLimits_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("maxSheets");
    QTest::addColumn<qint64>("maxCells");
    QTest::addColumn<qint64>("maxText");
    QTest::addColumn<QString>("message");
    QTest::newRow("cells at the bound")
        << legacyBook({ 500, 500 }) << 1024 << qint64(1000) << qint64(1000) << QString();
    QTest::newRow("cells past the bound")
        << legacyBook({ 500, 501 }) << 1024 << qint64(1000) << qint64(1000) << "too many cells";
    QTest::newRow("sheets past the bound")
        << legacyBook({ 1, 1, 1 }) << 2 << qint64(1000) << qint64(1000) << "too many sheets";
    // values.xls holds texts of under 60 characters.
    QTest::newRow("text past the bound")
        << m_values << 1024 << qint64(1000) << qint64(10) << "characters of text";
}

void tst_XlsLoader::readLimits()
{
    QFETCH(QByteArray, data);
    QFETCH(int, maxSheets);
    QFETCH(qint64, maxCells);
    QFETCH(qint64, maxText);
    QFETCH(QString, message);
    XlReadLimits limits;
    limits.maxSheets = maxSheets;
    limits.maxCells = maxCells;
    limits.maxTextCharacters = maxText;
    XlWorkbook book(XlWorkbook::Kind::Xls);
    const bool loaded = book.loadRaw(data, limits);
    QCOMPARE(loaded, message.isEmpty());
    // An empty message is contained in any text, so this line has no effect on rows that load.
    QVERIFY2(book.errorMessage().contains(message), qPrintable(book.errorMessage()));
}

// A caller names the sheets it reads and the cells it takes of each; the others are passed over.
void tst_XlsLoader::sheetsRead()
{
    const QByteArray data = crafted::xlsSheetsAtOneOffset(1, 300);
    // Zero passes the sheet over without an error, 299 is one short of the 300 cells stored, and
    // 300 fits exactly.
    for (const qint64 cells : { qint64(0), qint64(299), qint64(300) }) {
        XlReadLimits limits;
        limits.sheetCells = [cells](int, const QString&) { return cells; };
        XlWorkbook book(XlWorkbook::Kind::Xls);
        const bool loaded = book.loadRaw(data, limits);
        QCOMPARE(loaded, cells != 299);
        if (loaded) {
            // A sheet that is passed over still appears in the workbook under its name, with no
            // cells.
            QCOMPARE(book.getSheet(0)->name(), QStringLiteral("S1"));
            QCOMPARE(book.getSheet(0)->cellCount(), cells);
        } else {
            // The cell refused is the 300th, at row index 1 and column index 43; the message
            // counts both from one.
            QCOMPARE(book.errorMessage(),
                QStringLiteral(
                    "The sheet \"S1\" has too many cells: more than the 299 read of it (the next at "
                    "row 2, column 44)"));
            // Tells a refusal by a limit from one for damaged data.
            QVERIFY(book.passedLimits());
        }
    }
}

void tst_XlsLoader::truncatedEverywhere()
{
    // 97 shares no factor with the 512-byte sector, so the cuts fall at changing places within
    // sectors rather than at their edges. Length 0, the empty input, is included.
    for (qsizetype length = 0; length < m_values.size(); length += 97) {
        XlWorkbook book(XlWorkbook::Kind::Xls);
        if (book.loadRaw(m_values.left(length)))
            QCOMPARE(book.sheetCount(), 3); // a cut in unused slack may still read whole
        else
            QVERIFY(!book.errorMessage().isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_XlsLoader)
#include "tst_xlsloader.moc"
