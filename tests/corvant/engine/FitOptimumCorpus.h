#pragma once
// Every simplex-fitted curve type, fitted through the engine as the program fits it, against the
// optimum of the objective it minimises, found by another method (a multi-start Levenberg-Marquardt
// of the same objective, OptimumReference.h). The reference searches the curves the library can
// read concentrations from (the bottom on or above its bound, the top above the bottom) within a
// wide box; where the objective falls on towards a limit at infinity (a power law, a step, an EC50
// or top without end), a run ends on the box's edge, and the lowest value there stands for the
// infimum. The optimum is the lowest value of all runs, inside the box or on its edge.
// The corpus: R's DNase runs; the 30 analytes of a public xPONENT export, read through the
// program's reader; generated rising and falling sets with 4PL and asymmetric 5PL truths, 8x2 and
// 16x3, with and without a blank, 1 % to 10 % noise and an outlier; both blendings. Falling sets
// go to the competitive types and rising ones to the others, as the program sends them. Built
// with the address sanitizer, a share of the DNase runs and of the export's analytes, one blending.
//
// The aim is an objective within 1.001 times the optimum (robust types 1.01 times) on every set,
// owed to the curve and not to the rounding of its evaluation.
// With TOVIRA_FIT_REPORT naming a file, every fit is appended there as a tab-separated line.
// The types are shared among a few test programs, each one a FitOptimumCorpus.

#include "AlgConfig.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "CurveFit.h"
#include "OptimumReference.h"
#include "QuantitativeAnalysisProbe.h"
#include "XPonentCsvReader.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using OptimumReference::Form;
using OptimumReference::Problem;

