// The two-component fits against the optimum of their objectives on the corpus of standard sets
// (FitOptimumCorpus.h).

#include "FitOptimumCorpus.h"

class tst_FitOptimumTwoComponent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_corpus.initTestCase(); }
    void corpus_data() { m_corpus.corpusData({ SCTwoComp4PL, SCTwoComp5PL }); }
    void corpus() { m_corpus.corpus(); }
    void cleanupTestCase() { m_corpus.cleanupTestCase(); }

private:
    FitOptimumCorpus m_corpus;
};

QTEST_GUILESS_MAIN(tst_FitOptimumTwoComponent)
#include "tst_fitoptimumtwocomponent.moc"
