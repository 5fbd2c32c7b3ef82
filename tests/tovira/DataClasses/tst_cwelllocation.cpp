/*
 * Checks how a well location is parsed from text, printed, mapped between a 384-well plate and its
 * four quadrants, ordered and hashed. Rows and columns count from 0 in the code and from 1 in the
 * printed name, so "H12" is row 7, column 11. The data-driven tests take their rows from the
 * matching _data() slot, which Qt Test runs first; ordering and hashing build their own locations.
 * Text parsing and the name pattern are separate checks, and several rows exist to show where they
 * disagree.
 */
#include "CWellLocation.h"

#include <QSet>
#include <QTest>

class TestCWellLocation : public QObject
{
    Q_OBJECT

private slots:
    void parseName_data();
    void parseName();
    void namePattern_data();
    void namePattern();
    void quadrantConversion_data();
    void quadrantConversion();
    void printing_data();
    void printing();
    void ordering();
    void hashing();
};

void TestCWellLocation::parseName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("matchesPattern");

    QTest::newRow("A1") << "A1" << 0 << 0 << true << true;
    QTest::newRow("H12") << "H12" << 7 << 11 << true << true;
    QTest::newRow("P24") << "P24" << 15 << 23 << true << true;
    QTest::newRow("empty") << "" << -1 << -1 << false << false;
    QTest::newRow("letter only") << "A" << 0 << -1 << false << false;
    // The digit is taken as column 0 - 1 = -1, so the location is invalid although the text has
    // the shape of a name.
    QTest::newRow("A0 matches but has no column") << "A0" << 0 << -1 << false << true;
    // The row is the plain distance from 'A', with no case folding: 'a' - 'A' is 32. Validity
    // therefore doesn't mean that the row lies on a plate, here or for Q1 below.
    QTest::newRow("lower case") << "a1" << int('a' - 'A') << 0 << true << false;
    QTest::newRow("beyond P") << "Q1" << 16 << 0 << true << false;
    QTest::newRow("not a number") << "Bx" << 1 << -1 << false << false;
}

void TestCWellLocation::parseName()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, valid);
    QFETCH(bool, matchesPattern);

    const CWellLocation location(name);
    QCOMPARE(location.row(), row);
    QCOMPARE(location.column(), column);
    QCOMPARE(location.isValid(), valid);
    QCOMPARE(CWellLocation::isValidName(name), matchesPattern);
    // The round trip holds only where both checks agree. "a1" parses to row 32, which has no
    // letter to print, and "A0" has no valid column.
    if (valid && matchesPattern)
        QCOMPARE(location.toString(CWellLocation::WholePlate), name);
}

void TestCWellLocation::namePattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("A0") << "A0" << true;
    QTest::newRow("P99") << "P99" << true;
    QTest::newRow("A100") << "A100" << false;
    QTest::newRow("a1") << "a1" << false;
    QTest::newRow("trailing blank") << "A1 " << false;
    QTest::newRow("leading blank") << " A1" << false;
    // In PCRE a pattern that ends in $ also matches before a final line feed, so this row pins
    // that the whole text must match.
    QTest::newRow("trailing line feed") << "A1\n" << false;
    QTest::newRow("two letters") << "AA1" << false;
}

void TestCWellLocation::namePattern()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(CWellLocation::isValidName(text), accepted);
}

void TestCWellLocation::quadrantConversion_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<QString>("wholePlateName");

    // Quadrant q holds 384-grid row 2i + (q is 3 or 4) and column 2j + (q is 2 or 4).
    for (int q = 1; q <= 4; ++q) {
        // The three pairs are the first, an inner and the last well of a 96-well quadrant. For q =
        // 4, (2,3) gives row 5 and column 7, so "F8", and (7,11) gives row 15 and column 23, so
        // "P24".
        for (const auto& [i, j] : { std::pair { 0, 0 }, std::pair { 2, 3 }, std::pair { 7, 11 } }) {
            const int row384 = 2 * i + (q >= 3 ? 1 : 0);
            const int column384 = 2 * j + (q == 2 || q == 4 ? 1 : 0);
            const QString name = QChar(u'A' + row384) + QString::number(column384 + 1);
            QTest::addRow("q%d (%d,%d)", q, i, j) << i << j << q << name;
        }
    }
}

