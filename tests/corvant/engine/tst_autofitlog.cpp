// The log lines of the searches, read back from the library log (a fresh process opens it).

#include "InitializeFixture.h"
#include "SearchProbe.h"
#include "StandardSets.h"

#include <QTest>

using namespace InitializeFixture;

// Each test runs one search on a shared engine and compares the text the library log gained during
// it with literal or rebuilt lines. A test has to read the new text right after its search,
// because the read position moves on with every read and the next test would otherwise see the
// leftovers. Qt Test runs the slots in the order declared here, and that order matters:
// outlierRemoved expects the curve that acceptedFirstFit stored under A.
class tst_AutoFitLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void acceptedFirstFit();
    void outlierRemoved();
    void competitiveHandOver();
    void bestModelWithoutWinner();
    void autoFitWithoutLloqNamesCallersType();

private:
    // What the log gained since the last call.
    QString newLines();

    QuantitativeAnalysisParams m_params;
    // One engine serves all slots, so curves kept by an earlier test are still in its map and
    // count in the map lengths logged later.
    SearchProbe m_qa;
    QString m_logPath;
    // Counts bytes of the log file, not characters of the decoded text.
    qint64 m_read = 0;
};

void tst_AutoFitLog::initTestCase()
{
    // With the old folder gone, a log file found below must come from this run, and reading can
    // start at byte 0.
    QDir(logFolder()).removeRecursively();
    // Taken before the engine opens its log. If the hour turns over in between, the file bears the
    // later hour, which the second attempt below covers.
    const QString stamp = hourStamp();
    QVERIFY(m_qa.initialize(signedConfigPath(), &m_params, true));
    const QString logName = readConfig(signedConfigPath()).value(QStringLiteral("LogFile")).toString();
    m_logPath = logFolder() + stamp + QStringLiteral("--") + logName;
    if (!QFile::exists(m_logPath))
        m_logPath = logFolder() + hourStamp() + QStringLiteral("--") + logName;
    QVERIFY(QFile::exists(m_logPath));
    // Drops the start-up lines, so that the first test sees only its own.
    newLines();
}

QString tst_AutoFitLog::newLines()
{
    const QByteArray all = readAll(m_logPath);
    // The cut is made on the raw bytes, before decoding, because the offset is in bytes; a
    // non-ASCII character would shift an offset applied to the string.
    const QString text = QString::fromUtf8(all.mid(m_read));
    m_read = all.size();
    return text;
}

void tst_AutoFitLog::acceptedFirstFit()
{
    const StandardSet set = eightByThree(true, 1);
    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> outliers;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(m_qa.autoFitStandardCurve(QStringLiteral("A"), set.resps, set.concs, set.reps, 50, type, points,
                 outliers, rSquared, lloq, slope, lod),
        0);
    const QString log = newLines();
    QVERIFY(log.contains(QStringLiteral("[Info] \n*********************autoFitStandardCurve: STARTING"
                                        "*********************************************************\n")));
    // The temporary id is the caller's id A followed by a fixed prefix. The text stops at the
    // underscore, since what follows depends on which candidate type won.
    QVERIFY(log.contains(
        QStringLiteral("[Info] autoFitStandardCurve: after very first optFitWLS call with firstFittedID"
                       "AautoInternalTemp$@!-firstFit_")));
    // The map then holds the kept curve and the competitive check's curve.
    const QString accepted
        = QStringLiteral("[Info] autoFitStandardCurve: without removing any points, found optimal "
                         "curve with curveType=")
        + QString::number(type) + QStringLiteral(" mapLen=2 with LLOQ=") + QString::number(lloq, 'g', 6)
        + QStringLiteral(" RSquared=") + QString::number(rSquared, 'g', 6) + QStringLiteral(" LOD=")
        + QString::number(lod, 'g', 6) + QStringLiteral(" slopeCurve=") + QString::number(slope, 'g', 6)
        + QStringLiteral(" std-pts=8\n");
    // The expected line is built from the values handed back to the caller, so log and results
    // must agree to six significant digits. The 8 points are groups: seven standards and the
    // blank.
    QVERIFY2(log.contains(accepted), qPrintable(log.right(600)));
    // The index counts single points in ascending order: the three blanks take 0 to 2, so 3 is the
    // first replicate of 4.115, the second-lowest level.
    QVERIFY(
        log.contains(QStringLiteral("[Info] foundAcceptableLLOQ: targetLLOQIdx=3,incCs[targetLLOQIdx]=4.115, "
                                    "std_pts=8\n")));
}

