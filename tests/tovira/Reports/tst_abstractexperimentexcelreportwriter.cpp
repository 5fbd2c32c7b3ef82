/*
 * Writes a small workbook of charts and reads it back by two routes, once through the project's
 * own zip reader and once through Python's openpyxl. The class under test leaves write() to its
 * subclasses, so a minimal subclass here does nothing but place a chart grid from its public
 * fields, which have to be set before write() is called. The pictures are checked first for
 * number, pixel size and resolution; their anchors follow only where Python is available. The
 * expected anchors come from chartGridCell(), which has a table test of its own with fixed cells.
 */
#include "../common/PotencyFixture.h"
#include "AbstractExperimentExcelReportWriter.h"
#include "IndependentReaders.h"
#include "XlWorkbook.h"
#include "XlZipReader.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace TestDocumentFixture;

namespace {

// Places a grid of charts on one sheet.
class GridWriter : public AbstractExperimentExcelReportWriter
{
public:
    using AbstractExperimentExcelReportWriter::AbstractExperimentExcelReportWriter;

    // The arguments after the file are ignored: the grid's content comes from the fields below.
    // The result is that of writeWorkbook(), which runs the lambda to fill the book.
    bool write(const QUrl& file, const QStringList&, const QString&, Qt::SortOrder) override
    {
        return writeWorkbook(file, [this](XlWorkbook* book, XlFormat*) {
            writeChartGrid(
                book, addSheet(book, QStringLiteral("Curve Data")), row, column, curves, groups, analytes);
        });
    }

    // The cell of the first chart. The three lists further down are read by chart index, with one
    // chart for each entry of curves.
    int row = 0;
    int column = 0;
    QStringList curves;
    QStringList groups;
    QList<int> analytes;
};

// The PNG pictures stored in a workbook, in the order of their part names.
QList<QImage> storedPictures(const QString& path)
{
    QList<QImage> images;
    QFile file(path);
    // A file that can't be opened or unzipped gives an empty list, which the caller's count check
    // then reports as a failure.
    if (!file.open(QIODevice::ReadOnly))
        return images;
    XlZipReader zip;
    QString error;
    if (!zip.open(file.readAll(), &error))
        return images;
    QStringList names = zip.names();
    // The order is that of strings, so a part numbered 10 would come before one numbered 2.
    names.sort();
    for (const QString& name : std::as_const(names)) {
        QByteArray bytes;
        if (name.startsWith(QLatin1String("xl/media/")) && zip.read(name, &bytes, &error))
            images.append(QImage::fromData(bytes, "PNG"));
    }
    return images;
}

} // namespace

class tst_AbstractExperimentExcelReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gridCells_data();
    void gridCells();
    void picturesInTheWorkbook_data();
    void picturesInTheWorkbook();

private:
    QString m_python;
    QTemporaryDir m_dir;
};

void tst_AbstractExperimentExcelReportWriter::initTestCase()
{
    startUp();
    // Kept for the whole run; when it is empty the anchor check is skipped.
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
}

void tst_AbstractExperimentExcelReportWriter::gridCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row)
    // Two charts stand side by side, 13 rows apart from one pair to the next: chart 2 is at row 20
    // + 13 = 33, chart 4 at 20 + 26 = 46. A start column other than 0 holds for chart 0 alone.
    QTest::newRow("from column 0") << 20 << 0
                                   << QList<QPoint> { { 0, 20 }, { 7, 20 }, { 0, 33 }, { 7, 33 }, { 0, 46 } };
    QTest::newRow("from column 2: later ones in 7 and 0")
        << 3 << 2 << QList<QPoint> { { 2, 3 }, { 7, 3 }, { 0, 16 }, { 7, 16 }, { 0, 29 } };
}

void tst_AbstractExperimentExcelReportWriter::gridCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<QPoint>, cells);
    for (int i = 0; i < cells.size(); ++i)
        QCOMPARE(AbstractExperimentExcelReportWriter::chartGridCell(i, row, column), cells.at(i));
}

