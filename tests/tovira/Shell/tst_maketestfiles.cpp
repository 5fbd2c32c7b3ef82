// The developers' file generator as the README runs it: its instrument results open with each plate's
// standards paired with their own curve beside the controls and unknowns, as an instrument writes
// them, so the curve is drawn through its standards and the results list them.

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CGroupData.h"
#include "CPlates.h"
#include "CTest.h"
#include "CustomDataRole.h"
#include "RovurIriFactory.h"
#include "SingleAnalyteExperimentResultsModel.h"
#include "StandardCurve.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_MakeTestFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void resultsPairTheStandards_data();
    void resultsPairTheStandards();

private:
    QTemporaryDir m_dir;
};

void tst_MakeTestFiles::resultsPairTheStandards_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("plates");
    QTest::newRow("384 wells, as the README writes it") << 384 << 1;
    QTest::newRow("two 96-well plates") << 96 << 2;
}

void tst_MakeTestFiles::resultsPairTheStandards()
{
    QFETCH(int, size);
    QFETCH(int, plates);
    const QString path = m_dir.filePath(QStringLiteral("run%1.ozr").arg(size));
    QProcess tool;
    tool.start(QStringLiteral(TOVIRA_BIN_DIR "/make_test_files"),
        { QStringLiteral("ozr"), path, QStringLiteral("--size"), QString::number(size),
            QStringLiteral("--plates"), QString::number(plates) });
    QVERIFY(tool.waitForFinished(-1));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);

    RovurIriFactory reader;
    reader.extractResults(QUrl::fromLocalFile(path));
    const QSharedPointer<CTest> test = reader.test();
    QVERIFY(test);
    QCOMPARE(test->plates()->count(), plates);
    QCOMPARE(test->experiments()->count(), 1);
    const CExperimentData* experiment = test->experiments()->at(0);
    const QList<ExperimentCurve> curves = experiment->curves();
    QCOMPARE(curves.size(), plates);
    const int analyte = test->analytes()->idAt(0);
    for (int p = 0; p < plates; ++p) {
        const CPlateData* plate = test->plates()->at(p);
        const QString standard = curves.at(p).standardName();
        QCOMPARE(plate->group(standard).type(), CGroupData::Standard);
        // The standard first, then the controls and unknowns of its plate.
        const QStringList paired = curves.at(p).sampleGroups();
        QCOMPARE(paired.size(), 3);
        QCOMPARE(paired.first(), standard);
        for (const QString& group : paired.mid(1))
            QVERIFY(plate->group(group).type() == CGroupData::Control
                || plate->group(group).type() == CGroupData::Unknown);

        // Eight levels in triplicate, all above zero but the fitted curve's own.
        const StandardCurve curve = test->plates()->standardCurve(
            standard, CCurveFit::FitOption(curves.at(p).fitMap().value(analyte, 0)), analyte);
        QVERIFY(curve.hasFit());
        QCOMPARE(curve.plottedPoints().size(), 24);
    }

    // The results list the standards: eight summary rows of three wells per plate.
    SingleAnalyteExperimentResultsModel results(test->experiments()->idAt(0), test);
    int standardSets = 0;
    for (int row = 0; row < results.rowCount(); ++row) {
        const QModelIndex summary = results.index(row, 0);
        if (summary.data(GroupDataRole).value<CGroupData>().type() != CGroupData::Standard)
            continue;
        ++standardSets;
        QCOMPARE(results.rowCount(summary), 3);
        QVERIFY(summary.siblingAtColumn(SingleAnalyteExperimentResultsModel::ResultColumn).data().typeId()
            == QMetaType::Double);
    }
    QCOMPARE(standardSets, 8 * plates);
}

QTEST_MAIN(tst_MakeTestFiles)
#include "tst_maketestfiles.moc"
