/*
 * Has QQuadrantFileWriter write the responses of a document's plates into temporary folders and
 * reads the files back as plain text. Each file is one grid of 8 lines with 12 fields: a whole
 * 96-well plate, or one quadrant of a 384-well plate. Expected values are taken from the plate
 * data through a well mapping worked out here, not from the writer. The same ExportPolicy goes to
 * the document and to the writer; it records the written URLs and can be told to let writes fail.
 */
#include "../common/ExportPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "QQuadrantFileWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace TestDocumentFixture;

class tst_QQuadrantFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void grids_data();
    void grids();
    void plateNamesStayInTheFolder_data();
    void plateNamesStayInTheFolder();
    void rewriteAndFailedWrites();
};

namespace {

// Descends into subfolders and returns paths relative to the root, so a file in the wrong folder
// shows up in a comparison. Sorting is needed because QDirIterator promises no order.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The file is opened without text translation, so a carriage return would stay in the last field
// and fail the comparison. Only one empty entry is dropped, the one after the final line break; a
// further blank line would still be counted. A file that cannot be opened gives an empty list,
// just like an empty file.
QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result = QString::fromUtf8(file.readAll()).split(u'\n');
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

// The well of a grid position, worked out from the plate layout: quadrant q of a 384-well plate
// holds the wells whose row is odd when q > 2 and whose column is odd when q is even.
CWellLocation wellAt(int quad, int gridRow, int gridColumn, bool plate384)
{
    // On a 96-well plate the grid is the plate itself and the quadrant plays no part.
    if (!plate384)
        return CWellLocation(gridRow, gridColumn);
    // For quadrant 4 both offsets are 1, so grid position (7, 11) becomes well (15, 23), the last
    // of the 16 by 24 plate.
    const int rowOdd = (quad - 1) / 2;
    const int columnOdd = (quad - 1) % 2;
    return CWellLocation(2 * gridRow + rowOdd, 2 * gridColumn + columnOdd);
}

} // namespace

void tst_QQuadrantFileWriter::grids_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("extension");
    QTest::newRow("text, full stop") << "C"
                                     << "\t"
                                     << "txt";
    // The decimal comma needs a separator other than the comma, or the fields could not be told
    // apart.
    QTest::newRow("csv, decimal comma") << "de_DE"
                                        << ";"
                                        << "csv";
}

void tst_QQuadrantFileWriter::grids()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    QFETCH(QString, extension);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    QTemporaryDir dir;
    // The writer gets plain pointers, so the document and the policy are declared before it and
    // outlive it.
    QQuadrantFileWriter writer(test.data(), policy.data());
    writer.setLocale(QLocale(locale));
    writer.setSeparator(separator);
    writer.setExtension(extension);
    // The call goes by name, so the compiler does not notice when writeAll is renamed, loses its
    // invokable mark or changes its parameters; only the false result shows it.
    QVERIFY(QMetaObject::invokeMethod(&writer, "writeAll", Q_ARG(QUrl, QUrl::fromLocalFile(dir.path() + "/")),
        Q_ARG(QString, QStringLiteral("run"))));
    QVERIFY(writer.failedFiles().isEmpty());

    // The 384-well "Plate 2" gives four files, the 96-well "Plate 1" one; all through the policy.
    const QStringList expectedFiles { "run_Plate 1_Q1." + extension, "run_Plate 2_Q1." + extension,
        "run_Plate 2_Q2." + extension, "run_Plate 2_Q3." + extension, "run_Plate 2_Q4." + extension };
    QCOMPARE(filesUnder(dir.path()), expectedFiles);
    // More writes than files are accepted, but the loop below rejects any write to a name that is
    // not in the list.
    QVERIFY(policy->writes().size() >= expectedFiles.size());
    for (const QUrl& url : policy->writes())
        QVERIFY(expectedFiles.contains(QFileInfo(url.toLocalFile()).fileName()));

    const QLocale numbers(locale);
    for (const QString& name : expectedFiles) {
        const bool large = name.contains(QLatin1String("Plate 2"));
        // Takes the digit after the last Q: "run_Plate 2_Q3.csv" leaves "3.csv" and gives 3.
        const int quad = name.section(u'Q', -1).left(1).toInt();
        const CPlateData* plate = test->plates()->byId(large ? plate384 : plate96);
        const QStringList rows = lines(dir.filePath(name));
        QCOMPARE(rows.size(), 8);
        for (int r = 0; r < 8; ++r) {
            const QStringList fields = rows.at(r).split(separator);
            QCOMPARE(fields.size(), 12);
            for (int c = 0; c < 12; ++c) {
                const double response = plate->well(wellAt(quad, r, c, large)).response(il6);
                // Texts are compared, not numbers, so the decimal sign of the locale and the six
                // decimals are checked along with the value.
                QCOMPARE(fields.at(c), numbers.toString(response, 'f', 6));
            }
        }
    }
    // A well without a response: A1 of "Plate 2" is empty.
    QCOMPARE(lines(dir.filePath("run_Plate 2_Q1." + extension)).first().split(separator).first(),
        locale == "C" ? QStringLiteral("0.000000") : QStringLiteral("0,000000"));
}

