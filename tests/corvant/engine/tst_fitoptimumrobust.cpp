// The robust four-parameter fits and the robust competitive five-parameter fit against the optimum of their
// objectives on the corpus of standard sets (FitOptimumCorpus.h).

#include "FitOptimumCorpus.h"

class tst_FitOptimumRobust : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_corpus.initTestCase(); }
    void corpus_data()
    {
        m_corpus.corpusData({ SCRobust4PL, SCCIARobustLogistic4PL, SCCIARobustLogistic5PL });
    }
    void corpus() { m_corpus.corpus(); }
    void cleanupTestCase() { m_corpus.cleanupTestCase(); }

private:
    FitOptimumCorpus m_corpus;
};

QTEST_GUILESS_MAIN(tst_FitOptimumRobust)
#include "tst_fitoptimumrobust.moc"
