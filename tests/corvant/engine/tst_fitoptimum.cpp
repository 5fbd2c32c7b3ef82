// The weighted least-squares fits of one component, rising and competitive, against the optimum of their
// objectives on the corpus of standard sets (FitOptimumCorpus.h).

#include "FitOptimumCorpus.h"

class tst_FitOptimum : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_corpus.initTestCase(); }
    void corpus_data()
    {
        m_corpus.corpusData(
            { SCUni4PL, SCUni5PL, SCStdFormula4PL, SCStdFormula5PL, SCCIALogistic4PL, SCCIALogistic5PL });
    }
    void corpus() { m_corpus.corpus(); }
    void cleanupTestCase() { m_corpus.cleanupTestCase(); }

private:
    FitOptimumCorpus m_corpus;
};

QTEST_GUILESS_MAIN(tst_FitOptimum)
#include "tst_fitoptimum.moc"
