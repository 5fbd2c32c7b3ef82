/*
 * Fits a cubic spline with given knots to weighted data by least squares and evaluates such a
 * spline from its knot values and slopes. DC2FIT checks the input, turns data points into rows of
 * four basis values and a right side, and has DBACC fold them into a banded triangle, one knot
 * interval at a time. DBSOL then solves for the coefficients, which knotValuesAndSlopes converts
 * to the form that evaluateHermiteSpline reads. splineBasis and evaluateHermiteSpline keep state
 * between calls in SplineFitState, so their results or search paths depend on earlier calls.
 */
#include "SplineLeastSquares.h"

#include "FitData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Element (i, j), both 1-based, of a column-major array with leading dimension ld.
inline double& at(double* a, int ld, int i, int j)
{
    // The offset is computed in std::size_t, so a large array does not overflow int; with ld = 10,
    // element (3, 2) is a[12].
    return a[(i - 1) + std::size_t(j - 1) * std::size_t(ld)];
}

void printDollarRule()
{
    for (int i = 0; i < 72; ++i)
        std::putchar('$');
}

const char* const kDbacc = "DBACC";
const char* const kDc2fit = "DC2FIT";
const char* const kDbaccFailed = "Error detected in subroutine DBACC";

} // namespace

// A report may span several calls: more = true leaves it open for further printInt or printReal
// lines, and the call with more = false prints the closing rule and flushes.
void printErrorHeader(const char* routine, long number, const char* message, bool more)
{
    std::printf(" \n ");
    printDollarRule();
    std::printf("\n SUBPROGRAM %s REPORTS ERROR NO. %4ld\n", routine, number);
    std::printf("%s \n", message);
    if (!more)
        printErrorEnd();
}

void printErrorInt(
    const char* routine, long number, const char* message, const char* label, long value, bool more)
{
    printErrorHeader(routine, number, message, true);
    printInt(label, value, more);
}

void printErrorReal(
    const char* routine, long number, const char* message, const char* label, double value, bool more)
{
    printErrorHeader(routine, number, message, true);
    printReal(label, value, more);
}

void printInt(const char* label, long value, bool more)
{
    std::printf("   %s = %5ld\n", label, value);
    if (!more)
        printErrorEnd();
}

void printReal(const char* label, double value, bool more)
{
    std::printf("  %s  = %g \n", label, value);
    if (!more)
        printErrorEnd();
}

void printErrorEnd()
{
    std::printf(" ");
    printDollarRule();
    std::printf("\n \n");
    std::fflush(stdout);
}

// Euclidean norm in one pass. An element of 2^-100, for example, is summed as (2^12)^2, and the
// root is scaled back by 2^-112.
double scaledNorm(int n, const double* x)
{
    if (n <= 0)
        return 0.0;
    // Elements are summed in three magnitude ranges, each scaled so its squares stay representable.
    const double smallLimit = std::ldexp(1.0, -62);
    const double bigLimit = std::ldexp(1.0, 51);
    const double smallScale = std::ldexp(1.0, 112);
    const double bigScale = std::ldexp(1.0, -66);
    double sumSmall = 0.0, sumMid = 0.0, sumBig = 0.0;
    bool haveBig = false;
    for (int i = 0; i < n; ++i) {
        const double a = std::fabs(x[i]);
        if (a < smallLimit) {
            // Beside an element above 2^51, one below 2^-62 is far under double precision, so
            // small terms are dropped once a big one was seen.
            if (!haveBig) {
                const double s = smallScale * a;
                sumSmall += s * s;
            }
        } else if (a <= bigLimit) {
            sumMid += a * a;
        } else {
            // A NaN fails both comparisons above and lands here, so it reaches the result instead
            // of being lost.
            haveBig = true;
            const double s = bigScale * a;
            sumBig += s * s;
        }
    }
    if (haveBig) {
        if (sumBig > 1e10 || sumMid < 1e-10)
            return std::ldexp(1.0, 66) * std::sqrt(sumBig);
        // The sums carry different scales, so both are brought to a common factor of 2^-66 before
        // they are added, and the root is multiplied by 2^33 to undo it.
        return std::ldexp(1.0, 33) * std::sqrt(std::ldexp(1.0, 66) * sumBig + std::ldexp(1.0, -66) * sumMid);
    }
    if (sumMid == 0.0)
        return std::ldexp(1.0, -112) * std::sqrt(sumSmall);
    // The small sum is scaled by 2^224, so below 1 it cannot alter a nonzero middle sum, nor can
    // it matter beside a middle sum of 1 or more.
    if (sumSmall < 1.0 || sumMid >= 1.0)
        return std::sqrt(sumMid);
    return std::ldexp(1.0, -56) * std::sqrt(std::ldexp(1.0, -112) * sumSmall + std::ldexp(1.0, 112) * sumMid);
}