void tst_QQuadrantFileWriter::plateNamesStayInTheFolder_data()
{
    QTest::addColumn<QString>("plateName");
    QTest::addColumn<QString>("fileName");
    // The two dots together become one underscore and the slash another, so "../x" turns into
    // "__x"; the third underscore is the one after "run".
    QTest::newRow("parent folder") << "../x"
                                   << "run___x_Q1.txt";
    QTest::newRow("subfolder") << "a/b"
                               << "run_a_b_Q1.txt";
    // Here each of the four special characters gives one underscore. The last two and the one
    // before "Q1" make three in a row.
    QTest::newRow("backslash and reserved") << "a\\b:c*?"
                                            << "run_a_b_c___Q1.txt";
    QTest::newRow("dots only") << ".."
                               << "run___Q1.txt";
}

void tst_QQuadrantFileWriter::plateNamesStayInTheFolder()
{
    QFETCH(QString, plateName);
    QFETCH(QString, fileName);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    // The document accepts such a name as it is, so turning it into a usable file name is left to
    // the writer.
    QVERIFY(test->plates()->rename(plate96, plateName));
    QTemporaryDir root;
    // The target is a folder below the root and the whole root is searched afterwards, so a file
    // that climbed out through ".." would be found.
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("out")));
    const QString folder = root.filePath(QStringLiteral("out"));
    // No separator or extension is set, so the .txt names rest on the writer's defaults.
    QQuadrantFileWriter writer(test.data(), policy.data());
    writer.writeQuad(QUrl::fromLocalFile(folder + "/"), QStringLiteral("run"), CWellLocation::Quadrant1,
        QQuadrantFileWriter::Responses);
    QStringList expected { "out/" + fileName, "out/run_Plate 2_Q1.txt" };
    // "P" sorts before "_" and before small letters, so the file of the renamed plate comes second
    // in the sorted listing.
    expected.sort();
    QCOMPARE(filesUnder(root.path()), expected);
    QCOMPARE(lines(QDir(folder).filePath(fileName)).size(), 8);
}

void tst_QQuadrantFileWriter::rewriteAndFailedWrites()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    QTemporaryDir dir;
    const QUrl folder = QUrl::fromLocalFile(dir.path() + "/");
    QQuadrantFileWriter writer(test.data(), policy.data());
    writer.writeQuad(folder, QStringLiteral("p"), CWellLocation::Quadrant2, QQuadrantFileWriter::Responses);
    // A 96-well plate is written for the first quadrant only.
    QCOMPARE(filesUnder(dir.path()), QStringList({ "p_Plate 2_Q2.txt" }));
    const QString path = dir.filePath(QStringLiteral("p_Plate 2_Q2.txt"));
    const QStringList before = lines(path);

    // Writing the same quadrant again replaces the file.
    test->plates()->setResponse(plate384, CWellLocation(0, 1), 42.5, il6);
    writer.writeQuad(
        folder, QStringLiteral("p"), CWellLocation::Quadrant2, QQuadrantFileWriter::ResponsesAgain);
    const QStringList after = lines(path);
    QCOMPARE(after.size(), 8);
    QVERIFY(after != before);
    // Grid position (0, 0) of quadrant 2 is well (0, 1), the one changed above, so the new value
    // has to be the very first field.
    QCOMPARE(after.first().split(u'\t').first(), QStringLiteral("42.500000"));

    // Quadrant 3 has not been written yet, and the 96-well plate is left out of it, so exactly one
    // path may be reported. The earlier successful writes must not appear in the list.
    policy->setWriteFails(true);
    writer.writeQuad(folder, QStringLiteral("p"), CWellLocation::Quadrant3, QQuadrantFileWriter::Responses);
    QCOMPARE(writer.failedFiles(), QStringList({ dir.filePath(QStringLiteral("p_Plate 2_Q3.txt")) }));
}

QTEST_MAIN(tst_QQuadrantFileWriter)
#include "tst_qquadrantfilewriter.moc"
