/*
 * Checks the spreadsheet layer by having a Python script describe a workbook as JSON and comparing
 * that description with what XlWorkbook holds. The setup slot finds an interpreter that can run
 * the script and skips the whole test when there is none, so the later slots can rely on it. Those
 * slots take a workbook from the layer itself, from openpyxl, from stored XLS files or from
 * crafted bytes, have run() start the script on its path, and hand the parsed JSON to compare().
 * Rows and columns count from zero on both sides.
 */
#include "CraftedWorkbooks.h"
#include "XlFont.h"
#include "XlFormat.h"
#include "XlTestFiles.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The layer against independent readers and writers: Python's openpyxl for
// XLSX and xlrd for legacy XLS (Debian python3-openpyxl, python3-xlrd).
class tst_XlCrossCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layerWorkbookReadsAlikeInOpenpyxl();
    void openpyxlWorkbookReadsAlikeInLayer_data();
    void openpyxlWorkbookReadsAlikeInLayer();
    void legacyWorkbookReadsAlikeInXlrd_data();
    void legacyWorkbookReadsAlikeInXlrd();
    void craftedLegacyWorkbookReadsAlikeInXlrd();

private:
    bool run(const QStringList& arguments, QJsonObject* json = nullptr);
    // The checks inside are QtTest macros, which on failure return from compare() alone: the
    // calling slot goes on, with the failure already recorded.
    void compare(const QJsonObject& dump, const XlWorkbook& book, bool withFormats);

    // The interpreter that run() starts; initTestCase() has to set it first.
    QString m_python;
    QString m_script = QStringLiteral(TOVIRA_SOURCE_DIR "/tests/platform/xl_crosscheck.py");
    // Keeps the XLSX files that the slots write and the script reads, and deletes them when the
    // test object goes.
    QTemporaryDir m_dir;
};

// Runs the script with the given arguments and waits for it. The result is false when the script
// fails or, where json is given, when its output does not parse; without json the output is
// ignored and the exit code alone decides.
bool tst_XlCrossCheck::run(const QStringList& arguments, QJsonObject* json)
{
    QProcess process;
    process.start(m_python, QStringList { m_script } + arguments);
    // The wait also fails when the program cannot start or still runs after 120 seconds. The exit
    // status comes before the exit code, since a code means nothing after a crash.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << process.readAllStandardError();
        return false;
    }
    if (json) {
        QJsonParseError error;
        *json = QJsonDocument::fromJson(process.readAllStandardOutput(), &error).object();
        // Empty or cut output leaves an empty object in json, so a caller has to check this result
        // before it compares anything.
        return error.error == QJsonParseError::NoError;
    }
    return true;
}