// Builds the reflection that zeroes u(l1..m) against u(pivot) and applies it to ncv columns of c,
// stride apart. Rows between pivot and l1 are left alone. Afterwards u(pivot) holds the new
// diagonal, while up and u(l1..m) hold the reflection vector, not zeros. For (3, 4) the diagonal
// becomes -5 and up becomes 8.
void householderStep(int pivot, int l1, int m, double* u, double& up, double* c, int stride, int ncv)
{
    // With l1 > m there is nothing below the pivot to eliminate, and the column stays as it is.
    if (!(0 < pivot && pivot < l1 && l1 <= m))
        return;
    double* const U = u - 1; // 1-based
    // Norm of u(pivot) together with u(l1..m), which need not be adjacent.
    const double parts[2] = { U[pivot], scaledNorm(m - l1 + 1, U + l1) };
    double cl = scaledNorm(2, parts);
    // Taking the sign opposite to the pivot makes the subtraction for up add magnitudes, which
    // avoids cancellation.
    if (U[pivot] > 0.0)
        cl = -cl;
    up = U[pivot] - cl;
    U[pivot] = cl;

    const double b = up * U[pivot];
    // b is zero for a zero column, which needs no reflection and would otherwise cause a division
    // by zero.
    if (b == 0.0)
        return;
    const double bInv = 1.0 / b;
    for (int col = 0; col < ncv; ++col) {
        double* const C = c + std::size_t(col) * std::size_t(stride) - 1;
        double sm = C[pivot] * up;
        for (int i = l1; i <= m; ++i)
            sm += C[i] * U[i];
        if (sm != 0.0) {
            sm *= bInv;
            C[pivot] += sm * up;
            for (int i = l1; i <= m; ++i)
                C[i] += sm * U[i];
        }
    }
}