void tst_AutoFitLog::outlierRemoved()
{
    // With three replicates per group, index 19 is the middle one of group 6 (18 to 20), at 4.115.
    // The factor 1.6 is far outside the 1.5 % scatter.
    const StandardSet set = planted(eightByThree(true, 1), 19, 1.6);
    QList<int> outliers;
    QCOMPARE(m_qa.identifyCurveOutliers(set.resps, set.concs, set.reps, SCUni4PL, outliers), 0);
    QCOMPARE(outliers, QList<int> { 19 });
    const QString log = newLines();
    QVERIFY(log.contains(QStringLiteral("[Info] \n*********************identifyCurveOutliers: STARTING")));
    // This search takes no id from the caller, so its own name stands in front of the temporary
    // prefix.
    QVERIFY(log.contains(
        QStringLiteral("[Info] identifyCurveOutliers: Redo the first fit for: "
                       "identifyCurveOutliers$autoInternalTemp$@!-firstFit curveType=4 mapLen=")));
    // 21 standards above the blank: at most 6 removals, 2 of them global.
    QVERIFY(log.contains(
        QStringLiteral(" nonblank_pts=21 tot std pts=8 max_removals=6 global_ols_rem=1 local_ols=5 ")));
    // The point is named by its input index, highest concentration first. The text ends before the
    // response, which depends on the scatter.
    QVERIFY(log.contains(QStringLiteral("\nGOL=19,x=4.115,y=")));
    QVERIFY(
        log.contains(QStringLiteral("[Info] identifyCurveOutliers: found opt: std_pts=8 optLLOQ=4.115 ")));
    // The two curves listed are A, left by acceptedFirstFit, and the one of the competitive check.
    // Run without that earlier test, this line would differ.
    QVERIFY(log.contains(
        QStringLiteral("[Info] identifyCurveOutliers debug before return objMap-len=2: A "
                       "checkCompetitativeAssay_18 ,final scID=identifyCurveOutliers$autoInternalTemp$@!"
                       "-gOLs=1 curveType=4 with LLOQ=4.115 ")));
    QVERIFY(log.contains(QStringLiteral("\n final outliers number=1\n ol=19 xC=4.115 yR=")));
}

void tst_AutoFitLog::competitiveHandOver()
{
    // Index 19 is again the middle replicate of the lowest standard, here 2.4. A factor of 0.9 is
    // enough, as this set scatters by only 0.5 %.
    const StandardSet set = planted(fallingEightByThree(1), 19, 0.9);
    SCTypes type = SCLinear;
    QList<QPointF> points;
    QList<int> outliers;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(m_qa.autoFitStandardCurve(QStringLiteral("F"), set.resps, set.concs, set.reps, 50, type, points,
                 outliers, rSquared, lloq, slope, lod),
        0);
    QCOMPARE(outliers, QList<int> { 19 });
    const QString log = newLines();
    QVERIFY(log.contains(QStringLiteral(", bCIAssay=1\n")));
    QVERIFY(log.contains(QStringLiteral("[Info] \n*********************autoFitStandardCurveCIA: STARTING"
                                        "*********************************************************\n"
                                        " AutoFitCurvesCIANum=2 curvetype[0]=16 curvetype[1]=17\n")));
    // The competitive search puts a different temporary prefix after the caller's id F, so its
    // trial curves can be told from those of the other search.
    QVERIFY(
        log.contains(QStringLiteral("[Info] autoFitStandardCurveCIA: after very first optFitWLSCIA call with "
                                    "firstFittedIDFautoCIAInternalTemp$@!-firstFit_")));
    QVERIFY(log.contains(QStringLiteral("[Info] autoFitStandardCurveCIA after first OptFit: LLOQ=")));
    QVERIFY(log.contains(QStringLiteral("autoFitStandardCurveCIA debug before return objMap-len=")));
    // The closing line of the non-competitive search must be absent: the competitive one finishes
    // the job alone. The space after the name keeps this text from matching the
    // autoFitStandardCurveCIA line above.
    QVERIFY(!log.contains(QStringLiteral("[Info] autoFitStandardCurve debug before return")));
}

void tst_AutoFitLog::bestModelWithoutWinner()
{
    StandardSet set = eightByThree(true, 1);
    // The three top replicates start near 46900; halving the first and raising the third by 1.6
    // spreads them to about 23400, 46900 and 75000, so no candidate gets an LLOQ.
    set.resps[0] *= 0.5;
    set.resps[2] *= 1.6;
    SCTypes type = SCLinear;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    QCOMPARE(m_qa.bestCurveFit(QStringLiteral("W"), set.resps, set.concs, set.reps, 50, type, points,
                 rSquared, lloq, slope, lod),
        -1);
    const QString log = newLines();
    QVERIFY(log.contains(
        QStringLiteral("[Warning] bestCurveFit for W: Not able to find an optimal model out of all "
                       "available models\n")));
    // The name is blank in this message because no candidate was chosen, hence the line break
    // straight after the space.
    QVERIFY(log.contains(
        QStringLiteral("[Critical] bestCurveFit: Internal state is wrong with optSC object not found "
                       "in the map with name \n")));
}

void tst_AutoFitLog::autoFitWithoutLloqNamesCallersType()
{
    // No type reaches an LLOQ on these standards, so the first fit is redone as a plain type 4;
    // the diagnostic line still names the type the caller holds.
    StandardSet set = eightByThree(true, 1);
    set.resps[0] *= 0.5;
    set.resps[2] *= 1.6;
    // A type other than the fallback's is needed here: the caller's prints as 3 and the redone
    // fit's as 4, so the two lines below show which one each reports.
    SCTypes type = SCCubicSpline;
    QList<QPointF> points;
    QList<int> outliers;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    m_qa.autoFitStandardCurve(QStringLiteral("N"), set.resps, set.concs, set.reps, 50, type, points, outliers,
        rSquared, lloq, slope, lod);
    const QString log = newLines();
    // The redone fit has no underscore and candidate suffix after firstFit, unlike the optimising
    // fit. The map length is left open, as curves of earlier tests count in it.
    QVERIFY(log.contains(QStringLiteral("[Info] autoFitStandardCurve: Redo the first fit for: "
                                        "NautoInternalTemp$@!-firstFit curveType=4 mapLen=")));
    QVERIFY2(
        log.contains(QStringLiteral(", firstFittedID=NautoInternalTemp$@!-firstFit curveType=3 with LLOQ=")),
        qPrintable(log.left(3000)));
}

QTEST_GUILESS_MAIN(tst_AutoFitLog)
#include "tst_autofitlog.moc"