void tst_XlCrossCheck::initTestCase()
{
    // Debian's interpreter first: a python3 earlier on PATH may lack the packages.
    for (const QString& candidate :
        { QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
        // findExecutable() gives an empty string when PATH has no python3.
        if (candidate.isEmpty() || !QFile::exists(candidate))
            continue;
        // Stored before the trial because run() starts m_python; the candidate that passes simply
        // stays in place for the later slots.
        m_python = candidate;
        if (run({ QStringLiteral("check") }))
            return;
    }
    QSKIP("python3 with openpyxl and xlrd is not installed (Debian packages python3-openpyxl, python3-xlrd)");
}

// Compares a script's dump with the layer's workbook: the date system, the sheets in order, the
// cells with their types, then the pictures. Number formats and bold are compared only if
// withFormats is set.
void tst_XlCrossCheck::compare(const QJsonObject& dump, const XlWorkbook& book, bool withFormats)
{
    // The date system comes first, since the same serial number means another day under the other
    // system.
    QCOMPARE(dump.value(QLatin1String("date1904")).toBool(), book.isDate1904());
    const QJsonArray sheets = dump.value(QLatin1String("sheets")).toArray();
    QCOMPARE(int(sheets.size()), book.sheetCount());
    for (int s = 0; s < book.sheetCount(); ++s) {
        const XlWorksheet* sheet = book.getSheet(s);
        const QJsonObject other = sheets.at(s).toObject();
        QCOMPARE(other.value(QLatin1String("name")).toString(), sheet->name());
        qint64 valueCells = 0;
        for (const QJsonValue& value : other.value(QLatin1String("cells")).toArray()) {
            const QJsonObject cell = value.toObject();
            const int r = cell.value(QLatin1String("r")).toInt();
            const int c = cell.value(QLatin1String("c")).toInt();
            const QString type = cell.value(QLatin1String("t")).toString();
            const QJsonValue v = cell.value(QLatin1String("v"));
            const QByteArray where
                = QStringLiteral("%1!R%2C%3").arg(sheet->name()).arg(r + 1).arg(c + 1).toUtf8();
            if (type == QLatin1String("f")) {
                // A formula never calculated has no value to read.
                QVERIFY2(sheet->cellType(r, c) == XlCellType::Empty, where);
                // Skipped before valueCells grows, so the layer must not count such a cell either.
                continue;
            }
            ++valueCells;
            if (type == QLatin1String("s")) {
                QVERIFY2(sheet->cellType(r, c) == XlCellType::String, where);
                QCOMPARE(sheet->readStr(r, c), v.toString());
            } else if (type == QLatin1String("n") || type == QLatin1String("d")) {
                QVERIFY2(sheet->cellType(r, c) == XlCellType::Number, where);
                // The tolerance is relative for large numbers and absolute for small ones: 1234.5
                // may differ by about 1.2e-6, and 0.95 by 1e-9.
                QVERIFY2(
                    qAbs(sheet->readNum(r, c) - v.toDouble()) <= 1e-9 * qMax(1.0, qAbs(v.toDouble())), where);
                // A date is stored as a number, so the two share a branch, and isDate() must agree
                // in both directions: true for "d" and false for "n".
                QVERIFY2(sheet->isDate(r, c) == (type == QLatin1String("d")), where);
            } else if (type == QLatin1String("b")) {
                QVERIFY2(sheet->cellType(r, c) == XlCellType::Boolean, where);
                QCOMPARE(sheet->readBool(r, c), v.toBool());
            } else if (type == QLatin1String("e")) {
                QVERIFY2(sheet->cellType(r, c) == XlCellType::Error, where);
                QCOMPARE(xlErrorText(sheet->readError(r, c)), v.toString());
            } else {
                QFAIL(where + " has an unknown type " + type.toUtf8());
            }
            if (withFormats) {
                // A cell may have no format at all; it then counts as number format 0 and not
                // bold, which the dump must report in the same way.
                const XlFormat* format = sheet->cellFormat(r, c);
                const QString mask = book.numFormatMask(format ? format->numFormat() : 0);
                QCOMPARE(mask, cell.value(QLatin1String("fmt")).toString());
                const bool bold = format && format->font() && format->font()->bold();
                QCOMPARE(bold, cell.value(QLatin1String("bold")).toBool());
            }
        }
        // The loop above visits the dump's cells, so a cell that the layer alone holds would go
        // unseen there; it shows up here as a higher count.
        QCOMPARE(valueCells, sheet->cellCount());
    }

    // The dump lists the pictures of all sheets in one flat array. They are matched by position,
    // so the script must give them sheet by sheet, and within a sheet in the order of pictures().
    QList<QJsonObject> pictures;
    for (const QJsonValue& value : dump.value(QLatin1String("pictures")).toArray())
        pictures.append(value.toObject());
    int expected = 0;
    for (int s = 0; s < book.sheetCount(); ++s) {
        for (const XlWorksheet::Picture& picture : book.getSheet(s)->pictures()) {
            QVERIFY(expected < pictures.size());
            const QJsonObject other = pictures.at(expected++);
            QCOMPARE(other.value(QLatin1String("sheet")).toString(), book.getSheet(s)->name());
            QCOMPARE(other.value(QLatin1String("row")).toInt(), picture.row);
            QCOMPARE(other.value(QLatin1String("col")).toInt(), picture.column);
            // The dump gives sizes in EMU, of which a pixel at 96 dpi takes 914400 / 96 = 9525. A
            // picture 400 pixels wide must therefore read 3810000.
            QCOMPARE(other.value(QLatin1String("cx")).toInteger(), picture.width * 9525LL);
            QCOMPARE(other.value(QLatin1String("cy")).toInteger(), picture.height * 9525LL);
            // The digest shows that the image bytes themselves came through unchanged, not just a
            // picture at the right place.
            QCOMPARE(other.value(QLatin1String("md5")).toString(),
                QString::fromLatin1(
                    QCryptographicHash::hash(book.picture(picture.pictureId), QCryptographicHash::Md5)
                        .toHex()));
        }
    }
    // Fails when the dump has pictures left over that the layer does not list.
    QCOMPARE(expected, int(pictures.size()));
}

// The comparison uses the workbook still in memory, not one loaded again, so it tests what save()
// wrote without help from the layer's own reader.
void tst_XlCrossCheck::layerWorkbookReadsAlikeInOpenpyxl()
{
    XlWorkbook book;
    XlFont* bold = book.addFont();
    bold->setBold(true);
    XlFormat* header = book.addFormat();
    header->setFont(bold);
    const int decimals = book.addCustomNumFormat(QStringLiteral("0.00"));
    const int percent = book.addCustomNumFormat(QStringLiteral("0.0%"));

    XlWorksheet* summary = book.addSheet(QStringLiteral("Summary"));
    const QStringList headings = { QStringLiteral("Plate"), QStringLiteral("Well ID"),
        QStringLiteral("Result"), QStringLiteral("Recovery"), QStringLiteral("Flag") };
    for (int c = 0; c < headings.size(); ++c)
        QVERIFY(summary->writeStr(0, c, headings.at(c), header));
    for (int r = 1; r <= 24; ++r) {
        QVERIFY(summary->writeStr(r, 0, QStringLiteral("Plate 1")));
        // The wells run twelve to a letter: r = 12 gives A12 and r = 13 gives B1.
        QVERIFY(summary->writeStr(
            r, 1, QStringLiteral("%1%2").arg(QChar(u'A' + (r - 1) / 12)).arg((r - 1) % 12 + 1)));
        XlFormat* number = book.addFormat(); // one format per numeric cell, as the report writers do
        number->setNumFormat(decimals);
        // Rows 7, 14 and 21 hold an error in place of the number, written without a format, so
        // compare() meets a cell with a value but no number format of its own.
        if (r % 7 == 0)
            QVERIFY(summary->writeError(r, 2, XlErrorCode::Num));
        else
            QVERIFY(summary->writeNum(r, 2, 12.3456 * r, number));
        XlFormat* recovery = book.addFormat();
        recovery->setNumFormat(percent);
        QVERIFY(summary->writeNum(r, 3, 0.95 + r / 1000.0, recovery));
        if (r % 5 == 0)
            QVERIFY(summary->writeBool(r, 4, true));
    }
    // Rows 25 to 29 stay empty before this one. The text holds characters that XML must escape,
    // and _x0041_, which has the form of the XLSX escape for "A" and must still come back letter
    // for letter.
    QVERIFY(summary->writeStr(30, 0, QStringLiteral("µg/mL, \"quoted\" & <tagged> _x0041_")));
    XlWorksheet* charts = book.addSheet(QStringLiteral("Curve Data"));
    QVERIFY(charts->writeStr(0, 0, QStringLiteral("Curves"), header));
    const int picture = book.addPicture(xltest::makePng(1134, 638, 72));
    // The same picture is placed twice, so one stored image has to serve two places. The sizes
    // given are those on the sheet, not the image's own 1134 by 638.
    QVERIFY(charts->setPicture(2, 0, picture, 400, 225));
    QVERIFY(charts->setPicture(2, 7, picture, 400, 225));
    QVERIFY(charts->setPicture(15, 0, book.addPicture(xltest::makePng(50, 20)), 100, 40));
    const QString path = m_dir.filePath(QStringLiteral("layer.xlsx"));
    QVERIFY2(book.save(path), qPrintable(book.errorMessage()));

    QJsonObject dump;
    QVERIFY(run({ QStringLiteral("dump-xlsx"), path }, &dump));
    compare(dump, book, true);
}

void tst_XlCrossCheck::openpyxlWorkbookReadsAlikeInLayer_data()
{
    QTest::addColumn<bool>("date1904");
    QTest::newRow("1900") << false;
    QTest::newRow("1904") << true;
}

void tst_XlCrossCheck::openpyxlWorkbookReadsAlikeInLayer()
{
    QFETCH(bool, date1904);
    // The flag becomes 0 or 1 in the name, so the two data rows write separate files.
    const QString path = m_dir.filePath(QStringLiteral("openpyxl%1.xlsx").arg(date1904));
    QVERIFY(
        run({ QStringLiteral("write-xlsx"), path, date1904 ? QStringLiteral("1") : QStringLiteral("0") }));
    XlWorkbook book;
    QVERIFY2(book.load(path), qPrintable(book.errorMessage()));
    QJsonObject dump;
    QVERIFY(run({ QStringLiteral("dump-xlsx"), path }, &dump));
    compare(dump, book, true);
    // The same moment must come out under both systems although the stored serials lie 1462 days
    // apart: the day is 44259 counted in the 1900 system and 42797 in the 1904 one.
    int y, m, d, h, mi, s;
    QVERIFY(book.dateUnpack(book.getSheet(1)->readNum(1, 1), &y, &m, &d, &h, &mi, &s));
    QCOMPARE(QDateTime(QDate(y, m, d), QTime(h, mi, s)), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
}

void tst_XlCrossCheck::legacyWorkbookReadsAlikeInXlrd_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("1900") << "values.xls";
    QTest::newRow("1904") << "values1904.xls";
}

void tst_XlCrossCheck::legacyWorkbookReadsAlikeInXlrd()
{
    QFETCH(QString, file);
    const QString path = QStringLiteral(TOVIRA_SOURCE_DIR "/tests/platform/data/") + file;
    XlWorkbook book(XlWorkbook::Kind::Xls);
    QVERIFY2(book.load(path), qPrintable(book.errorMessage()));
    QJsonObject dump;
    QVERIFY(run({ QStringLiteral("dump-xls"), path }, &dump));
    // For XLS the values, types and dates are compared, but not the masks or bold.
    compare(dump, book, false);
}

// The compound file and records that the crafted workbooks are made of, as another reader sees them.
void tst_XlCrossCheck::craftedLegacyWorkbookReadsAlikeInXlrd()
{
    // Sheet places are offsets from the start of the stream, so the length of the global records
    // must be known before those records can be built.
    const quint32 globals = crafted::biffGlobalsLength(2);
    const QByteArray first = crafted::biffBof(0x0010) + crafted::biffCells(300) + crafted::biffEof();
    const QByteArray second = crafted::biffBof(0x0010) + crafted::biffCells(5) + crafted::biffEof();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crafted.xls"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second sheet begins where the first ends, and the bodies must follow in that same order
    // for the offsets to hold.
    file.write(crafted::compoundFile(
        crafted::biffGlobals({ globals, globals + quint32(first.size()) }) + first + second));
    // Closing writes out what is still buffered; the layer and the script both open the file by
    // its path next.
    file.close();
    XlWorkbook book(XlWorkbook::Kind::Xls);
    QVERIFY2(book.load(path), qPrintable(book.errorMessage()));
    QCOMPARE(book.sheetCount(), 2);
    QCOMPARE(book.getSheet(0)->cellCount(), 300);
    QJsonObject dump;
    QVERIFY(run({ QStringLiteral("dump-xls"), path }, &dump));
    compare(dump, book, false);
}

QTEST_GUILESS_MAIN(tst_XlCrossCheck)
#include "tst_xlcrosscheck.moc"