// Merges MT new rows, stored from row IR on, into the triangle above them. Column j of a new row
// belongs to unknown JT + j - 1, and column NB + 1 is the right side. IR is the next free row and
// IP the first unknown of the last merged block; both must be passed on unchanged between calls.
// IR = 1 starts a new problem, and JT may not decrease.
void DBACC(double* G, int LDG, int NB, int& IR, int MT, int JT, int& IP, int& IERR2)
{
    // An empty block leaves everything untouched, even IP, so a caller can pass over knot
    // intervals without data.
    if (MT < 1)
        return;
    const int NBP1 = NB + 1;
    if (IR == 1) {
        IP = 1;
        IERR2 = 0;
    }
    if (MT > LDG - IR + 1) {
        IERR2 = 1;
        printErrorInt(kDbacc, 1, "MT must not exceed LDG - IR + 1", "MT", MT, true);
        printInt("LDG", LDG, true);
        printInt(" IR", IR, false);
        return;
    }
    if (JT != IP) {
        if (JT < IP) {
            IERR2 = 2;
            printErrorInt(kDbacc, 2, "Require JT .ge. JTPREV", "JT", JT, true);
            printInt("JTPREV", IP, false);
            return;
        }
        // Too few rows exist to reach unknown JT. This error does not end the call if the block
        // still fits: zero rows fill the gap, and IERR2 = 3 tells the caller.
        if (JT > std::min(IP + NB, IR)) {
            IERR2 = 3;
            printErrorInt(
                kDbacc, 3, "With JT .gt. min(JTPREV+NB,IR) problem will be singular.", "JT", JT, true);
            printInt("JTPREV", IP, true);
            printInt("NB", NB, true);
            printInt("IR", IR, false);
            if (MT > LDG - JT + 1) {
                IERR2 = 4;
                printErrorInt(kDbacc, 4, "MT must not exceed LDG - JT + 1", "MT", MT, true);
                printInt("LDG", LDG, true);
                printInt("JT", JT, false);
                return;
            }
            // Align the new block with the existing triangle; copy last row first (regions may overlap).
            for (int i = 1; i <= MT; ++i)
                for (int j = 1; j <= NBP1; ++j)
                    at(G, LDG, JT + MT - i, j) = at(G, LDG, IR + MT - i, j);
            for (int row = IR; row < JT; ++row)
                for (int j = 1; j <= NBP1; ++j)
                    at(G, LDG, row, j) = 0.0;
            IR = JT;
        }
        // Rows of the old triangle were stored relative to IP and must be shifted left for JT.
        // With NB = 4, IP = 1 and JT = 2, row 2 moves its columns 2..4 to 1..3 and row 3 its
        // columns 3..4 to 2..3; the freed column 4 is cleared. The right side stays in place.
        const int mu = std::min(NB - 1, IR - IP - 1);
        for (int l = 1; l <= mu; ++l) {
            const int k = std::min(l, JT - IP);
            const int row = IP + l;
            for (int j = l + 1; j <= NB; ++j)
                at(G, LDG, row, j - k) = at(G, LDG, row, j);
            for (int j = NBP1 - k; j <= NB; ++j)
                at(G, LDG, row, j) = 0.0;
        }
        IP = JT;
    }

    const int MH = IR - IP + MT;
    // The right side counts as one more column, so its reflection gathers the residual of the
    // surplus rows into a single number.
    const int KH = std::min(NBP1, MH);
    for (int i = 1; i <= KH; ++i) {
        double up = 0.0;
        // Rows from i + 1 up to IR - 1 are already triangular, so the pivot row is combined with
        // the new rows only.
        householderStep(i, std::max(i + 1, IR - IP + 1), MH, &at(G, LDG, IP, i), up,
            i < NBP1 ? &at(G, LDG, IP, i + 1) : nullptr, LDG, NBP1 - i);
    }
    IR = IP + KH;
    // The last row kept is then the residual row. Its band columns still hold reflection vectors,
    // which the next merge or the solution would take for coefficients.
    if (KH == NBP1)
        for (int j = 1; j <= NB; ++j)
            at(G, LDG, IR - 1, j) = 0.0;
}

// Solves the triangle left by DBACC by back substitution, from the last unknown to the first.
// RNORM is the norm of the right sides below row N, the part no solution can remove. A zero
// diagonal stops it with IERR3 set to that row, leaving X only partly solved.
void DBSOL(int MODE, double* G, int LDG, int NB, int IR, int IP, double* X, int N, double& RNORM, int& IERR3)
{
    IERR3 = 0;
    RNORM = 0.0;
    if (MODE != 1)
        return; // only the solution of the accumulated system is provided
    // X may be column NB + 1 of G itself, as in DC2FIT: the copy then changes nothing, and the
    // residual rows past N are not overwritten.
    double* const XX = X - 1; // 1-based
    for (int i = 1; i <= N; ++i)
        XX[i] = at(G, LDG, i, NB + 1);
    double rsq = 0.0;
    for (int i = N + 1; i <= IR - 1; ++i) {
        const double v = at(G, LDG, i, NB + 1);
        rsq += v * v;
    }
    RNORM = std::sqrt(rsq);

    for (int i = N; i >= 1; --i) {
        // Offset of the diagonal within the stored row. Rows up to IP have it in column 1, later
        // ones are still stored relative to IP: with IP = 3, row 5 has it in column 3.
        const int l = std::max(0, i - IP);
        double s = 0.0;
        // Entries right of the band are not stored; only an underdetermined system reaches them.
        const int last = std::min(std::min(N + 1 - i, NB), NB - l);
        for (int j = 2; j <= last; ++j)
            s += at(G, LDG, i, j + l) * XX[i - 1 + j];
        const double diag = (l + 1 <= NB) ? at(G, LDG, i, l + 1) : 0.0;
        if (diag == 0.0) {
            IERR3 = i;
            printErrorInt("DBSOL", i, "Singular matrix", "MODE", 1, true);
            printInt("Index of zero diag elt", i, false);
            return;
        }
        XX[i] = (XX[i] - s) / diag;
    }
}