namespace FitOptimumData {

#if defined(__SANITIZE_ADDRESS__)
// A share of the sets of each kind, one blending: the sanitized build runs many times slower.
constexpr int DnaseStride = 4, AnalyteStride = 6;
constexpr bool OneBlending = true;
#else
constexpr int DnaseStride = 1, AnalyteStride = 1;
constexpr bool OneBlending = false;
#endif

// Standards as the program hands them over: groups from the highest concentration down, the blank last.
struct Standards
{
    QList<double> resps;
    QList<double> concs;
    QList<unsigned char> reps;
};

// R's data set DNase: an ELISA of DNase in rat serum, 11 runs of 8 concentrations in duplicate
// (R datasets package), lowest concentration first.
const double dnaseDensities[11][16] = {
    { 0.017, 0.018, 0.121, 0.124, 0.206, 0.215, 0.377, 0.374, 0.614, 0.609, 1.019, 1.001, 1.334, 1.364, 1.73,
        1.71 },
    { 0.045, 0.05, 0.137, 0.123, 0.225, 0.207, 0.401, 0.383, 0.672, 0.681, 1.116, 1.078, 1.554, 1.526, 1.932,
        1.914 },
    { 0.07, 0.068, 0.173, 0.165, 0.277, 0.248, 0.434, 0.426, 0.703, 0.689, 1.067, 1.077, 1.629, 1.479, 2.003,
        1.884 },
    { 0.011, 0.016, 0.118, 0.108, 0.2, 0.206, 0.364, 0.36, 0.62, 0.64, 0.979, 0.973, 1.424, 1.399, 1.74,
        1.732 },
    { 0.035, 0.035, 0.132, 0.135, 0.224, 0.22, 0.385, 0.39, 0.658, 0.647, 1.06, 1.031, 1.425, 1.409, 1.75,
        1.738 },
    { 0.086, 0.103, 0.191, 0.189, 0.272, 0.277, 0.44, 0.426, 0.686, 0.676, 1.062, 1.072, 1.424, 1.459, 1.768,
        1.806 },
    { 0.094, 0.092, 0.182, 0.182, 0.282, 0.273, 0.444, 0.439, 0.686, 0.668, 1.052, 1.035, 1.409, 1.392, 1.759,
        1.739 },
    { 0.054, 0.054, 0.152, 0.148, 0.226, 0.222, 0.392, 0.383, 0.658, 0.644, 1.043, 1.002, 1.466, 1.381, 1.743,
        1.724 },
    { 0.032, 0.043, 0.142, 0.155, 0.239, 0.242, 0.42, 0.395, 0.624, 0.705, 1.046, 1.026, 1.398, 1.405, 1.693,
        1.729 },
    { 0.052, 0.094, 0.164, 0.166, 0.259, 0.256, 0.439, 0.439, 0.69, 0.701, 1.042, 1.075, 1.34, 1.406, 1.699,
        1.708 },
    { 0.047, 0.057, 0.159, 0.155, 0.246, 0.252, 0.427, 0.411, 0.704, 0.684, 0.994, 0.98, 1.421, 1.385, 1.715,
        1.721 },
};

Standards dnaseRun(int run)
{
    Standards s;
    // 12.5 halved six times, then a quarter of the last: 0.048828125.
    for (int g = 7; g >= 0; --g) {
        const double conc = g > 0 ? 12.5 / std::pow(2.0, 7 - g) : 12.5 / 256.0;
        for (int k = 0; k < 2; ++k) {
            s.concs.append(conc);
            s.resps.append(dnaseDensities[run][2 * g + k]);
        }
        s.reps.append(2);
    }
    return s;
}

// The serology export of SerolyzeR: A2 to A11 hold the standard serum diluted 1:50 and then
// twofold down to 1:25600, A1 and A12 the blanks. The concentration of a standard is its
// dilution; the blanks are at 0.
QList<Standards> covidExport(QStringList* analyteNames)
{
    QFile file(QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/CovidOISExPONTENT.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    CTest test;
    test.setDataType(QStringLiteral("Luminex"));
    XPonentCsvReader reader(file.readAll());
    if (!reader.load(test) || test.plates()->count() != 1)
        return {};
    const CPlateData* plate = test.plates()->at(0);
    QList<Standards> sets;
    const QList<int> analytes = test.analytes()->ids();
    for (int n = 0; n < analytes.size(); ++n) {
        Standards s;
        for (int column = 2; column <= 11; ++column) {
            s.concs.append(1.0 / (50.0 * std::pow(2.0, column - 2)));
            s.resps.append(
                plate->well(CWellLocation(QStringLiteral("A%1").arg(column))).response(analytes[n]));
            s.reps.append(1);
        }
        for (const char* blank : { "A1", "A12" }) {
            s.concs.append(0.0);
            s.resps.append(plate->well(CWellLocation(QLatin1String(blank))).response(analytes[n]));
        }
        s.reps.append(2);
        sets.append(s);
        analyteNames->append(test.analytes()->at(n)->name());
    }
    return sets;
}

// A generated set: groups from the highest level down, each response the true curve times
// (1 + noise * a standard normal draw).
struct Truth
{
    bool rising = true;
    double asymmetry = 1.0;
    bool sixteenByThree = false;
    bool blank = true;
    double noise = 0.03;
    int outlier = -1; // input index of a response doubled (or halved when it falls)
    unsigned seed = 1;
    double bottom = 50.0, top = 30000.0, ec50 = 80.0, hill = 1.1;
};

Standards generated(const Truth& t)
{
    QList<double> levels;
    const int groups = t.sixteenByThree ? 16 : 8;
    const double step = t.sixteenByThree ? 2.0 : 3.0;
    double c = t.sixteenByThree ? 4000.0 : 1000.0;
    for (int g = 0; g < groups - (t.blank ? 1 : 0); ++g, c /= step)
        levels.append(c);
    if (t.blank)
        levels.append(0.0);
    std::mt19937 gen(t.seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    Standards s;
    const int replicates = t.sixteenByThree ? 3 : 2;
    for (double x : levels) {
        const double rise = x > 0.0 ? 1.0 / std::pow(1.0 + std::pow(t.ec50 / x, t.hill), t.asymmetry) : 0.0;
        const double y = t.rising ? t.bottom + (t.top - t.bottom) * rise : t.top - (t.top - t.bottom) * rise;
        for (int k = 0; k < replicates; ++k) {
            s.concs.append(x);
            s.resps.append(y * (1.0 + t.noise * normal(gen)));
        }
        s.reps.append((unsigned char)replicates);
    }
    if (t.outlier >= 0 && t.outlier < s.resps.size())
        s.resps[t.outlier] *= t.rising ? 2.0 : 0.5;
    return s;
}

struct TypeInfo
{
    SCTypes type;
    Form form;
    bool five;
    bool robust;
    bool competitive;
};

const TypeInfo types[] = {
    { SCUni4PL, Form::EC50, false, false, false },
    { SCUni5PL, Form::EC50, true, false, false },
    { SCTwoComp4PL, Form::TwoComponent, false, false, false },
    { SCTwoComp5PL, Form::TwoComponent, true, false, false },
    { SCRobust4PL, Form::EC50, false, true, false },
    { SCRobust5PL, Form::EC50, true, true, false },
    { SCStdFormula4PL, Form::Standard, false, false, false },
    { SCStdFormula5PL, Form::Standard, true, false, false },
    { SCCIALogistic4PL, Form::Competitive, false, false, true },
    { SCCIALogistic5PL, Form::Competitive, true, false, true },
    { SCCIARobustLogistic4PL, Form::Competitive, false, true, true },
    { SCCIARobustLogistic5PL, Form::Competitive, true, true, true },
};

// Weights written out from the models' rules: the replicate group's mean (two-component models)
// or median (robust EC50 models) for every point; the others weight a response of 0.3 or more by
// itself and a smaller one by its group's mean (median for the robust competitive models).
std::vector<double> weightsFor(
    const TypeInfo& t, const QList<double>& y, const QList<unsigned char>& walkReps)
{
    std::vector<double> w;
    qsizetype first = 0;
    for (unsigned char m : walkReps) {
        std::vector<double> g(y.begin() + first, y.begin() + first + m);
        std::sort(g.begin(), g.end());
        double mean = 0.0;
        for (double v : g)
            mean += v;
        mean /= m;
        const double median = m % 2 ? g[m / 2] : (g[m / 2 - 1] + g[m / 2]) / 2.0;
        for (int k = 0; k < m; ++k) {
            const double r = y[first + k];
            double base = t.robust ? median : mean;
            if (t.form != Form::TwoComponent && !(t.robust && !t.competitive) && r >= 0.3)
                base = r;
            w.push_back(std::pow(base + 1e-10, t.robust ? -1.0 : -2.0));
        }
        first += m;
    }
    return w;
}

struct Outcome
{
    bool fitted = false;
    double ours = 0.0;
    double reference = 0.0;
    double escaped = 0.0; // the lowest value of the reference's runs that escaped to the box's edge
    double lloq = 0.0;
    CurveSummary summary;
    OptimumReference::Full optimum {};
    // The objective at the reported parameters of a one-component rising curve, worked out in long
    // double: a fit must not owe its value to the rounding of the curve's own evaluation. NaN for
    // the other forms, whose summary does not hold every parameter.
    double exact = std::numeric_limits<double>::quiet_NaN();
};

// The share of the objective that the rounding of the curve's evaluation may account for.
constexpr double RoundingShare = 1e-5;

// The objective of a rising one-component curve (EC50 or standard form) at the summary's parameters,
// in long double.
inline double exactObjective(const Problem& pr, const CurveSummary& c)
{
    long double sum = 0.0L;
    const long double B = c.bottom, T = c.top, E = c.EC50, s = c.slope, a = c.asymmetry;
    for (size_t i = 0; i < pr.x.size(); ++i) {
        const long double x = pr.x[i];
        const long double curve = pr.form == Form::EC50
            ? B + (T - B) / std::pow(std::pow(E / (x + 1e-10L), s) + 1.0L, a)
            : T + (B - T) / std::pow(std::pow(x / E, s) + 1.0L, a);
        const long double d = curve - pr.y[i];
        sum += pr.w[i] * (pr.absolute ? std::fabs(d) : d * d);
    }
    return double(sum);
}

struct CorpusSet
{
    QString name;
    Standards standards;
    bool falling; // to the competitive types
};

QList<CorpusSet> buildCorpus()
{
    QList<CorpusSet> corpus;
    for (int run = 0; run < 11; run += DnaseStride) {
        const Standards s = dnaseRun(run);
        corpus.append({ QStringLiteral("DNase run %1").arg(run + 1), s, false });
    }

    QStringList names;
    const QList<Standards> covid = covidExport(&names);
    for (int n = 0; n < covid.size(); n += AnalyteStride)
        corpus.append({ QStringLiteral("xPONENT %1").arg(names[n]), covid[n], false });

    // A real xPONENT run: 16 levels halving from 14930 pg/mL with their Median responses, the top
    // level in duplicate, the others single; its 5PL fits ended 3 % above their optimum.
    {
        const double responses[] = { 3823, 1679, 644, 229, 99, 47, 24, 16, 11, 10, 9, 8, 7.5, 7, 8 };
        Standards s;
        s.concs = { 14930.0, 14930.0 };
        s.resps = { 8738.5, 8654.0 };
        s.reps = { 2 };
        double conc = 14930.0;
        for (double r : responses) {
            conc /= 2.0;
            s.concs.append(conc);
            s.resps.append(r);
            s.reps.append(1);
        }
        corpus.append({ QStringLiteral("halving 16 levels from 14930"), s, false });
    }

    // A falling set: 8 levels x 3, 2 % noise, true bottom 0.3, the blank last; once with a
    // replicate of the second level planted low.
    {
        Standards s;
        const QList<double> levels { 10000, 2500, 625, 156, 39, 9.8, 2.4, 0 };
        std::mt19937 gen(17);
        std::normal_distribution<double> normal(0.0, 1.0);
        for (double x : levels) {
            const double rise = x > 0 ? 1.0 / (1.0 + 20.0 / x) : 0.0;
            for (int k = 0; k < 3; ++k) {
                s.concs.append(x);
                s.resps.append((3.0 - 2.7 * rise) * (1.0 + 0.02 * normal(gen)));
            }
            s.reps.append(3);
        }
        corpus.append({ QStringLiteral("falling 4PL 8x3 2% bottom 0.3"), s, true });
        s.resps[4] *= 0.6;
        corpus.append({ QStringLiteral("falling 4PL 8x3 2% bottom 0.3, outlier"), s, true });
    }

    // Generated sets, each factor turned over the rows.
    const double noises[] = { 0.01, 0.03, 0.1 };
    for (int i = 0; i < 24; ++i) {
        Truth t;
        t.rising = i % 2 == 0;
        t.asymmetry = (i / 2) % 2 == 0 ? 1.0 : ((i / 4) % 2 == 0 ? 0.5 : 2.0);
        t.sixteenByThree = (i / 4) % 2 == 1;
        t.blank = (i / 8) % 2 == 0;
        t.noise = noises[(i / 3) % 3];
        t.seed = 100 + unsigned(i);
        t.outlier = i % 5 == 4 ? 5 : -1;
        if (!t.rising) {
            t.bottom = 40.0;
            t.top = 20000.0;
            t.ec50 = 50.0;
            t.hill = 1.2;
        }
        const Standards s = generated(t);
        corpus.append({ QStringLiteral("%1 %2 %3 %4 %5% noise%6")
                            .arg(t.rising ? "rising" : "falling",
                                t.asymmetry == 1.0 ? QStringLiteral("4PL")
                                                   : QStringLiteral("5PL a=%1").arg(t.asymmetry),
                                t.sixteenByThree ? "16x3" : "8x2", t.blank ? "blank" : "no blank")
                            .arg(t.noise * 100)
                            .arg(t.outlier >= 0 ? ", outlier" : ""),
            s, !t.rising });
    }
    return corpus;
}

} // namespace FitOptimumData

using namespace FitOptimumData;

class FitOptimumCorpus
{
public:
    void initTestCase();
    // One row per type.
    void corpusData(std::initializer_list<SCTypes> typesOfRows);
    void corpus();
    void cleanupTestCase();

private:
    Outcome fitOne(const QString& id, const Standards& s, const TypeInfo& t);

    QuantitativeAnalysisParams m_params;
    QuantitativeAnalysisProbe m_qa;
    QList<CorpusSet> m_corpus;
    QFile m_report;
    // The last reference found: the blendings of a set hand the same problem over again.
    Problem m_lastProblem;
    double m_lastReference = 0.0;
    double m_lastEscaped = 0.0;
    OptimumReference::Full m_lastOptimum {};
};

inline void FitOptimumCorpus::initTestCase()
{
    QVERIFY(m_qa.initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), &m_params, false));
    QVERIFY(m_qa.GetAlgConfig());
    m_corpus = buildCorpus();
    // Without the public exports beside the project the corpus runs on its other sets; a present
    // export must be read whole.
    if (QFile::exists(QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/CovidOISExPONTENT.csv"))) {
        QVERIFY2(std::count_if(m_corpus.cbegin(), m_corpus.cend(),
                     [](const CorpusSet& c) { return c.name.startsWith(QLatin1String("xPONENT")); })
                == (30 + AnalyteStride - 1) / AnalyteStride,
            "the public export CovidOISExPONTENT.csv was not read");
    } else {
        qWarning("The public exports are not present: the corpus runs without them");
    }
    const QByteArray report = qgetenv("TOVIRA_FIT_REPORT");
    if (!report.isEmpty()) {
        m_report.setFileName(QString::fromLocal8Bit(report));
        QVERIFY(m_report.open(QIODevice::WriteOnly | QIODevice::Append));
        if (m_report.size() == 0)
            m_report.write(
                "set\ttype\tblending\tours\treference\tratio\tLLOQ\tbottom\ttop\tEC50\tslope\tasymmetry\t"
                "optimum\tescaped\texact/ours\n");
    }
}

inline void FitOptimumCorpus::cleanupTestCase()
{
    m_report.close();
}

inline Outcome FitOptimumCorpus::fitOne(const QString& id, const Standards& s, const TypeInfo& t)
{
    Outcome out;
    QList<double> x, y;
    QList<unsigned char> walkReps;
    QList<double> cv, recovery, fitted;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    int result = 0;
    if (t.competitive) {
        result = m_qa.fitStandardCurveCIA(id, s.resps, s.concs, s.reps, t.type, 50, fitted, points, rSquared,
            lloq, slope, lod, cv, recovery);
        if (CurveFit* curve = m_qa.curves().value(id))
            curve->getStandardsData(y, x, walkReps);
    } else {
        QList<double> sortedDEs, sortedEPs;
        result = m_qa.fitStandardCurve(id, s.resps, s.resps, s.concs, s.reps, t.type, 50, sortedDEs,
            sortedEPs, x, y, fitted, points, rSquared, lloq, slope, lod, cv, recovery);
        for (qsizetype g = s.reps.size(); g-- > 0;)
            walkReps.append(s.reps[g]);
    }
    CurveFit* curve = m_qa.curves().value(id);
    if (result != 0 || !curve || x.isEmpty())
        return out;
    out.fitted = true;
    out.lloq = lloq;
    out.summary = m_qa.m_summary;

    Problem pr;
    pr.form = t.form;
    pr.five = t.five;
    pr.absolute = t.robust;
    pr.x.assign(x.cbegin(), x.cend());
    pr.y.assign(y.cbegin(), y.cend());
    pr.w = weightsFor(t, y, walkReps);
    pr.lowestB = 0.6 * *std::min_element(pr.y.cbegin(), pr.y.cend());
    double top = 0, bottom = 0, cm = 0, mDEP = 0, mRatio = 0;
    curve->GetFitStatistics(&top, &bottom, &cm, &mDEP, &mRatio);
    pr.crossover = cm;
    pr.box();

    // The objective at the curve the fit reports, evaluated through the stored curve.
    QList<double> predicted;
    m_qa.evaluateFittedModel(id, x, predicted);
    double ours = 0.0;
    for (size_t i = 0; i < pr.x.size(); ++i) {
        const double d = predicted.value(qsizetype(i)) - pr.y[i];
        ours += pr.w[i] * (t.robust ? std::fabs(d) : d * d);
    }
    out.ours = ours;
    if (pr.form == Form::EC50 || pr.form == Form::Standard)
        out.exact = exactObjective(pr, out.summary);

    // The model's own start is among the reference's starts: bottom, top, the EC50 clamp, slope 1.
    const Problem& last = m_lastProblem;
    if (pr.form == last.form && pr.five == last.five && pr.absolute == last.absolute
        && pr.lowestB == last.lowestB && pr.crossover == last.crossover && pr.x == last.x && pr.y == last.y
        && pr.w == last.w) {
        out.reference = m_lastReference;
        out.escaped = m_lastEscaped;
        out.optimum = m_lastOptimum;
        return out;
    }
    std::vector<OptimumReference::Full> starts = OptimumReference::startsFor(pr);
    out.reference = OptimumReference::optimum(pr, starts, &out.optimum, &out.escaped);
    m_lastProblem = pr;
    m_lastReference = out.reference;
    m_lastEscaped = out.escaped;
    m_lastOptimum = out.optimum;
    return out;
}

inline void FitOptimumCorpus::corpusData(std::initializer_list<SCTypes> typesOfRows)
{
    QTest::addColumn<int>("index");
    for (SCTypes type : typesOfRows)
        for (int i = 0; i < int(std::size(types)); ++i)
            if (types[i].type == type)
                QTest::newRow(qPrintable(QStringLiteral("type %1").arg(int(type)))) << i;
}

inline void FitOptimumCorpus::corpus()
{
    QFETCH(int, index);
    const TypeInfo& t = types[index];
    AlgConfig* config = m_qa.GetAlgConfig();
    const double limit = t.robust ? 1.01 : 1.001;
    QStringList unreadable, aboveAim, rounded;
    int fits = 0;
    for (const CorpusSet& c : std::as_const(m_corpus)) {
        if (t.competitive != c.falling)
            continue;
        // The rising fit blends; the two-component types always blend their own way.
        const int blendings = t.competitive || t.form == Form::TwoComponent ? 1 : 2;
        for (int b = OneBlending ? blendings - 1 : 0; b < blendings; ++b) {
            config->OndarSignalDetection = b == 0;
            const QString blending = t.competitive ? QStringLiteral("none")
                : t.form == Form::TwoComponent     ? QStringLiteral("two-component")
                : b == 0                           ? QStringLiteral("fixed ratio")
                                                   : QStringLiteral("default");
            const QString where = c.name + QStringLiteral(" (") + blending + QLatin1Char(')');
            const Outcome o = fitOne(QStringLiteral("corpus"), c.standards, t);
            QVERIFY2(o.fitted, qPrintable(where + QStringLiteral(": the fit failed")));
            ++fits;
            const double ratio = o.ours / std::min(o.reference, o.escaped);
            if (m_report.isOpen())
                m_report.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\t%11\t%12\t")
                                   .arg(c.name)
                                   .arg(int(t.type))
                                   .arg(blending)
                                   .arg(o.ours, 0, 'g', 10)
                                   .arg(o.reference, 0, 'g', 10)
                                   .arg(ratio, 0, 'g', 8)
                                   .arg(o.lloq, 0, 'g', 8)
                                   .arg(o.summary.bottom, 0, 'g', 8)
                                   .arg(o.summary.top, 0, 'g', 8)
                                   .arg(o.summary.EC50, 0, 'g', 8)
                                   .arg(o.summary.slope, 0, 'g', 8)
                                   .arg(o.summary.asymmetry, 0, 'g', 8)
                                   .toUtf8()
                    + QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 %8\t%9")
                          .arg(o.optimum[0], 0, 'g', 6)
                          .arg(o.optimum[1], 0, 'g', 6)
                          .arg(std::exp(o.optimum[2]), 0, 'g', 6)
                          .arg(o.optimum[3], 0, 'g', 6)
                          .arg(o.optimum[4], 0, 'g', 6)
                          .arg(std::exp(o.optimum[5]), 0, 'g', 6)
                          .arg(o.optimum[6], 0, 'g', 6)
                          .arg(o.optimum[7], 0, 'g', 6)
                          .arg(o.escaped, 0, 'g', 10)
                          .toUtf8()
                    + QStringLiteral("\t%1\n").arg(o.exact / o.ours, 0, 'g', 12).toUtf8());
            // The library reads concentrations only off a curve whose top lies above its bottom.
            if (!(o.summary.top > o.summary.bottom)) {
                unreadable.append(where);
                continue;
            }
            if (!(o.ours <= limit * std::min(o.reference, o.escaped)))
                aboveAim.append(where + QStringLiteral(": ") + QString::number(ratio, 'g', 6));
            if (!std::isnan(o.exact) && !(std::fabs(o.exact - o.ours) <= RoundingShare * o.exact))
                rounded.append(where + QStringLiteral(": exact ") + QString::number(o.exact, 'g', 10)
                    + QStringLiteral(", evaluated ") + QString::number(o.ours, 'g', 10));
        }
    }
    config->OndarSignalDetection = true;
    QVERIFY(fits > 0);
    QVERIFY2(unreadable.isEmpty() && aboveAim.isEmpty() && rounded.isEmpty(),
        qPrintable(QStringLiteral("top not above bottom: ") + unreadable.join(QStringLiteral(", "))
            + QStringLiteral("; above the aim: ") + aboveAim.join(QStringLiteral(", "))
            + QStringLiteral("; value owed to rounding: ") + rounded.join(QStringLiteral(", "))));
}