void tst_AbstractExperimentExcelReportWriter::picturesInTheWorkbook_data()
{
    QTest::addColumn<int>("experimentId");
    QTest::addColumn<QStringList>("curves");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QList<int>>("analytes");
    // Five curves but four groups: the last chart has no entry in groups, and in the next row of
    // data no chart has one.
    QTest::newRow("curves with their groups")
        << experiment << QStringList { standard96(), standard96(), standard96(), standard96(), standard96() }
        << QStringList { control96(), unknown96(), control96(), unknown96() }
        << QList<int> { il6, il6, tnf, tnf, il6 };
    QTest::newRow("every curve of an analyte") << potencyExperiment << QStringList { QString(), QString() }
                                               << QStringList() << QList<int> { il6, tnf };
}

void tst_AbstractExperimentExcelReportWriter::picturesInTheWorkbook()
{
    QFETCH(int, experimentId);
    QFETCH(QStringList, curves);
    QFETCH(QStringList, groups);
    QFETCH(QList<int>, analytes);
    const auto test = buildWithPotency();
    GridWriter writer(experimentId, test);
    writer.row = 4;
    writer.curves = curves;
    writer.groups = groups;
    writer.analytes = analytes;
    const QString path = m_dir.filePath(QStringLiteral("grid.xlsx"));
    QVERIFY2(
        writer.write(QUrl::fromLocalFile(path), {}, {}, Qt::AscendingOrder), qPrintable(writer.lastError()));

    // Each chart is rendered at 72 dpi from a layout 1.5 times 400 x 225.
    const QList<QImage> images = storedPictures(path);
    QCOMPARE(images.size(), int(curves.size()));
    for (int i = 0; i < images.size(); ++i) {
        // 400 * 72 / 25.4 = 1133.9 and 225 * 72 / 25.4 = 637.8, rounded to 1134 and 638. The
        // resolution is 72 / 0.0254 = 2834.6 dots per metre, cut to 2834.
        QCOMPARE(images.at(i).size(), QSize(1134, 638));
        QCOMPARE(images.at(i).dotsPerMeterX(), 2834);
        // The first five letters of the data tag keep the two rows' images apart:
        // chart_curve_0.png and chart_every_0.png.
        QString name = QStringLiteral("chart_%1_%2.png")
                           .arg(QString::fromLatin1(QTest::currentDataTag()).left(5))
                           .arg(i);
        images.at(i).save(QDir(QStringLiteral(TOVIRA_BIN_DIR)).filePath(name.replace(u' ', u'_')));
    }

    if (m_python.isEmpty())
        QSKIP("python3 with openpyxl is not installed: the picture anchors are not read back");
    const QJsonArray pictures = IndependentReaders::xlsx(m_python, path).value("pictures").toArray();
    QCOMPARE(pictures.size(), curves.size());
    for (int i = 0; i < pictures.size(); ++i) {
        const QJsonObject picture = pictures.at(i).toObject();
        // Row 4 and column 0 have to match what the writer was given above, where column keeps its
        // default.
        const QPoint cell = AbstractExperimentExcelReportWriter::chartGridCell(i, 4, 0);
        QCOMPARE(picture.value("sheet").toString(), QStringLiteral("Curve Data"));
        QCOMPARE(picture.value("row").toInt(), cell.y());
        QCOMPARE(picture.value("col").toInt(), cell.x());
        // 400 x 225 pixels at 9525 EMU per pixel.
        QCOMPARE(picture.value("cx").toInteger(), 400LL * 9525);
        QCOMPARE(picture.value("cy").toInteger(), 225LL * 9525);
    }
}

QTEST_MAIN(tst_AbstractExperimentExcelReportWriter)
#include "tst_abstractexperimentexcelreportwriter.moc"