// Gives the four cubic basis functions that are nonzero between knots LEFT and LEFT + 1, or their
// first derivatives for a nonzero ideriv. LEFT must lie in 1..NB - 1. The caller sets newInterval
// whenever LEFT or the knots change; otherwise the knots of an earlier call are used.
void splineBasis(double x, int ideriv, int LEFT, int& newInterval, const double* B, int NB, double basis[4])
{
    double* const T = SplineFitState::localKnots - 1; // T(1..8)
    double& s = SplineFitState::knotScale;
    if (newInterval != 0) {
        newInterval = 0;
        // Scales the knots to a mean spacing of 1, which keeps the cubes and divided differences
        // moderate whatever the unit of x.
        s = double(NB - 1) / (B[NB - 1] - B[0]);
        int firstFilled = 0, lastFilled = 0;
        for (int j = 1; j <= 8; ++j) {
            const int knot = LEFT - 4 + j;
            if (knot >= 1 && knot <= NB) {
                T[j] = s * B[knot - 1];
                if (!firstFilled)
                    firstFilled = j;
                lastFilled = j;
            }
        }
        // Near the ends some of the eight knots do not exist; the first or last known step is
        // repeated outwards to supply them.
        const double leftStep = T[firstFilled + 1] - T[firstFilled];
        for (int j = firstFilled - 1; j >= 1; --j)
            T[j] = T[j + 1] - leftStep;
        const double rightStep = T[lastFilled] - T[lastFilled - 1];
        for (int j = lastFilled + 1; j <= 8; ++j)
            T[j] = T[j - 1] + rightStep;
    }

    const double xs = s * x;
    double v[5]; // v(1..4)
    for (int j = 1; j <= 4; ++j) {
        const double d = xs - T[j];
        v[j] = ideriv == 0 ? d * d * d : d * d;
    }
    // Differentiating the cube brings a factor 3 * s, hence 18 * s. On evenly spaced knots, x at
    // knot LEFT gives the values 0.25, 1, 0.25 and 0.
    const double factor = ideriv == 0 ? 6.0 : 18.0 * s;
    // Divided differences of the truncated powers; those at T(5..8) vanish.
    for (int p = 1; p <= 4; ++p) {
        for (int j = 1; j <= 3; ++j)
            v[j] = (v[j + 1] - v[j]) / (T[j + p] - T[j]);
        v[4] = (0.0 - v[4]) / (T[4 + p] - T[4]);
    }
    for (int j = 1; j <= 4; ++j)
        basis[j - 1] = factor * v[j];
}

void knotValuesAndSlopes(const double* B, int NB, const double* coefficients, double* YKNOT, double* YPKNOT)
{
    double basis[4];
    for (int i = 1; i <= NB; ++i) {
        // A knot is taken as the left end of its interval, except the last, which has none to its
        // right and is the right end of interval NB - 1.
        const int L = std::min(i, NB - 1);
        int flag = 1;
        splineBasis(B[i - 1], 0, L, flag, B, NB, basis);
        double value = 0.0;
        for (int j = 1; j <= 4; ++j)
            value += basis[j - 1] * coefficients[L + j - 2];
        // The call above cleared flag, so this one reuses the local knots already loaded.
        splineBasis(B[i - 1], 1, L, flag, B, NB, basis);
        double slope = 0.0;
        for (int j = 1; j <= 4; ++j)
            slope += basis[j - 1] * coefficients[L + j - 2];
        YKNOT[i - 1] = value;
        YPKNOT[i - 1] = slope;
    }
}