void TestCWellLocation::quadrantConversion()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, quadrant);
    QFETCH(QString, wholePlateName);

    // The quadrant numbers 1 to 4 double as enum values, so changing the values of LocationType
    // breaks this cast and the one in the loop below.
    const auto type = static_cast<CWellLocation::LocationType>(quadrant);
    const CWellLocation location(row, column, type);
    QCOMPARE(location.toString(CWellLocation::WholePlate), wholePlateName);
    QCOMPARE(location.row(type), row);
    QCOMPARE(location.column(type), column);
    QCOMPARE(location.quadrant(), quadrant);
    // The accessors only halve, whatever quadrant the location lies in.
    const QString quadrantName = QChar(u'A' + row) + QString::number(column + 1);
    // For q = 4 and (2,3) the whole-plate position (5,7) halves to (2,3), which prints as "C4" for
    // each of the four types.
    for (int other = 1; other <= 4; ++other)
        QCOMPARE(location.toString(static_cast<CWellLocation::LocationType>(other)), quadrantName);
}

void TestCWellLocation::printing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    QTest::newRow("F8") << 5 << 7 << "F8";
    // Only 26 rows have a letter, so 25 is the last that prints as one; a row outside 0 to 25
    // gives "-1" in place of the whole name.
    QTest::newRow("row 26 has no letter") << 26 << 0 << "-1";
    QTest::newRow("negative row") << -1 << 0 << "-1";
    // Only the row is checked when printing: column -1 becomes the number 0, and column 99 below
    // gives "Z100", which the name pattern would reject for its three digits.
    QTest::newRow("column -1") << 0 << -1 << "A0";
    QTest::newRow("Z") << 25 << 99 << "Z100";
}

void TestCWellLocation::printing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QCOMPARE(CWellLocation(row, column, CWellLocation::WholePlate).toString(), text);
}

void TestCWellLocation::ordering()
{
    const CWellLocation a1("A1"), a2("A2"), a12("A12"), b1("B1");
    QVERIFY(a1 < a2);
    // The row decides before the column. Comparing the names as text would also put "A12" before
    // "A2", which the column order must not do.
    QVERIFY(a12 < b1);
    QVERIFY(!(b1 < a12));
    QVERIFY(b1 > a12);
    // The comparison has to be strict, since std::sort needs an order in which nothing precedes
    // itself.
    QVERIFY(!(a1 > a1));
    QVERIFY(a1 == CWellLocation(0, 0));
    QVERIFY(a1 != a2);

    // Every pair is equal exactly when neither is less than the other.
    QList<CWellLocation> all;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 24; ++c)
            all.append(CWellLocation(r, c));
    QList<CWellLocation> sorted = all;
    // Reversing first makes the sort restore the order itself instead of receiving a list already
    // in place.
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, all); // row-major
    // Index 25 is 24 + 1, the well B2, so the comparison covers both corners and one well that
    // differs from A1 in row and column.
    for (const CWellLocation& x : std::as_const(all))
        for (const CWellLocation& y : { all.first(), all.at(25), all.last() })
            QCOMPARE(x == y, !(x < y) && !(y < x));
}

void TestCWellLocation::hashing()
{
    const CWellLocation parsed("C7");
    const CWellLocation built(2, 6);
    // Equal locations must hash alike however they were made, or a QSet would miss one that is in
    // it.
    QCOMPARE(qHash(parsed, 0), qHash(built, 0));
    QCOMPARE(qHash(parsed, 42), qHash(built, 42));
    QCOMPARE(qHash(parsed, 0), qHash(QStringLiteral("C7"), 0));
    // The seed is XORed onto the unseeded hash of the name, not handed to the string hash, so a
    // change there alters the values checked here.
    QCOMPARE(qHash(parsed, 5), qHash(QStringLiteral("C7"), 0) ^ 5);

    QSet<CWellLocation> set;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 24; ++c)
            set.insert(CWellLocation(r, c));
    // A size of 16 * 24 = 384 shows that no two wells were taken as equal.
    QCOMPARE(set.size(), 384);
    QVERIFY(set.contains(CWellLocation("P24")));
}

QTEST_GUILESS_MAIN(TestCWellLocation)
#include "tst_cwelllocation.moc"
