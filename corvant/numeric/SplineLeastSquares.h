#pragma once
// Least-squares cubic splines (continuous second derivative) over given knots, in the manner of
// the classic Fortran libraries: 1-based indices in the messages, column-major work arrays,
// integer error numbers and error reports printed on standard output.
//
// The routines keep state between calls (SplineFitState in FitData.h): one caller at a time.

// Fits the spline with knots B[0..NB-1] to (X, Y) weighted by 1 / SD (or 1 / |SD[0]| for every
// point when SD[0] < 0) and gives its value YKNOT and slope YPKNOT at every knot. W is a work
// array of NW rows by 5 columns, NW >= NB + 4. SIGFAC = residual norm / sqrt(max(1, NXY - NB - 2)).
// IERR1 is 0 on success, otherwise the error number, which is also reported on standard output.
void DC2FIT(const double* X, const double* Y, const double* SD, int NXY, const double* B, int NB, double* W,
    int NW, double* YKNOT, double* YPKNOT, double& SIGFAC, int& IERR1);
// Same as DC2FIT.
void fitCubicSplineLeastSquares(const double* X, const double* Y, const double* SD, int NXY, const double* B,
    int NB, double* W, int NW, double* YKNOT, double* YPKNOT, double& SIGFAC, int& IERR1);

// Value at x of the piecewise cubic with value Y[i] and slope YP[i] at knot B[i] (knots strictly
// increasing); the end intervals' cubics continue beyond the knots.
double evaluateHermiteSpline(double x, int NB, const double* B, const double* Y, const double* YP);
// Same as evaluateHermiteSpline.
double hermiteSplineValue(double x, int NB, const double* B, const double* Y, const double* YP);

// Banded least squares: G has LDG rows and NB + 1 columns (band of width NB, then the right side).
// Accumulates MT new rows starting at row IR whose first nonzero column is JT.
void DBACC(double* G, int LDG, int NB, int& IR, int MT, int JT, int& IP, int& IERR2);
// Solves the accumulated system for N unknowns into X (MODE 1); RNORM is the residual norm.
// IERR3 is the row of a zero diagonal element, else 0.
void DBSOL(int MODE, double* G, int LDG, int NB, int IR, int IP, double* X, int N, double& RNORM, int& IERR3);

// The four cubic B-splines (ideriv 0) or their first derivatives (ideriv 1) that are nonzero on
// knot interval LEFT (1-based), at x. A nonzero newInterval rebuilds the local knots and is cleared.
void splineBasis(double x, int ideriv, int LEFT, int& newInterval, const double* B, int NB, double basis[4]);
// Values and slopes at the knots of the spline with the given B-spline coefficients (NB + 2 of them).
void knotValuesAndSlopes(const double* B, int NB, const double* coefficients, double* YKNOT, double* YPKNOT);

// Builds the Householder transformation that zeroes u(l1..m) against u(pivot) (1-based) and applies
// it to ncv columns c, successive columns stride elements apart.
void householderStep(int pivot, int l1, int m, double* u, double& up, double* c, int stride, int ncv);
// Euclidean norm of x[0..n-1], without overflow or underflow of the squares.
double scaledNorm(int n, const double* x);

// Error reports on standard output. Each item says whether more values follow; the closing
// line is written after the last one.
void printErrorHeader(const char* routine, long number, const char* message, bool more);
void printErrorInt(
    const char* routine, long number, const char* message, const char* label, long value, bool more);
void printErrorReal(
    const char* routine, long number, const char* message, const char* label, double value, bool more);
void printInt(const char* label, long value, bool more);
void printReal(const char* label, double value, bool more);
void printErrorEnd();