// W is work space of NW rows and 5 columns. A negative SD[0] gives one deviation, its absolute
// value, to the whole data set; a positive one means that SD holds a deviation per point. IERR1 =
// 0 marks success, and SIGFAC is written only then. Errors 1100 and 1200 leave YKNOT and YPKNOT as
// they were, the others set them to zero.
void DC2FIT(const double* X, const double* Y, const double* SD, int NXY, const double* B, int NB, double* W,
    int NW, double* YKNOT, double* YPKNOT, double& SIGFAC, int& IERR1)
{
    IERR1 = 0;
    auto clearKnots = [&]() {
        for (int i = 0; i < NB; ++i) {
            YKNOT[i] = 0.0;
            YPKNOT[i] = 0.0;
        }
    };

    // A cubic spline on NB knots has NB + 2 coefficients, so at least as many points are needed.
    if (NB < 2 || NXY < NB + 2) {
        IERR1 = 100;
        printErrorInt(kDc2fit, 100, "Require NB .ge. 2 and NXY .ge. NB+2", "NB", NB, true);
        printInt("NXY", NXY, false);
        clearKnots();
        return;
    }
    for (int i = 1; i <= NB - 1; ++i) {
        // The comparison is negated so that a NaN knot is rejected too.
        if (!(B[i - 1] < B[i])) {
            IERR1 = 200;
            printErrorInt(kDc2fit, 200, "Require knots, B(I), to be strictly increasing.", "I", i, true);
            printReal("B(I)", B[i - 1], true);
            printReal("B(I+1)", B[i], false);
            clearKnots();
            return;
        }
    }
    // Room for NB + 2 triangle rows, the residual row and at least one new data row.
    if (NW < NB + 4) {
        IERR1 = 300;
        printErrorInt(kDc2fit, 300, "Require NW .ge. NB+4", "NW", NW, true);
        printInt("NB", NB, false);
        clearKnots();
        return;
    }
    if (!(SD[0] != 0.0) || std::isnan(SD[0])) {
        IERR1 = 1100;
        printErrorHeader(kDc2fit, 1100, "Require SD(1) .ne. Zero", false);
        return;
    }
    for (int i = 2; i <= NXY; ++i) {
        if (!(X[i - 2] <= X[i - 1])) {
            IERR1 = 400;
            printErrorInt(kDc2fit, 400, "Require abcissas, X(I), to be nondecreasing.", "I", i, true);
            printReal("X(I-1)", X[i - 2], true);
            printReal("X(I)", X[i - 1], false);
            clearKnots();
            return;
        }
    }
    // Data must lie within the knots; this also keeps the interval search below from running past
    // the last knot.
    if (!(B[0] <= X[0]) || !(X[NXY - 1] <= B[NB - 1])) {
        IERR1 = 500;
        printErrorReal(kDc2fit, 500, "Require B(1) .LE. X(1) and B(NB) .ge. XI(NXY)", "B(1)", B[0], true);
        printReal("X(1)", X[0], true);
        printReal("B(NB)", B[NB - 1], true);
        printReal("X(NXY)", X[NXY - 1], false);
        clearKnots();
        return;
    }

    auto dbaccFailed = [&](int code) {
        IERR1 = code;
        printErrorHeader(kDc2fit, code, kDbaccFailed, false);
        clearKnots();
    };
    auto rowsExhausted = [&]() {
        IERR1 = 600;
        printErrorInt(kDc2fit, 600, "Need larger dimension NW.", "NW", NW, false);
        clearKnots();
    };

    const bool commonSD = SD[0] < 0.0;
    const double commonWeight = 1.0 / std::fabs(SD[0]);
    // r is the next row to fill and MT the number of rows not yet merged, so r equals IR + MT
    // whenever a row is about to be written.
    int IR = 1, L = 1, MT = 0, r = 1, IP = 1, IERR2 = 0, newInterval = 1;
    double basis[4];
    for (int k = 1; k <= NXY; ++k) {
        double w = commonWeight;
        if (!commonSD) {
            if (SD[k - 1] <= 0.0) {
                IERR1 = 1200;
                printErrorReal(kDc2fit, 1200, "With SD(1) > 0  require all SD(I) > 0.", "SD(1)", SD[0], true);
                printInt("I", k, true);
                printReal("SD(I)", SD[k - 1], false);
                return;
            }
            w = 1.0 / SD[k - 1];
        }
        // The work space is full: merging the waiting rows frees theirs, so NXY may be far larger
        // than NW.
        if (r > NW) {
            DBACC(W, NW, 4, IR, MT, L, IP, IERR2);
            if (IERR2 != 0)
                return dbaccFailed(700 + IERR2);
            if (IR > NW)
                return rowsExhausted();
            MT = 0;
            r = IR;
        }
        // Rows waiting for interval L must be merged before L advances, since their columns refer
        // to unknown L onwards. A point on a knot stays in the left interval: with knots 0, 1, 2,
        // x = 1 keeps L = 1 and x = 1.5 moves to L = 2.
        while (X[k - 1] > B[L]) {
            DBACC(W, NW, 4, IR, MT, L, IP, IERR2);
            if (IERR2 != 0)
                return dbaccFailed(800 + IERR2);
            r = IR;
            newInterval = 1;
            ++L;
            MT = 0;
        }
        if (r > NW)
            return rowsExhausted();
        splineBasis(X[k - 1], 0, L, newInterval, B, NB, basis);
        // Dividing both the basis values and the right side by the deviation makes the plain sum
        // of squares the weighted one.
        for (int j = 1; j <= 4; ++j)
            at(W, NW, r, j) = basis[j - 1] * w;
        at(W, NW, r, 5) = Y[k - 1] * w;
        ++r;
        ++MT;
    }
    DBACC(W, NW, 4, IR, MT, L, IP, IERR2);
    if (IERR2 != 0)
        return dbaccFailed(900 + IERR2);

    // Rows below the triangle hold Householder vectors; clear them so that unknowns the data
    // leave undetermined show as a zero diagonal instead of being solved from leftovers.
    for (int row = IR; row <= NW; ++row)
        for (int j = 1; j <= 4; ++j)
            at(W, NW, row, j) = 0.0;

    // Column 5 holds the transformed right side and receives the coefficients in place, which is
    // why the clearing above stops at column 4.
    double* const solution = W + std::size_t(4) * std::size_t(NW);
    double RNORM = 0.0;
    int IERR3 = 0;
    DBSOL(1, W, NW, 4, IR, IP, solution, NB + 2, RNORM, IERR3);
    if (IERR3 != 0) {
        IERR1 = 1000;
        printErrorHeader(kDc2fit, 1000, "Singularity noted in DBSOL.", false);
        clearKnots();
        return;
    }
    // Root of the residual sum per degree of freedom: 20 points and 6 knots divide by 12. With as
    // many points as coefficients the divisor is 1 instead of 0.
    SIGFAC = RNORM / std::sqrt(double(std::max(1, NXY - (NB + 2))));
    knotValuesAndSlopes(B, NB, solution, YKNOT, YPKNOT);
}

