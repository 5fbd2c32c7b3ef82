// Parallel-line similarity with the algorithm configuration loaded (an equivalence margin of
// +/-0.06 on the slope difference) and the library log open: parallel and non-parallel pairs,
// what the record keeps, and the log lines of the test.

#include "AlgLogger.h"
#include "FuzzyCompare.h"
#include "InitializeFixture.h"
#include "SimilarityFixture.h"

#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace SimilarityFixture;

namespace {

QByteArray logText()
{
    QuantitativeAnalysis qa;
    AlgLogger* logger = qa.GetAlgLogger();
    if (!logger || !logger->file)
        return {};
    std::fflush(logger->file);
    return InitializeFixture::readAll(
        QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fileno(logger->file))));
}

} // namespace

class tst_SimilarityMargin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parallelPair();
    void steeperTestIsNotParallel();
    void differentReplicatePatterns();
    void refusalsAreLogged();

private:
    QuantitativeAnalysisParams m_params;
};

void tst_SimilarityMargin::initTestCase()
{
    QuantitativeAnalysis qa;
    QVERIFY(qa.initialize(InitializeFixture::signedConfigPath(), &m_params, true));
    const QJsonObject fitting = InitializeFixture::readConfig(InitializeFixture::signedConfigPath())
                                    .value("CurveFitting Parameters")
                                    .toObject();
    QCOMPARE(fitting.value("ParallelEquivForRP").toDouble(), 0.9);
}

void tst_SimilarityMargin::parallelPair()
{
    // The interval is built from the spread of ln y, which grows with the slope: a shallow
    // slope keeps it inside the margin.
    Engine qa;
    store(qa, QStringLiteral("ref"), powerLaw(9, 3, 50.0, 0.05, 0.002, 41));
    store(qa, QStringLiteral("test"), powerLaw(9, 3, 50.0, 0.05, 0.002, 41, 3.0));
    SuitabilityTesting result;
    double rp = 0;
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("test"), rp, result), 0);
    QVERIFY(result.suitable);
    COMPARE_DOUBLE(rp, 3.0, 1e-6);
    QVERIFY(result.rp_ll < 3.0 && result.rp_ul > 3.0);
    // The concentrations differ by the shift, which the test notes and goes past.
    QVERIFY(
        logText().contains("testEquivalenceSimilarity:: different dilution sequence or replicate pattern.\n"
                           "ref samples=27,test samples=27\n"));
    QVERIFY(logText().contains("parallelEquivCoef=0.9 adjustedLL=-0.06 adjustedUL=0.06"));
}

void tst_SimilarityMargin::steeperTestIsNotParallel()
{
    Engine qa;
    store(qa, QStringLiteral("ref"), powerLaw(9, 3, 50.0, 0.8, 0.01, 42));
    store(qa, QStringLiteral("test"), powerLaw(9, 3, 50.0, 1.2, 0.01, 43));
    SuitabilityTesting result { true, 6.0, 7.0, 8.0, 9.0 };
    double rp = 5;
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("test"), rp, result), 0);
    QVERIFY(!result.suitable);
    QCOMPARE(result.parallelism, 0.0);
    QCOMPARE(result.relativePotency, -1.0);
    QCOMPARE(rp, -1.0);
    // No potency, so no limits: they keep what the caller put there.
    QCOMPARE(result.rp_ll, 8.0);
    QCOMPARE(result.rp_ul, 9.0);
}

void tst_SimilarityMargin::differentReplicatePatterns()
{
    // The test holds two replicates a group, the reference three: the diagnostic line lists the
    // reference's points and marks the test's missing ones instead of reading past its end.
    Engine qa;
    store(qa, QStringLiteral("ref"), powerLaw(9, 3, 50.0, 0.8, 0.01, 44));
    store(qa, QStringLiteral("test"), powerLaw(9, 2, 50.0, 0.8, 0.01, 45));
    SuitabilityTesting result;
    double rp = 0;
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("test"), rp, result), 0);
    const QByteArray log = logText();
    const qsizetype line = log.lastIndexOf("testEquivalenceSimilarity:: ci_ll=");
    QVERIFY(line >= 0);
    QVERIFY(log.indexOf("]=n/a", line) > line);
    QVERIFY(log.contains("ref samples=27,test samples=18\n"));
}

void tst_SimilarityMargin::refusalsAreLogged()
{
    Engine qa;
    store(qa, QStringLiteral("four"), powerLaw(4, 2, 50.0, 0.8, 0.01, 46));
    store(qa, QStringLiteral("five-parameter"), powerLaw(9, 3, 50.0, 0.8, 0.01, 47), SCCIALogistic5PL);
    store(qa, QStringLiteral("ref"), powerLaw(9, 3, 50.0, 0.8, 0.01, 48));
    SuitabilityTesting result;
    double rp = 0;
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("four"), QStringLiteral("four"), rp, result), -1);
    QCOMPARE(
        qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("five-parameter"), rp, result), -1);
    QCOMPARE(qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("absent"), rp, result), -2);
    const QByteArray log = logText();
    QVERIFY(log.contains(
        "[Critical] testEquivalenceSimilarity:: Not suitable because no. of parallel groups from two "
        "curves is too low.\nei_rep=4,si_rep=2 shorterGrps=4 Min groups=3 para groups=2\n"));
    QVERIFY(
        log.contains("[Warning] accessCurvesSimilarity:: Failed to test for similarity between refID=four "
                     "testID=four\n"));
    QVERIFY(log.contains(
        "[Warning] testEquivalenceSimilarity:: Not suitable due to different curve types: ref=16 test=17\n"));
    QVERIFY(
        log.contains("[Critical] accessCurvesSimilarity:: No standard curve object found for scID=absent\n"));
}

QTEST_GUILESS_MAIN(tst_SimilarityMargin)
#include "tst_similaritymargin.moc"
