#include "ExpandedCountsBudget.h"
#include "OzdRawDataAnalyzer.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The share of expanded counts that the wells of a raw-data analysis hold at once.
class tst_ExpandedCountsBudget : public QObject
{
    Q_OBJECT

private slots:
    void wellsThatFitRunSideBySide_data();
    void wellsThatFitRunSideBySide();
    void heldNeverPassesTheLimit_data();
    void heldNeverPassesTheLimit();
    void cancelWhileWaiting();
};

void tst_ExpandedCountsBudget::wellsThatFitRunSideBySide_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("taken"); // held at once before one has to wait
    QTest::newRow("short wells side by side") << QList<qint64>(64, 1) << qint64(100) << 64;
    QTest::newRow("three fit, the fourth waits") << QList<qint64>(12, 30) << qint64(100) << 3;
    QTest::newRow("each the whole limit") << QList<qint64>(7, 100) << qint64(100) << 1;
    QTest::newRow("larger than the limit, alone") << QList<qint64> { 250, 250, 250 } << qint64(100) << 1;
    QTest::newRow("empty scans beside a full well") << QList<qint64> { 100, 0, 0, 0 } << qint64(100) << 4;
    // The raw-data analysis's own budget: wells of a few hundred kilobytes run on every thread of
    // its pool (at least two, so that a machine of one core still shows them side by side).
    const int threads = qMax(2, QThread::idealThreadCount());
    QTest::newRow("ordinary wells of the analysis")
        << QList<qint64>(threads, 512 * 1024) << qint64(OzdRawDataAnalyzer::countBytesInFlight) << threads;
}

// Wells are taken in turn and all kept. The cancel is set before the first: a well that would have
// to wait gives up at once instead, so the wells held side by side show without threads or clocks.
void tst_ExpandedCountsBudget::wellsThatFitRunSideBySide()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(qint64, limit);
    QFETCH(int, taken);
    ExpandedCountsBudget budget(limit);
    const std::atomic_bool noWaiting { true };
    int held = 0;
    qint64 heldBytes = 0;
    while (held < sizes.size() && budget.acquire(sizes.at(held), &noWaiting))
        heldBytes += sizes.at(held++);
    QCOMPARE(held, taken);
    QCOMPARE(budget.peakBytes(), heldBytes);
    // The well that had to wait is taken once the first is done.
    if (held < sizes.size()) {
        budget.release(sizes.at(0));
        QVERIFY(budget.acquire(sizes.at(held), &noWaiting));
    }
}

void tst_ExpandedCountsBudget::heldNeverPassesTheLimit_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("expectedPeak");
    QTest::addColumn<bool>("exact"); // else at most, as threads happen to overlap
    // Wells that each take the whole budget run one at a time.
    QTest::newRow("seven of the limit") << QList<qint64>(7, 100) << qint64(100) << qint64(100) << true;
    // A well larger than the budget runs too, alone.
    QTest::newRow("larger than the limit")
        << QList<qint64> { 250, 250, 250 } << qint64(100) << qint64(250) << true;
    // Small wells share it: never more at once than there are threads.
    QTest::newRow("small wells, one a thread") << QList<qint64>(64, 1) << qint64(100) << qint64(8) << false;
    QTest::newRow("three fit, the fourth waits")
        << QList<qint64>(12, 30) << qint64(100) << qint64(90) << false;
    QTest::newRow("empty scans") << QList<qint64>(16, 0) << qint64(100) << qint64(0) << true;
}

// Eight threads take the wells in turn and hold each for a moment, as pool threads run a batch.
void tst_ExpandedCountsBudget::heldNeverPassesTheLimit()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(qint64, limit);
    QFETCH(qint64, expectedPeak);
    QFETCH(bool, exact);
    ExpandedCountsBudget budget(limit);
    std::atomic<qsizetype> next { 0 };
    std::atomic<qint64> held { 0 };
    std::atomic<qint64> seenPeak { 0 };
    std::atomic<int> done { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (qsizetype i = next++; i < sizes.size(); i = next++) {
                const qint64 bytes = sizes.at(i);
                if (!budget.acquire(bytes))
                    continue;
                const qint64 now = held += bytes;
                for (qint64 seen = seenPeak.load();
                     now > seen && !seenPeak.compare_exchange_weak(seen, now);) { }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                held -= bytes;
                budget.release(bytes);
                ++done;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(done.load(), int(sizes.size()));
    if (exact)
        QCOMPARE(budget.peakBytes(), expectedPeak);
    else
        QVERIFY(budget.peakBytes() <= expectedPeak);
    QVERIFY(seenPeak.load() <= budget.peakBytes());
}

// A well still waiting when the analysis is cancelled gives up without taking anything.
void tst_ExpandedCountsBudget::cancelWhileWaiting()
{
    ExpandedCountsBudget budget(100);
    QVERIFY(budget.acquire(80));
    std::atomic_bool cancelled { false };
    std::atomic<int> result { -1 };
    std::thread waiter([&] { result = budget.acquire(50, &cancelled) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCOMPARE(result.load(), -1);
    cancelled = true;
    waiter.join();
    QCOMPARE(result.load(), 0);
    budget.release(80);
    QVERIFY(budget.acquire(100));
    QCOMPARE(budget.peakBytes(), qint64(100));
}

QTEST_GUILESS_MAIN(tst_ExpandedCountsBudget)
#include "tst_expandedcountsbudget.moc"