void fitCubicSplineLeastSquares(const double* X, const double* Y, const double* SD, int NXY, const double* B,
    int NB, double* W, int NW, double* YKNOT, double* YPKNOT, double& SIGFAC, int& IERR1)
{
    DC2FIT(X, Y, SD, NXY, B, NB, W, NW, YKNOT, YPKNOT, SIGFAC, IERR1);
}

// Evaluates the cubic given by values and slopes at the two knots around x. The search starts from
// the interval of the previous call, so neighbouring x values cost few steps. Outside the knots
// the first or last cubic is continued.
double evaluateHermiteSpline(double x, int NB, const double* B, const double* Y, const double* YP)
{
    if (NB < 2)
        return NB == 1 ? Y[0] : std::nan(""); // no interval to interpolate on
    int& i = SplineFitState::lastInterval;
    // The remembered index may come from a spline with more knots, so one out of range is replaced
    // by a middle interval before it is used.
    if (i >= NB || i < 1)
        i = std::max(1, NB / 2);
    if (x > B[i]) {
        while (i < NB - 1 && x > B[i])
            ++i;
    } else {
        // Ends with B[i - 1] < x <= B[i] for x inside the knots; x at the first knot stays in
        // interval 1.
        while (i > 1 && x <= B[i - 1])
            --i;
    }
    const int a = i - 1;
    const int z = i;
    const double h = B[z] - B[a];
    const double t = (x - B[a]) / h;
    const double tm1 = t - 1.0;
    // The slopes are per unit of x while t runs from 0 to 1, hence the factor h. At t = 0 only
    // Y[a] remains and at t = 1 only Y[z], so adjoining intervals meet at the knot.
    return (1.0 + 2.0 * t) * tm1 * tm1 * Y[a] + t * h * tm1 * tm1 * YP[a] + t * t * (3.0 - 2.0 * t) * Y[z]
        + t * t * tm1 * h * YP[z];
}

double hermiteSplineValue(double x, int NB, const double* B, const double* Y, const double* YP)
{
    return evaluateHermiteSpline(x, NB, B, Y, YP);
}
