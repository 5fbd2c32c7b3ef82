#include "XPonentCompleteness.h"
#include "XPonentExportBuilder.h"

#include <QTest>

namespace {

using Rows = QList<QStringList>;

// A section as the instrument writes it: its "DataType:" row, a heading, data rows and a blank line.
// Sections of wells list them by location; the others by sample or key.
Rows section(const QString& name, int rows, bool wells = true, bool closed = true)
{
    Rows out { { "DataType:", name },
        wells ? QStringList { "Location", "Sample", "IL-6", "Total Events" }
              : QStringList { "Sample", "IL-6" } };
    for (int i = 1; i <= rows; ++i)
        out.append(wells ? QStringList { QStringLiteral("%1(1,A%1)").arg(i), "Standard1", "10", "50" }
                         : QStringList { QStringLiteral("Standard%1").arg(i), "10" });
    if (closed)
        out.append(QStringList());
    return out;
}

// Every section an export holds, three wells each, then the CRC lines when asked. The newer
// flavour (the 62-plex exports of the newer software) writes neither "Avg Net MFI" nor
// "Warnings/Errors", and ends with the audit logs.
Rows wholeExport(bool crc, bool newer = false)
{
    Rows rows { { "Program", "xPONENT" }, {}, { "Results" }, {} };
    rows += section("Median", 3);
    rows += section("Net MFI", 3);
    rows += section("Count", 3);
    if (!newer)
        rows += section("Avg Net MFI", 1, false);
    rows += Rows { { "DataType:", "Units" }, { "Analyte:", "IL-6" }, { "BeadID:", "19" }, {} };
    rows += section("Dilution Factor", 3);
    rows += Rows { { "DataType:", "Audit Logs" }, { "UserId", "Date", "Message" }, {} };
    if (!newer)
        rows += Rows { { "DataType:", "Warnings/Errors" }, { "Location", "Status", "Message" }, {} };
    if (crc)
        rows += Rows { { "-- CRC --" }, { "CRC32: 40B50595" } };
    return rows;
}

// The rows up to (not including) the first that starts with the cells given.
Rows upTo(const Rows& rows, const QStringList& start)
{
    Rows out;
    for (const QStringList& row : rows) {
        if (row.mid(0, start.size()) == start)
            break;
        out.append(row);
    }
    return out;
}

} // namespace

class tst_XPonentCompleteness : public QObject
{
    Q_OBJECT

private slots:
    void cutShort_data();
    void cutShort();
};

