#include "CWT.h"

#include <QTest>

#include <cmath>
#include <random>
#include <vector>

Q_DECLARE_METATYPE(std::vector<double>)

// The wavelet transform against the closed-form Mexican hat and a direct circular sum, and the
// ridge stages on hand-made rows, masks and ridges.
class TestCWT : public QObject
{
    Q_OBJECT

    static constexpr double kGammaFiveHalves = 1.329340388179137;

    // Owns the coefficient rows and hands them out as double**.
    struct Rows
    {
        Rows(int scales, int n)
            : data(size_t(scales), std::vector<double>(size_t(n), 0.0))
        {
            for (auto& row : data)
                pointers.push_back(row.data());
        }
        double** get() { return pointers.data(); }
        std::vector<std::vector<double>> data;
        std::vector<double*> pointers;
    };

    static Ridge ridge(QList<int> scaleIndices, QList<int> positions, int gap = 0)
    {
        Ridge r;
        r.ScaleIndices = scaleIndices;
        r.Positions = positions;
        r.Gap = gap;
        return r;
    }

    static QList<int> markedOf(const QList<int>& mask)
    {
        QList<int> out;
        for (int i = 0; i < int(mask.size()); ++i)
            if (mask[i])
                out.append(i);
        return out;
    }

    static QList<QList<int>> masksWith(int n, const QList<QList<int>>& marks)
    {
        QList<QList<int>> masks;
        for (const QList<int>& m : marks) {
            QList<int> mask(n, 0);
            for (int p : m)
                mask[p] = 1;
            masks.append(mask);
        }
        return masks;
    }

private slots:
    // An impulse transforms into the sampled Mexican hat (1 - u^2) exp(-u^2 / 2), u = t / a,
    // scaled by sqrt(dt / (a * Gamma(5/2))); the smallest scales alias and are left out.
    void impulseGivesClosedFormWavelet_data()
    {
        QTest::addColumn<double>("dt");
        QTest::newRow("dt 1") << 1.0;
        QTest::newRow("dt 0.5") << 0.5;
        QTest::newRow("dt 0.25") << 0.25;
    }
    void impulseGivesClosedFormWavelet()
    {
        QFETCH(double, dt);
        const int n = 512;
        const int at = 256;
        std::vector<double> data(size_t(n), 0.0);
        data[size_t(at)] = 1.0;
        const std::vector<double> scales { 3.0, 4.5, 7.0, 11.0, 15.0 };
        Rows rows(int(scales.size()), n);
        QCOMPARE(ForwardCWT1D(data.data(), n, dt, scales.data(), int(scales.size()), rows.get()), 0);
        for (size_t s = 0; s < scales.size(); ++s) {
            const double a = scales[s];
            const double amplitude = std::sqrt(dt / (a * kGammaFiveHalves));
            double worst = 0.0;
            for (int i = 0; i < n; ++i) {
                const double u = double(i - at) * dt / a;
                const double expected = amplitude * (1.0 - u * u) * std::exp(-u * u / 2.0);
                worst = std::max(worst, std::fabs(rows.data[s][size_t(i)] - expected));
            }
            QVERIFY2(worst < 1e-9, qPrintable(QStringLiteral("scale %1: %2").arg(a).arg(worst)));
        }
    }

