// The single-curve fit in a process with no algorithm configuration and no log: the default
// blending (which leaves the first non-blank concentration undetermined), the built-in
// settings, and the fixed lines on the standard error stream.

#include "../numeric/StreamCapture.h"
#include "FitFixture.h"
#include "FuzzyCompare.h"

#include <QTest>

using namespace FitFixture;

namespace {

// The settings pointer is normally handed over by initialisation, which would load a configuration.
class Unconfigured : public QuantitativeAnalysis
{
public:
    explicit Unconfigured(QuantitativeAnalysisParams* params) { m_params = params; }
};

} // namespace

class TestFitStandardCurveNoConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultBlending();
    void everyTypeFits_data();
    void everyTypeFits();
    void standardErrorLines();

private:
    QuantitativeAnalysisParams m_params;
    Unconfigured m_qa { &m_params };
};

void TestFitStandardCurveNoConfig::initTestCase()
{
    QVERIFY(m_qa.GetAlgConfig() == nullptr);
    QVERIFY(m_qa.GetAlgLogger() == nullptr);
}

void TestFitStandardCurveNoConfig::defaultBlending()
{
    // DE and EP alike: every positive ratio lies just below 1.
    const StandardSet s { { 900, 910, 300, 310, 50, 52 }, { 900, 910, 300, 310, 50, 52 },
        { 1000, 1000, 0.5, 0.5, 0, 0 }, { 2, 2, 2 } };
    const FitOutputs o = fit(m_qa, QStringLiteral("default"), s, SCUni4PL);
    QCOMPARE(o.result, 0);
    QCOMPARE(o.sortCs, (QList<double> { 0.001, 0.001, 0.5, 0.5, 1000, 1000 }));
    // The first non-blank concentration is not determined: the curve starts at the blank's
    // decade, and neither the MDC nor the LOD is available.
    COMPARE_DOUBLE(o.points.first().x(), 0.00075, 1e-12);
    COMPARE_DOUBLE(o.points.last().x(), 1000.0, 1e-12);
    QCOMPARE(o.LOD, -1.0);
    QCOMPARE(m_qa.m_summary.MDC, -1.0);
    QCOMPARE(m_qa.m_summary.LOD, -1.0);
}

void TestFitStandardCurveNoConfig::everyTypeFits_data()
{
    QTest::addColumn<int>("type");
    for (int type : fittedTypes())
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

void TestFitStandardCurveNoConfig::everyTypeFits()
{
    QFETCH(int, type);
    StandardSet s = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    for (double& ep : s.EPs)
        ep *= 3.0; // event photons on their own scale
    const FitOutputs o = fit(m_qa, QStringLiteral("type %1").arg(type), s, SCTypes(type));
    QCOMPARE(o.result, 0);
    QCOMPARE(o.points.size(), 50);
    QCOMPARE(o.cv.size(), 8);
    // The estimates read the same curve back.
    const Estimates e = estimate(m_qa, QStringLiteral("type %1").arg(type), o.sortedDEs.mid(4, 2),
        o.sortedEPs.mid(4, 2), o.sortCs.mid(4, 2));
    QCOMPARE(e.result, 0);
    QCOMPARE(e.xCEs.size(), 2);
}

void TestFitStandardCurveNoConfig::standardErrorLines()
{
    int typeCode = 0;
    QList<QList<double>> parameters;
    QList<double> responses;
    {
        StreamCapture err(stderr);
        QCOMPARE(m_qa.getFittedCurveParameters(QStringLiteral("missing"), typeCode, parameters), -2);
        QCOMPARE(err.text(), QByteArray("No standard curve object associated with ID:.\n"));
    }
    {
        StreamCapture err(stderr);
        QCOMPARE(m_qa.evaluateFittedModel(QStringLiteral("missing"), { 1.0 }, responses), -2);
        QCOMPARE(err.text(), QByteArray());
    }
    {
        StreamCapture err(stderr);
        QCOMPARE(estimate(m_qa, QStringLiteral("missing"), { 1 }, { 1 }, { -1 }).result, -2);
        QCOMPARE(err.text(), QByteArray("No standard curve object associated with ID:.\n"));
    }
    const StandardSet s = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    QCOMPARE(fit(m_qa, QStringLiteral("present"), s, SCUni4PL).result, 0);
    {
        StreamCapture err(stderr);
        QCOMPARE(estimate(m_qa, QStringLiteral("present"), { 1, 2 }, { 1 }, { -1, -1 }).result, -1);
        QCOMPARE(err.text(), QByteArray("Fail to compute LC fitted concentration.\n"));
    }
    {
        // Failures of the fit itself print nothing without a log.
        StreamCapture err(stderr);
        QCOMPARE(fit(m_qa, QStringLiteral("unsupported"), s, SCTypes(7)).result, -2);
        QCOMPARE(err.text(), QByteArray());
    }
}

QTEST_GUILESS_MAIN(TestFitStandardCurveNoConfig)
#include "tst_fitstandardcurvenoconfig.moc"