void tst_XPonentCompleteness::cutShort_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("lastEnded"); // whether a line end closed the last row
    QTest::addColumn<QString>("where"); // empty: the file is whole
    QTest::addColumn<QStringList>("absent");

    const Rows whole = wholeExport(true);
    const Rows noCrc = wholeExport(false);
    const QStringList noneAbsent;
    QTest::newRow("whole") << whole << true << QString() << noneAbsent;
    QTest::newRow("CRC line without a line end") << whole << false << QString() << noneAbsent;
    QTest::newRow("cut between the two CRC lines")
        << whole.mid(0, whole.size() - 1) << true << QString() << noneAbsent;
    QTest::newRow("text cut after the CRC lines")
        << whole + Rows { { "x" } } << false << QString() << noneAbsent;
    QTest::newRow("no CRC lines, every section closed") << noCrc << true << QString() << noneAbsent;
    // The trailer starts at its first line, whatever follows it.
    QTest::newRow("checksum line of another program")
        << noCrc + Rows { { "-- CRC --" }, { "CRC1: 1234" } } << true << QString() << noneAbsent;
    QTest::newRow("anything after the CRC line")
        << noCrc + Rows { { "-- CRC --" }, {}, { "Location", "Standard1", "10" }, { "3(1," } } << false
        << QString() << noneAbsent;
    QTest::newRow("checksum line alone")
        << noCrc + Rows { { "CRC32: 40B50595" } } << false << QString() << noneAbsent;
    // A flavour that writes neither "Avg Net MFI" nor "Warnings/Errors" lacks neither.
    const Rows newer = wholeExport(true, true);
    const Rows newerNoCrc = wholeExport(false, true);
    QTest::newRow("newer flavour") << newer << true << QString() << noneAbsent;
    QTest::newRow("newer flavour, no CRC lines") << newerNoCrc << true << QString() << noneAbsent;
    QTest::newRow("newer flavour, checksum line of another program")
        << newerNoCrc + Rows { { "-- CRC --" }, { "CRC1: 1234" } } << true << QString() << noneAbsent;
    // A checked section that a file passes over is one its flavour does not write: a cut takes the
    // end of a file.
    QTest::newRow("a checked section passed over") << upTo(noCrc, { "DataType:", "Count" })
            + noCrc.mid(upTo(noCrc, { "DataType:", "Avg Net MFI" }).size())
                                                   << true << QString() << noneAbsent;

    QTest::newRow("no CRC lines, the last section open")
        << noCrc.mid(0, noCrc.size() - 1) << true << "it ends inside the section \"Warnings/Errors\""
        << noneAbsent;
    QTest::newRow("a cut row after every section")
        << noCrc + Rows { { "-- C" } } << false << "it ends after the section \"Warnings/Errors\""
        << noneAbsent;
    QTest::newRow("CRC lines inside, a section after")
        << upTo(whole, { "DataType:", "Dilution Factor" }) + Rows { { "-- CRC --" } }
            + section("Dilution Factor", 3)
        << true << "it ends after the section \"Dilution Factor\"" << QStringList { "Warnings/Errors" };

    const Rows toCount = upTo(noCrc, { "DataType:", "Count" });
    QTest::newRow("between sections")
        << toCount << true << "it ends after the section \"Net MFI\""
        << QStringList { "Count", "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("inside the first section, at a line end")
        << upTo(noCrc, { "3(1,A3)" }) << true << "it ends inside the section \"Median\", after 2 wells"
        << QStringList { "Count", "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("inside the first section, inside a row")
        << upTo(noCrc, { "3(1,A3)" }) + Rows { { "3(1,A" } } << false
        << "it ends inside the section \"Median\", after 2 wells"
        << QStringList { "Count", "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("inside a later section of wells")
        << toCount + section("Count", 1, true, false) + Rows { { "2(1,A2)", "Stan" } } << false
        << "it ends inside the section \"Count\", after 1 of 3 wells"
        << QStringList { "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    // A section of wells that lists fewer than the first was cut at a blank line.
    QTest::newRow("a short section of wells closed")
        << toCount + section("Count", 2) << true << "it ends inside the section \"Count\", after 2 of 3 wells"
        << QStringList { "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("inside a heading")
        << toCount + Rows { { "DataType:", "Count" }, { "Loca" } } << false
        << "it ends inside the section \"Count\""
        << QStringList { "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("inside a section of samples")
        << upTo(noCrc, { "DataType:", "Units" }).mid(0, upTo(noCrc, { "DataType:", "Units" }).size() - 1)
        << true << "it ends inside the section \"Avg Net MFI\""
        << QStringList { "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("inside a section start")
        << toCount + Rows { { "DataType:", "Cou" } } << false << "it ends after the section \"Net MFI\""
        << QStringList { "Count", "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("one section absent")
        << upTo(noCrc, { "DataType:", "Warnings/Errors" }) << true
        << "it ends after the section \"Audit Logs\"" << QStringList { "Warnings/Errors" };
    // The wells are those of the first table of wells, whatever stands before it.
    QTest::newRow("a table of samples first")
        << Rows { { "Program", "xPONENT" } } + section("Avg Net MFI", 5, false) + section("Median", 3)
            + section("Count", 1, true, false)
        << true << "it ends inside the section \"Count\", after 1 of 3 wells"
        << QStringList { "Units", "Dilution Factor", "Warnings/Errors" };
    // Names of the file's own are shown as they are, but for their length.
    QTest::newRow("name with markers")
        << toCount + section("%1 %2 %3", 1, true, false) << true
        << "it ends inside the section \"%1 %2 %3\", after 1 of 3 wells"
        << QStringList { "Count", "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("long name") << toCount + section(QString(100000, 'N'), 1, false, false) << true
                               << "it ends inside the section \"" + QString(60, 'N') + QChar(0x2026)
            + '"' << QStringList { "Count", "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
    QTest::newRow("inside the header")
        << upTo(noCrc, { "Results" }) << true << "it ends before its first data section"
        << XPonentCompleteness::sectionsChecked();

    // Cuts of the newer flavour name only what it writes, once the file shows its flavour: a
    // section after the place of "Avg Net MFI" without that one.
    const Rows toNewerDilutions = upTo(newerNoCrc, { "DataType:", "Dilution Factor" });
    QTest::newRow("newer flavour, between sections")
        << toNewerDilutions << true << "it ends after the section \"Units\""
        << QStringList { "Dilution Factor" };
    QTest::newRow("newer flavour, inside its last table of wells")
        << toNewerDilutions + section("Dilution Factor", 2, true, false) + Rows { { "3(1,A3)", "Stan" } }
        << false << "it ends inside the section \"Dilution Factor\", after 2 of 3 wells" << noneAbsent;
    QTest::newRow("newer flavour, a short last table of wells closed")
        << toNewerDilutions + section("Dilution Factor", 2) << true
        << "it ends inside the section \"Dilution Factor\", after 2 of 3 wells" << noneAbsent;
    QTest::newRow("newer flavour, inside the audit logs")
        << upTo(newerNoCrc, { "DataType:", "Audit Logs" }) + Rows { { "DataType:", "Audit Logs" } } << true
        << "it ends inside the section \"Audit Logs\"" << noneAbsent;
    // Cut before the place of "Avg Net MFI", a file shows no flavour: it is taken for the flavour
    // that writes both.
    QTest::newRow("newer flavour, inside the first table")
        << upTo(newerNoCrc, { "3(1,A3)" }) << true << "it ends inside the section \"Median\", after 2 wells"
        << QStringList { "Count", "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" };
}

void tst_XPonentCompleteness::cutShort()
{
    QFETCH(Rows, rows);
    QFETCH(bool, lastEnded);
    QFETCH(QString, where);
    QFETCH(QStringList, absent);

    XPonentCompleteness completeness;
    for (qsizetype i = 0; i < rows.size(); ++i)
        completeness.addRow(rows.at(i), lastEnded || i + 1 < rows.size());
    QCOMPARE(completeness.isCutShort(), !where.isEmpty());
    const QString text = completeness.cutShortText();
    if (where.isEmpty()) {
        QVERIFY(text.isEmpty());
        return;
    }
    QCOMPARE(text, xponenttest::cutShortText(where, absent));
}

QTEST_APPLESS_MAIN(tst_XPonentCompleteness)
#include "tst_xponentcompleteness.moc"
