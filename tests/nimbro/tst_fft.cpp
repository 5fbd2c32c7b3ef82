/*
 * Compares the transform and convolution functions with independent answers: slow direct sums,
 * spectra known in closed form, and exact error messages. The length-driven tests share one table
 * of lengths, build a seeded random input, run the fast function on a copy and measure the largest
 * element difference from the direct result. The transforms work in place on two parallel vectors,
 * so the untouched input has to be kept for the comparison. The remaining tests cover an impulse,
 * empty and one-element input, mismatched lengths and a long prime length.
 */
#include "FFT.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

// Fourier transforms and circular convolution against the direct O(n^2) sums of their definitions.
class TestFFT : public QObject
{
    Q_OBJECT

    struct Complex
    {
        // Element i of re and element i of im form one complex number. The helpers take the length
        // from re alone, so both vectors must be equally long.
        std::vector<double> re, im;
    };

    // The same seed gives the same sequence again, so a failing row can be repeated. Real and
    // imaginary parts are drawn alternately from [-1, 1).
    static Complex randomSequence(size_t n, unsigned seed)
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        Complex c { std::vector<double>(n), std::vector<double>(n) };
        for (size_t i = 0; i < n; ++i) {
            c.re[i] = u(gen);
            c.im[i] = u(gen);
        }
        return c;
    }

    // The definition, summed in long double with the angle reduced exactly modulo n.
    static Complex directDft(const Complex& x)
    {
        const size_t n = x.re.size();
        const long double pi = 3.141592653589793238462643383279502884L;
        std::vector<long double> cosTable(n), sinTable(n);
        // The factor exp(-2 pi i t k / n) depends only on t * k modulo n, so n table entries serve
        // all n * n terms.
        for (size_t j = 0; j < n; ++j) {
            const long double angle = -2.0L * pi * (long double)j / (long double)n;
            cosTable[j] = std::cos(angle);
            sinTable[j] = std::sin(angle);
        }
        Complex out { std::vector<double>(n), std::vector<double>(n) };
        for (size_t k = 0; k < n; ++k) {
            long double sRe = 0, sIm = 0;
            for (size_t t = 0; t < n; ++t) {
                // Integer reduction keeps the angle exact: for n = 8, t = 3, k = 5 the product 15
                // becomes index 7. The largest length in the table, 4096, keeps the product below
                // 2^24, far from overflow.
                const size_t j = (t * k) % n;
                const long double c = cosTable[j], s = sinTable[j];
                sRe += x.re[t] * c - x.im[t] * s;
                sIm += x.re[t] * s + x.im[t] * c;
            }
            out.re[k] = double(sRe);
            out.im[k] = double(sIm);
        }
        return out;
    }

    // Output k is the sum over t of x[t] * y[(k - t) mod n], with the complex product written out
    // in its real and imaginary parts.
    static Complex directConvolution(const Complex& x, const Complex& y)
    {
        const size_t n = x.re.size();
        Complex out { std::vector<double>(n), std::vector<double>(n) };
        for (size_t k = 0; k < n; ++k) {
            long double sRe = 0, sIm = 0;
            for (size_t t = 0; t < n; ++t) {
                // Adding n before subtracting keeps the unsigned value from wrapping below zero: n
                // = 5, k = 1, t = 3 gives (1 + 5 - 3) % 5 = 3.
                const size_t j = (k + n - t) % n;
                // The casts make the products themselves long double; without them each would be
                // rounded to double before the sum.
                sRe += (long double)x.re[t] * y.re[j] - (long double)x.im[t] * y.im[j];
                sIm += (long double)x.re[t] * y.im[j] + (long double)x.im[t] * y.re[j];
            }
            out.re[k] = double(sRe);
            out.im[k] = double(sIm);
        }
        return out;
    }

    // The difference is absolute, not relative, and the real and imaginary parts are judged
    // separately. The loop follows a, so b must be at least as long.
    static double maxDifference(const Complex& a, const Complex& b)
    {
        double worst = 0.0;
        for (size_t i = 0; i < a.re.size(); ++i)
            worst = std::max({ worst, std::fabs(a.re[i] - b.re[i]), std::fabs(a.im[i] - b.im[i]) });
        return worst;
    }

    // The message of the std::invalid_argument that f throws; empty when it throws none.
    template <typename F> static QString thrownMessage(F&& f)
    {
        // Only std::invalid_argument is caught; another exception type passes on to the caller
        // instead of looking like an empty message.
        try {
            f();
        } catch (const std::invalid_argument& error) {
            return QString::fromLatin1(error.what());
        }
        return QString();
    }

    // The mix matters because the radix-2 routine takes powers of two only, while the general
    // entry points must handle primes and composites too. Length 1 counts as the power 2^0.
    static void addLengths()
    {
        QTest::addColumn<int>("n");
        for (int n : { 1, 2, 4, 8, 64, 1024, 4096 })
            QTest::newRow(qPrintable(QStringLiteral("power of two %1").arg(n))) << n;
        for (int n : { 3, 5, 7, 13, 101, 257, 1009, 4093 })
            QTest::newRow(qPrintable(QStringLiteral("prime %1").arg(n))) << n;
        for (int n : { 6, 12, 100, 1000 })
            QTest::newRow(qPrintable(QStringLiteral("composite %1").arg(n))) << n;
    }