    // A second route: the mean-free signal, padded with its end values to the power of two L at
    // least n * sqrt(2) (equal halves, the odd sample on the right), convolved circularly with
    // the wavelet's kernel summed directly from its frequency response.
    void matchesDirectCircularSum_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("L");
        QTest::newRow("power of two is padded too") << 1024 << 2048;
        QTest::newRow("700") << 700 << 1024;
        QTest::newRow("1000") << 1000 << 2048;
        QTest::newRow("shortest") << 5 << 8;
    }
    void matchesDirectCircularSum()
    {
        QFETCH(int, n);
        QFETCH(int, L);
        std::mt19937 gen(77);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<double> data(static_cast<size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            data[size_t(i)] = 0.05 * i + 3.0 * std::sin(i / 9.0) + noise(gen); // ends differ
        const double a = 4.0;
        Rows rows(1, n);
        ForwardCWT1D(data.data(), n, 1.0, &a, 1, rows.get());

        double mean = 0.0;
        for (double v : data)
            mean += v;
        mean /= n;
        const int padLeft = (L - n) / 2;
        std::vector<double> x(static_cast<size_t>(L), 0.0);
        for (int j = 0; j < L; ++j) {
            const int src = std::clamp(j - padLeft, 0, n - 1);
            x[size_t(j)] = data[size_t(src)] - mean;
        }
        // kernel[m] = (1/L) sum_k psi(w_k) cos(w_k m), the response being real and even.
        const double norm = std::sqrt(2.0 * M_PI * a / kGammaFiveHalves);
        std::vector<double> kernel(size_t(L), 0.0);
        for (int m = 0; m < L; ++m) {
            long double sum = 0;
            for (int k = 0; k < L; ++k) {
                const int kk = k <= L / 2 ? k : k - L;
                const double w = 2.0 * M_PI * kk / L;
                const double aw = a * w;
                const long double psi = norm * aw * aw * std::exp(-aw * aw / 2.0);
                sum += psi * std::cos(2.0 * M_PI * double((long long)(k)*m % L) / L);
            }
            kernel[size_t(m)] = double(sum / L);
        }
        double worst = 0.0;
        for (int i = 0; i < n; ++i) {
            long double sum = 0;
            const int at = padLeft + i;
            for (int j = 0; j < L; ++j)
                sum += x[size_t(j)] * kernel[size_t(((at - j) % L + L) % L)];
            worst = std::max(worst, std::fabs(rows.data[0][size_t(i)] - double(sum)));
        }
        QVERIFY2(worst < 1e-9, qPrintable(QString::number(worst)));
    }

    void constantSignalGivesZeroRows()
    {
        const int n = 300;
        std::vector<double> data(size_t(n), 42.5);
        const std::vector<double> scales { 1, 3, 5, 7, 9, 11, 13, 15 };
        Rows rows(int(scales.size()), n);
        ForwardCWT1D(data.data(), n, 1.0, scales.data(), int(scales.size()), rows.get());
        for (const auto& row : rows.data)
            for (double v : row)
                QCOMPARE(v, 0.0);
    }

    void localMaximaInRow_data()
    {
        QTest::addColumn<std::vector<double>>("row");
        QTest::addColumn<int>("window");
        QTest::addColumn<QList<int>>("expected");

        std::vector<double> row(20, 0.0);
        row[6] = 5.0;
        row[8] = 3.0;
        // Marks 1 3 6 8 11 13 16 18 from the two passes; each close pair drops its smaller
        // (the earlier on a tie), leaving the true peak and a flat end sample.
        QTest::newRow("larger of a close pair") << row << 5 << QList<int> { 6, 18 };
        row[8] = 5.0;
        QTest::newRow("equal pair keeps the later") << row << 5 << QList<int> { 8, 18 };

        // 23 samples with window 7: marks that fall in the zero padding of the last block are dropped.
        std::vector<double> peaks(23, 0.0);
        for (int i = 0; i < 23; ++i)
            peaks[size_t(i)] = -std::fabs(i - 10.0);
        QTest::newRow("one peak, padded last block") << peaks << 7 << QList<int> { 10 };
    }
    void localMaximaInRow()
    {
        QFETCH(std::vector<double>, row);
        QFETCH(int, window);
        QFETCH(QList<int>, expected);
        QList<int> mask;
        QCOMPARE(FindLocalMaximaInRow(row.data(), int(row.size()), window, mask), 0);
        QCOMPARE(mask.size(), qsizetype(row.size()));
        QCOMPARE(markedOf(mask), expected);
    }

    // The window of each scale is 2a + 1, at least 5: a peak pair 9 apart is split by the
    // small scales' windows and merged by the large ones'.
    void localMaximaWindowsPerScale()
    {
        const int n = 60;
        std::vector<double> row(static_cast<size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            row[size_t(i)]
                = std::exp(-std::pow(i - 25.0, 2) / 2.0) + 0.9 * std::exp(-std::pow(i - 34.0, 2) / 2.0);
        const std::vector<double> scales { 1.0, 3.0, 5.0 };
        Rows rows(3, n);
        for (auto& r : rows.data)
            r = row;
        QList<QList<int>> masks(3);
        FindLocalMaxima(rows.get(), n, scales.data(), 3, masks);
        QVERIFY(masks[0][25] && masks[0][34]); // window 5
        QVERIFY(masks[1][25] && masks[1][34]); // window 7
        QVERIFY(masks[2][25] && !masks[2][34]); // window 11 sees both in one pair
    }

    void chainRidges()
    {
        const int n = 100;
        const double scales[] = { 1, 3, 5, 7 };
        const QList<QList<int>> masks = masksWith(n, { { 50 }, { 23 }, { 22, 80 }, { 20, 60 } });
        QList<Ridge> ridges;
        QCOMPARE(ChainLocaMax2Ridges(masks, scales, 4, ridges), 0);
        QCOMPARE(ridges.size(), 3);
        QCOMPARE(ridges[0].ScaleIndices, (QList<int> { 3, 2, 1 }));
        QCOMPARE(ridges[0].Positions, (QList<int> { 20, 22, 23 }));
        QCOMPARE(ridges[0].Gap, 0);
        QCOMPARE(ridges[1].Positions, QList<int> { 60 });
        QCOMPARE(ridges[1].Gap, 2);
        QCOMPARE(ridges[2].ScaleIndices, QList<int> { 2 });
        QCOMPARE(ridges[2].Positions, QList<int> { 80 });
        QCOMPARE(ridges[2].Gap, 1); // scale 1 never ages, extends or starts a ridge
    }

    void chainRidgesGapRules()
    {
        const int n = 100;
        const double scales[] = { 1, 2, 3, 4, 5, 6 };
        {
            // No continuation at four examined scales that carry maxima: dropped at the fourth.
            QList<Ridge> ridges;
            ChainLocaMax2Ridges(
                masksWith(n, { {}, { 90 }, { 90 }, { 90 }, { 90 }, { 10 } }), scales, 6, ridges);
            QCOMPARE(ridges.size(), 1);
            QCOMPARE(ridges[0].Positions, (QList<int> { 90, 90, 90, 90 }));
        }
        {
            // A scale without any maximum only counts the gap up.
            QList<Ridge> ridges;
            ChainLocaMax2Ridges(masksWith(n, { {}, {}, { 90 }, { 90 }, { 90 }, { 10 } }), scales, 6, ridges);
            QCOMPARE(ridges.size(), 2);
            QCOMPARE(ridges[0].Positions, QList<int> { 10 });
            QCOMPARE(ridges[0].Gap, 4);
        }
        {
            // Nearest continuation, the first on a tie, and each maximum taken once.
            QList<Ridge> ridges;
            ChainLocaMax2Ridges(masksWith(n, { {}, {}, {}, {}, { 22, 26 }, { 20, 24 } }), scales, 6, ridges);
            QCOMPARE(ridges.size(), 2);
            QCOMPARE(ridges[0].Positions, (QList<int> { 20, 22 }));
            QCOMPARE(ridges[1].Positions, (QList<int> { 24, 26 }));
        }
        {
            QList<Ridge> ridges;
            ChainLocaMax2Ridges(masksWith(n, { {}, {}, {}, {}, { 22, 26 }, { 24 } }), scales, 6, ridges);
            QCOMPARE(ridges[0].Positions, (QList<int> { 24, 22 }));
            QCOMPARE(ridges[1].Positions, QList<int> { 26 });
        }
        {
            // Ridges start at the largest scale index that has a mark.
            QList<Ridge> ridges;
            ChainLocaMax2Ridges(masksWith(n, { {}, {}, {}, { 33 }, {}, {} }), scales, 6, ridges);
            QCOMPARE(ridges.size(), 1);
            QCOMPARE(ridges[0].ScaleIndices, QList<int> { 3 });
        }
        {
            QList<Ridge> ridges;
            ChainLocaMax2Ridges(masksWith(n, { {}, {}, {}, {}, {}, {} }), scales, 6, ridges);
            QVERIFY(ridges.isEmpty());
        }
    }

    void identifyPeaksSelection()
    {
        const int n = 200;
        Rows rows(3, n);
        std::fill(rows.data[0].begin(), rows.data[0].end(), 1.0); // noise 1 everywhere
        rows.data[2][50] = 8.0;
        rows.data[2][52] = -9.0;
        rows.data[1][52] = 50.0; // scale index 1 is not allowed
        rows.data[2][100] = 5.0;
        rows.data[2][5] = 20.0;
        rows.data[2][190] = 4.0;
        const QList<Ridge> ridges {
            ridge({ 2, 1 }, { 50, 52 }), // strong
            ridge({ 2 }, { 100 }), // strong
            ridge({ 1 }, { 60 }), // never at an allowed scale: amplitude 0
            ridge({ 2 }, { 5 }), // strongest, but too near the start
            ridge({ 1 }, { 150 }), ridge({ 2, 1 }, { 190, 195 }), // too near the end
        };
        IdentifiedPeaks peaks;
        QCOMPARE(IdentifyPeaks(rows.get(), n, ridges, 3.0, 2, { 2 }, 25, peaks), 0);
        QCOMPARE(peaks.Positions, (QList<int> { 52, 100 }));
        QCOMPARE(peaks.SNRs, (QList<double> { 9.0, 5.0 }));
        QCOMPARE(peaks.ScaleIndices, (QList<int> { 2, 2 }));
        QCOMPARE(peaks.Amplitudes, (QList<double> { 9.0, 5.0 }));
        QCOMPARE(peaks.RidgePeakPositions, (QList<int> { 52, 100, 60, 5, 150, 195 }));
    }

    void identifyPeaksEdges_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("kept");
        QTest::newRow("12") << 12 << false;
        QTest::newRow("13") << 13 << true;
        QTest::newRow("n - 12") << 188 << true;
        QTest::newRow("n - 11") << 189 << false;
    }
    void identifyPeaksEdges()
    {
        QFETCH(int, position);
        QFETCH(bool, kept);
        const int n = 200;
        Rows rows(3, n);
        rows.data[2][size_t(position)] = 10.0;
        rows.data[2][100] = 10.0;
        rows.data[2][60] = 10.0;
        IdentifiedPeaks peaks;
        IdentifyPeaks(rows.get(), n,
            { ridge({ 2 }, { position }), ridge({ 2 }, { 100 }), ridge({ 2 }, { 60 }) }, 3.0, 2, { 2 }, 25,
            peaks);
        QCOMPARE(peaks.Positions.contains(position), kept);
    }

    // Thresholds 3 / 1, 2, ..., 512; fewer than three passing after the tenth: its selection stands.
    void identifyPeaksAdaptiveThreshold()
    {
        const int n = 200;
        Rows rows(3, n);
        std::fill(rows.data[0].begin(), rows.data[0].end(), 1.0);
        const QList<Ridge> ridges { ridge({ 2 }, { 40 }), ridge({ 2 }, { 80 }), ridge({ 2 }, { 120 }) };
        {
            rows.data[2][40] = rows.data[2][80] = rows.data[2][120] = 0.006; // above 3 / 512
            IdentifiedPeaks peaks;
            IdentifyPeaks(rows.get(), n, ridges, 3.0, 2, { 2 }, 25, peaks);
            QCOMPARE(peaks.Positions, (QList<int> { 40, 80, 120 }));
        }
        {
            rows.data[2][40] = rows.data[2][80] = 2.0;
            rows.data[2][120] = 0.005; // below 3 / 512
            IdentifiedPeaks peaks;
            IdentifyPeaks(rows.get(), n, ridges, 3.0, 2, { 2 }, 25, peaks);
            QCOMPARE(peaks.Positions, (QList<int> { 40, 80 }));
        }
        {
            // A ridge that did not start at the minimum start index is long only near one that did.
            IdentifiedPeaks peaks;
            IdentifyPeaks(rows.get(), n, ridges, 3.0, 3, { 2 }, 25, peaks);
            QVERIFY(peaks.Positions.isEmpty());
            QCOMPARE(peaks.RidgePeakPositions, (QList<int> { 40, 80, 120 }));
        }
    }

    void peakSnrNoise()
    {
        const int n = 200;
        Rows rows(1, n);
        for (int i = 0; i < n; ++i)
            rows.data[0][size_t(i)] = (i % 2 ? -1.0 : 1.0) * i;
        QList<RidgePeakInfo> infos(3);
        infos[0].Amplitude = 382.0;
        infos[1].Amplitude = 5.0;
        infos[2].Amplitude = 2.0;
        // [50, 199): the element at rank floor(0.95 * 149) = 141 is 191. [0, 100): rank 95.
        const QList<double> snr = ComputePeakSNR(rows.get(), n, { 150, 0, 199 }, 100, infos);
        QCOMPARE(infos[0].Noise, 191.0);
        QCOMPARE(snr[0], 2.0);
        QCOMPARE(infos[1].Noise, 95.0);
        QCOMPARE(infos[2].Noise, 194.0); // [99, 199), rank 95
        Rows zero(1, n);
        QList<RidgePeakInfo> one(1);
        one[0].Amplitude = 0.5;
        QCOMPARE(ComputePeakSNR(zero.get(), n, { 100 }, 100, one)[0], 500.0); // noise floor 0.001
    }

    void intersect()
    {
        QCOMPARE(IntersectSortedIndices({ 3, 1, 2, 2, 5 }, { 7, 2, 5, 2, 2 }), (QList<int> { 2, 2, 5 }));
        QCOMPARE(IntersectSortedIndices({}, { 1, 2 }), QList<int> {});
        QCOMPARE(IntersectSortedIndices({ 4, 3, 2, 1 }, { 2, 3, 4, 5, 6, 7 }), (QList<int> { 2, 3, 4 }));
    }

    // The whole chain on two noisy bumps finds both centres.
    void twoBumpsEndToEnd()
    {
        const int n = 400;
        std::mt19937 gen(5);
        std::normal_distribution<double> noise(0.0, 0.5);
        std::vector<double> data(static_cast<size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            data[size_t(i)] = 50.0 * std::exp(-std::pow(i - 120.0, 2) / 72.0)
                + 30.0 * std::exp(-std::pow(i - 250.0, 2) / 72.0) + noise(gen);
        const std::vector<double> scales { 1, 3, 5, 7, 9, 11, 13, 15 };
        const int ns = int(scales.size());
        Rows rows(ns, n);
        ForwardCWT1D(data.data(), n, 1.0, scales.data(), ns, rows.get());
        QList<QList<int>> masks(ns);
        FindLocalMaxima(rows.get(), n, scales.data(), ns, masks);
        QList<Ridge> ridges;
        ChainLocaMax2Ridges(masks, scales.data(), ns, ridges);
        IdentifiedPeaks peaks;
        IdentifyPeaks(rows.get(), n, ridges, 3.0, ns - 1, { 2, 3, 4, 5, 6, 7 }, 25, peaks);
        auto near = [&](int centre) {
            for (int p : peaks.Positions)
                if (std::abs(p - centre) <= 2)
                    return true;
            return false;
        };
        QVERIFY2(near(120) && near(250), qPrintable(QString::number(peaks.Positions.size())));
    }
};

QTEST_GUILESS_MAIN(TestCWT)
#include "tst_cwt.moc"