private slots:
    void forwardMatchesDefinition_data() { addLengths(); }
    void forwardMatchesDefinition()
    {
        QFETCH(int, n);
        const Complex x = randomSequence(size_t(n), 1000u + unsigned(n));
        Complex y = x;
        // The transform overwrites its arguments, so it runs on the copy y and x stays available
        // for the direct sum.
        FourierTransform(y.re, y.im);
        const double diff = maxDifference(y, directDft(x));
        QVERIFY2(diff < 1e-9, qPrintable(QString::number(diff)));
    }

    void bluesteinMatchesDefinitionForEveryLength_data() { addLengths(); }
    void bluesteinMatchesDefinitionForEveryLength()
    {
        QFETCH(int, n);
        const Complex x = randomSequence(size_t(n), 2000u + unsigned(n));
        Complex y = x;
        // Calling this routine directly sends the power-of-two lengths through it as well,
        // whichever method FourierTransform would choose for them.
        FourierTransformBluestein(y.re, y.im);
        const double diff = maxDifference(y, directDft(x));
        QVERIFY2(diff < 1e-9, qPrintable(QString::number(diff)));
    }

    void inverseGivesNTimesInput_data() { addLengths(); }
    void inverseGivesNTimesInput()
    {
        QFETCH(int, n);
        const Complex x = randomSequence(size_t(n), 3000u + unsigned(n));
        Complex y = x;
        FourierTransform(y.re, y.im);
        InverseFourierTransform(y.re, y.im);
        // Neither direction scales its result, so forward followed by inverse returns n times the
        // input. Dividing by n here restores the original values.
        for (size_t i = 0; i < y.re.size(); ++i) {
            y.re[i] /= n;
            y.im[i] /= n;
        }
        QVERIFY(maxDifference(y, x) < 1e-12);
    }

    void convolutionMatchesDirectSum_data() { addLengths(); }
    void convolutionMatchesDirectSum()
    {
        QFETCH(int, n);
        const Complex x = randomSequence(size_t(n), 4000u + unsigned(n));
        const Complex y = randomSequence(size_t(n), 5000u + unsigned(n));
        // Copies taken before the call let the last check prove, by exact comparison, that the
        // four input vectors were not modified.
        const Complex xCopy = x, yCopy = y;
        // The outputs must already have length n; the function does not resize them and rejects a
        // wrong length.
        Complex out { std::vector<double>(size_t(n)), std::vector<double>(size_t(n)) };
        CircularConvolution(x.re, x.im, y.re, y.im, out.re, out.im);
        const double diff = maxDifference(out, directConvolution(x, y));
        QVERIFY2(diff < 1e-9, qPrintable(QString::number(diff)));
        QVERIFY(x.re == xCopy.re && x.im == xCopy.im && y.re == yCopy.re && y.im == yCopy.im);
    }

    void impulseOfLengthEight()
    {
        std::vector<double> re(8, 0.0), im(8, 0.0);
        // With a single 1 at index 0, only the term t = 0 contributes and its factor is 1, so each
        // of the eight bins is exactly 1. The unscaled inverse then gives 8 at index 0 and 0
        // elsewhere.
        re[0] = 1.0;
        FourierTransformRadix2(re, im);
        QCOMPARE(re, std::vector<double>(8, 1.0));
        QCOMPARE(im, std::vector<double>(8, 0.0));
        InverseFourierTransform(re, im);
        std::vector<double> expected(8, 0.0);
        expected[0] = 8.0;
        for (size_t i = 0; i < 8; ++i) {
            QVERIFY(std::fabs(re[i] - expected[i]) < 1e-15);
            QVERIFY(std::fabs(im[i]) < 1e-15);
        }
    }

    void emptyAndSingle()
    {
        std::vector<double> re, im;
        FourierTransform(re, im);
        InverseFourierTransform(re, im);
        QVERIFY(re.empty() && im.empty());
        std::vector<double> outRe, outIm;
        // The same two empty vectors serve as both operands; length 0 must be accepted without an
        // exception.
        CircularConvolution(re, im, re, im, outRe, outIm);
        QVERIFY(outRe.empty() && outIm.empty());

        std::vector<double> oneRe { 2.5 }, oneIm { -1.5 };
        FourierTransformRadix2(oneRe, oneIm);
        QCOMPARE(oneRe[0], 2.5);
        QCOMPARE(oneIm[0], -1.5);
    }

    void misuseThrowsAndChangesNothing()
    {
        // Four real values against three imaginary ones: each entry point must report the mismatch
        // before it writes anything, so one pair of vectors can serve all four calls.
        std::vector<double> re { 1, 2, 3, 4 }, im { 5, 6, 7 };
        const auto reCopy = re, imCopy = im;
        QCOMPARE(thrownMessage([&] { FourierTransform(re, im); }), QStringLiteral("Mismatched lengths"));
        QCOMPARE(
            thrownMessage([&] { InverseFourierTransform(re, im); }), QStringLiteral("Mismatched lengths"));
        QCOMPARE(
            thrownMessage([&] { FourierTransformRadix2(re, im); }), QStringLiteral("Mismatched lengths"));
        QCOMPARE(
            thrownMessage([&] { FourierTransformBluestein(re, im); }), QStringLiteral("Mismatched lengths"));
        QVERIFY(re == reCopy && im == imCopy);

        // Only outIm has the wrong length, 3 instead of 4. The fill value 7 in outRe would reveal
        // a result written before the lengths were checked.
        std::vector<double> a(4, 1.0), b(4, 1.0), c(4, 1.0), d(4, 1.0), outRe(4, 7.0), outIm(3, 7.0);
        QCOMPARE(thrownMessage([&] { CircularConvolution(a, b, c, d, outRe, outIm); }),
            QStringLiteral("Mismatched lengths"));
        QCOMPARE(outRe, std::vector<double>(4, 7.0));

        // The lengths agree here, so the power-of-two rule is the one that refuses 6.
        std::vector<double> six(6, 1.0), sixIm(6, 0.0);
        QCOMPARE(thrownMessage([&] { FourierTransformRadix2(six, sixIm); }),
            QStringLiteral("Length is not a power of 2"));
        QCOMPARE(six, std::vector<double>(6, 1.0));
    }

    // A long prime length, where an unreduced chirp angle t^2 / n would lose precision.
    void longPrimeAgainstKnownSpectrum()
    {
        const size_t n = 65537;
        const size_t f = 1234;
        std::vector<double> re(n), im(n);
        // exp(2 pi i f t / n) has all its energy in bin f.
        for (size_t t = 0; t < n; ++t) {
            // Reducing f * t modulo n as an integer keeps the angle within one turn, so the cosine
            // and sine do not lose digits to a large argument.
            const double angle = 2.0 * M_PI * double((f * t) % n) / double(n);
            re[t] = std::cos(angle);
            im[t] = std::sin(angle);
        }
        FourierTransform(re, im);
        double worst = 0.0;
        for (size_t k = 0; k < n; ++k) {
            // In bin f every term is 1 and the n terms add up to n; in any other bin they cancel
            // to zero.
            const double expected = k == f ? double(n) : 0.0;
            worst = std::max({ worst, std::fabs(re[k] - expected), std::fabs(im[k]) });
        }
        QVERIFY2(worst < 1e-7, qPrintable(QString::number(worst)));
    }
};

// Supplies main() with a QCoreApplication and no GUI. The moc output is included after the class
// because a Q_OBJECT class defined in a .cpp file needs it there.
QTEST_GUILESS_MAIN(TestFFT)
#include "tst_fft.moc"
