/*
 * Exercises AlgConfig::loadConfigFile and checkSignature with files on disk and the project's
 * signing tool. The tests write JSON into one temporary folder, have it signed through
 * AlgTestFiles, then load it and compare members or the text sent to standard error. Together they
 * fix the loader's contract: the signature beside the file must match exactly, a wrongly typed or
 * missing key reads as zero or empty without an error, and a refused file leaves the object as it
 * was. The default configuration of the build is checked both as raw JSON against a table of keys
 * and as loaded values.
 */
#include "AlgConfig.h"
#include "AlgTestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace AlgTestFiles;

Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<double>)

namespace {

// A configuration holding one key: section may name an inner object as "outer|inner".
QByteArray oneKey(const QString& section, const QString& key, const QByteArray& literal)
{
    // The literal goes in as raw JSON, so a row chooses the type as well as the value: 5000 with
    // and without quotes are different inputs.
    QByteArray body = "\"" + key.toUtf8() + "\": " + literal;
    // Splitting an empty string would give one empty name and so wrap the key in a nameless
    // section; the test for it leaves the key at the top level.
    const QStringList path = section.isEmpty() ? QStringList() : section.split(QLatin1Char('|'));
    // Wrapping runs from the innermost section outwards: section A|B, key k and literal 1 give
    // {"A": {"B": {"k": 1}}}.
    for (auto it = path.crbegin(); it != path.crend(); ++it)
        body = "\"" + it->toUtf8() + "\": {" + body + "}";
    return "{" + body + "}";
}

// Lets a data row name the member it checks. A name without a branch here gives an invalid
// QVariant, which matches no expected value, so a row for a new member fails until its branch is
// added.
QVariant memberValue(const AlgConfig& c, const QString& member)
{
    if (member == "Version")
        return c.Version;
    if (member == "LogFile")
        return c.LogFile;
    if (member == "CurveFittingMaxIters")
        return c.CurveFittingMaxIters;
    if (member == "CurveFittingMaxTol")
        return c.CurveFittingMaxTol;
    if (member == "LLOQCalculationDir")
        return c.LLOQCalculationDir;
    if (member == "OndarSignalDetection")
        return c.OndarSignalDetection;
    if (member == "CountsForTBEsMax")
        return c.CountsForTBEsMax;
    if (member == "MultiscaleExtractionScales")
        return QVariant::fromValue(c.MultiscaleExtractionScales);
    if (member == "ZScanScals")
        return QVariant::fromValue(c.ZScanScals);
    if (member == "calibBackgroundDE")
        return c.calibBackgroundDE;
    if (member == "calibSlopeDEperfM")
        return c.calibSlopeDEperfM;
    if (member == "calibPrecisionCV")
        return c.calibPrecisionCV;
    return QVariant();
}

// Every key of the file format with the JSON form it must have in a complete configuration.
struct KeyForm
{
    const char* path; // sections and key joined by '|'
    const char* kind; // int, double, flag, string, ints, doubles
};

// The bar can separate the names because no section or key contains it, while a slash occurs in
// Slope(DE/fM). A key added to the format needs a row here and a new count in
// defaultConfigurationIsCompleteAndSigned.
const KeyForm kAllKeys[] = {
    { "Version", "string" },
    { "LogFile", "string" },
    { "Analysis Parameters|MinimumNumBins", "int" },
    { "Analysis Parameters|AnalysisBinTime", "int" },
    { "Analysis Parameters|RebinIfNeeded", "flag" },
    { "Analysis Parameters|BaselineNoise", "double" },
    { "Analysis Parameters|SampleNoiseWeight", "double" },
    { "Analysis Parameters|NumOfSigma", "double" },
    { "Analysis Parameters|OndarSignalDetection", "flag" },
    { "Analysis Parameters|NormalizeWellScanTimeInSeconds", "int" },
    { "Analysis Parameters|BSDForDE", "flag" },
    { "Analysis Parameters|BSDThreshCoef", "double" },
    { "More Analysis Controls|DeadTimeInNanoSec", "int" },
    { "More Analysis Controls|DeadTimeCorrExp", "double" },
    { "More Analysis Controls|TimeBetweenEventsOn", "flag" },
    { "More Analysis Controls|TBE_ExponentialFitOn", "flag" },
    { "More Analysis Controls|TBE_HistBins", "int" },
    { "More Analysis Controls|Counts_For_TBEs<=", "int" },
    { "More Analysis Controls|DEs_For_Threshold", "int" },
    { "More Analysis Controls|OndarNoiseEstimation", "flag" },
    { "More Analysis Controls|OndarBkgDistNoiseEst", "flag" },
    { "More Analysis Controls|TemporalAnalysisResolution", "int" },
    { "More Analysis Controls|FixedDeEpBlend", "flag" },
    { "More Analysis Controls|MultiscaleSignalExtraction", "flag" },
    { "More Analysis Controls|MultiscaleExtractionScales", "ints" },
    { "More Analysis Controls|QuillonAnalysisEnabled", "flag" },
    { "WellScan AdaptCtrl Parameters|SimulatedEarlyTerminationEnabled", "flag" },
    { "WellScan AdaptCtrl Parameters|IRQMultiplesForSignalThresholding", "double" },
    { "WellScan AdaptCtrl Parameters|TerminatingThresholdDetectedEvents", "int" },
    { "WellScan AdaptCtrl Parameters|MinimumDetectedEventsForAdaptiveET", "int" },
    { "WellScan AdaptCtrl Parameters|DEsPerSecPtsForComputing", "int" },
    { "WellScan AdaptCtrl Parameters|DEsPerSecCvOrSlopeChangeThres", "double" },
    { "CurveFitting Parameters|CurveFittingMaxIters", "int" },
    { "CurveFitting Parameters|CurveFittingMaxTol", "double" },
    { "CurveFitting Parameters|SlopeLODDEThreshold", "int" },
    { "CurveFitting Parameters|LLOQCalculationDir", "flag" },
    { "CurveFitting Parameters|WideDRTopWeightAdj", "double" },
    { "CurveFitting Parameters|ParallelEquivForRP", "double" },
    { "ZScan Parameters|ZScanReBinNum", "int" },
    { "ZScan Parameters|ZScanFilterWS", "int" },
    { "ZScan Parameters|OuterBottomHint", "int" },
    { "ZScan Parameters|BottomThicknessHint", "int" },
    { "ZScan Parameters|SNRThrCoe", "double" },
    { "ZScan Parameters|SigStrThr", "double" },
    { "ZScan Parameters|ZScanScals", "doubles" },
    { "Defect Parameters|DetectBead", "flag" },
    { "Defect Parameters|DetectPhaseDist", "flag" },
    { "Defect Parameters|BeadThr_EFF1", "double" },
    { "Defect Parameters|BeadThr_EFF2", "double" },
    { "Defect Parameters|BeadCountThreshold", "int" },
    { "Defect Parameters|AvgFilterWidth", "int" },
    { "Defect Parameters|GuardBandWidth", "int" },
    { "Defect Parameters|OutlierMultiplesForBrightBins", "double" },
    { "Defect Parameters|PhaseDistThr", "double" },
    { "Defect Parameters|LFilterWidth", "int" },
    { "Defect Parameters|LFilterWCoef", "double" },
    { "Defect Parameters|DetectMultiscaleDefect", "flag" },
    { "Defect Parameters|MSDSkewnessAdjCoefs", "doubles" },
    { "NOVRAX Parameters|Calibrator Plate Spec|Background(DE)", "int" },
    { "NOVRAX Parameters|Calibrator Plate Spec|Slope(DE/fM)", "double" },
    { "NOVRAX Parameters|Calibrator Plate Spec|LOD(fM)", "double" },
    { "NOVRAX Parameters|Calibrator Plate Spec|Precision(CV)", "double" },
};

// JSON has one number type, so 5000 and 5e3 are alike and only a fraction marks a value as not
// whole. The range of int is not tested.
bool isWholeNumber(const QJsonValue& v)
{
    return v.isDouble() && v.toDouble() == std::floor(v.toDouble());
}

// Judges the raw JSON more strictly than the loader does: a flag must be 0 or 1 here, though the
// loader takes 0.5 as true. A missing key arrives as an undefined value, which fits no kind, and
// an unknown kind is refused too, so a misspelt table entry shows up as a failure.
bool hasForm(const QJsonValue& v, const QByteArray& kind)
{
    if (kind == "string")
        return v.isString() && !v.toString().isEmpty();
    if (kind == "int")
        return isWholeNumber(v);
    if (kind == "flag")
        return v.isDouble() && (v.toDouble() == 0.0 || v.toDouble() == 1.0);
    if (kind == "double")
        return v.isDouble();
    if (kind == "ints" || kind == "doubles") {
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.isEmpty())
            return false;
        for (const QJsonValue& e : a)
            if (kind == "ints" ? !isWholeNumber(e) : !e.isDouble())
                return false;
        return true;
    }
    return false;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows of its
// namesake. They share m_dir, which lasts for the whole run, so the tests use different file names
// or write their files anew before loading.
class TestAlgConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Runs before the tests; when it fails Qt Test runs none of them, so they can rely on the
    // folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The configuration the build puts beside the program: complete, signed and fit for a run.
    void defaultConfigurationIsCompleteAndSigned()
    {
        const QString configPath = QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json");
        const QByteArray bytes = readFile(configPath);
        QCOMPARE(bytes, readFile(QStringLiteral(TOVIRA_SOURCE_DIR "/config/alg_config.json")));
        const QByteArray sig = readFile(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.sig"));
        QVERIFY2(
            QRegularExpression("^[0-9a-f]{32}$").match(QString::fromLatin1(sig)).hasMatch(), sig.constData());

        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        int keysInFile = 0;
        // Counts the entries at the top level that are not sections. The 2 expected below are
        // Version and LogFile, so a setting placed outside its section is caught.
        for (auto it = root.begin(); it != root.end(); ++it)
            keysInFile += it->isObject() ? 0 : 1;
        for (const KeyForm& form : kAllKeys) {
            const QStringList parts = QString::fromUtf8(form.path).split(QLatin1Char('|'));
            QJsonObject object = root;
            // A missing section becomes an empty object instead of stopping the walk, so the
            // failure is reported at hasForm with the full path of the key.
            for (int i = 0; i + 1 < parts.size(); ++i)
                object = object.value(parts[i]).toObject();
            QVERIFY2(hasForm(object.value(parts.last()), form.kind), form.path);
        }
        QCOMPARE(int(std::size(kAllKeys)), 62);
        QCOMPARE(keysInFile, 2);

        AlgConfig config;
        // A failing QVERIFY in the lambda leaves only the lambda, so captureStderr still puts the
        // stream back. The empty result then shows that a good file loads without a message.
        QByteArray err = captureStderr([&] { QVERIFY(config.loadConfigFile(configPath)); });
        QCOMPARE(err, QByteArray());
        // Values that would silently disable or break processing when zero or empty.
        QVERIFY(!config.LogFile.isEmpty());
        // Bin times are multiples of 10 from 10 upwards: 10 and 40 pass, 0 and 25 fail. The scales
        // below follow the same rule.
        QVERIFY(config.AnalysisBinTime >= 10 && config.AnalysisBinTime % 10 == 0);
        QVERIFY(config.MinimumNumBins > 0);
        QVERIFY(config.NumOfSigma > 0.0);
        QVERIFY(config.SampleNoiseWeight >= 0.0 && config.SampleNoiseWeight <= 1.0);
        QVERIFY(config.MultiscaleSignalExtraction);
        QVERIFY(!config.MultiscaleExtractionScales.isEmpty());
        QVERIFY(config.MultiscaleExtractionScales.contains(40));
        for (int scale : std::as_const(config.MultiscaleExtractionScales))
            QVERIFY(scale >= 10 && scale % 10 == 0);
        QVERIFY(config.AvgFilterWidth > 0 && config.GuardBandWidth > 0 && config.LFilterWidth > 0);
        QVERIFY(config.ZScanFilterWS >= 1 && config.ZScanReBinNum >= 1);
        QVERIFY(!config.ZScanScals.isEmpty());
        // The size comes first because at(2) needs at least three elements; a failed QVERIFY
        // returns before that line is reached.
        QVERIFY(config.MSDSkewnessAdjCoefs.size() >= 4);
        QVERIFY(config.MSDSkewnessAdjCoefs.at(2) != 0.0);
        QVERIFY(config.IRQMultiplesForSignalThresholding > 0.0);
        QVERIFY(config.OutlierMultiplesForBrightBins > 0.0);
        QVERIFY(config.DEsPerSecPtsForComputing >= 3);
        QVERIFY(config.CurveFittingMaxIters >= 2000);
        QVERIFY(config.CurveFittingMaxTol > 0.0 && config.CurveFittingMaxTol <= 1e-5);
        QVERIFY(config.ParallelEquivForRP > 0.0 && config.ParallelEquivForRP < 1.0);
        QVERIFY(config.CountsForTBEsMax >= 1);
    }

    // Each row is a file with at most one setting, the member to look at and the value it must
    // have. The rows state the rule that a value of the wrong type gives the zero or empty value
    // of its member, without conversion.
    void readRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");
        const QString cf = "CurveFitting Parameters";
        const QString mc = "More Analysis Controls";
        const QString cal = "NOVRAX Parameters|Calibrator Plate Spec";
        const QString iters = "CurveFittingMaxIters";
        QTest::newRow("int whole") << oneKey(cf, iters, "5000") << iters << QVariant(5000);
        QTest::newRow("int exponent form") << oneKey(cf, iters, "5e3") << iters << QVariant(5000);
        QTest::newRow("int negative") << oneKey(cf, iters, "-3") << iters << QVariant(-3);
        // A fraction is neither cut nor rounded: 5000.5 gives 0, not 5000.
        QTest::newRow("int with fraction") << oneKey(cf, iters, "5000.5") << iters << QVariant(0);
        QTest::newRow("int as string") << oneKey(cf, iters, "\"5000\"") << iters << QVariant(0);
        // 3e9 exceeds the int maximum of 2147483647 and gives 0 instead of a wrapped or clamped
        // number.
        QTest::newRow("int beyond range") << oneKey(cf, iters, "3e9") << iters << QVariant(0);
        QTest::newRow("int literal true") << oneKey(cf, iters, "true") << iters << QVariant(0);
        QTest::newRow("int null") << oneKey(cf, iters, "null") << iters << QVariant(0);
        QTest::newRow("int missing") << oneKey(cf, "Other", "5000") << iters << QVariant(0);
        // A key is looked up in its own section only; the same name elsewhere is ignored.
        QTest::newRow("int in wrong section") << oneKey(mc, iters, "5000") << iters << QVariant(0);
        QTest::newRow("section not an object")
            << QByteArray("{\"CurveFitting Parameters\": 5000}") << iters << QVariant(0);
        QTest::newRow("key named with symbols")
            << oneKey(mc, "Counts_For_TBEs<=", "3") << "CountsForTBEsMax" << QVariant(3);

        const QString dir = "LLOQCalculationDir";
        QTest::newRow("flag 1") << oneKey(cf, dir, "1") << dir << QVariant(true);
        QTest::newRow("flag 0") << oneKey(cf, dir, "0") << dir << QVariant(false);
        // Flags do not follow the int rule, by which 0.5 would give 0: a number other than zero is
        // true.
        QTest::newRow("flag fraction") << oneKey(cf, dir, "0.5") << dir << QVariant(true);
        QTest::newRow("flag negative") << oneKey(cf, dir, "-2") << dir << QVariant(true);
        // The JSON literal true is not a number and therefore reads as false; a flag has to be
        // written as a number.
        QTest::newRow("flag literal true") << oneKey(cf, dir, "true") << dir << QVariant(false);
        QTest::newRow("flag literal false") << oneKey(cf, dir, "false") << dir << QVariant(false);
        QTest::newRow("flag as string") << oneKey(cf, dir, "\"1\"") << dir << QVariant(false);
        QTest::newRow("flag other section") << oneKey("Analysis Parameters", "OndarSignalDetection", "1")
                                            << "OndarSignalDetection" << QVariant(true);

        const QString tol = "CurveFittingMaxTol";
        QTest::newRow("double") << oneKey(cf, tol, "1e-6") << tol << QVariant(1e-6);
        QTest::newRow("double from whole number") << oneKey(cf, tol, "7") << tol << QVariant(7.0);
        QTest::newRow("double as string") << oneKey(cf, tol, "\"0.1\"") << tol << QVariant(0.0);
        QTest::newRow("double as array") << oneKey(cf, tol, "[0.1]") << tol << QVariant(0.0);

        QTest::newRow("string") << oneKey(QString(), "Version", "\"2.0\"") << "Version"
                                << QVariant(QString("2.0"));
        QTest::newRow("string as number")
            << oneKey(QString(), "Version", "2") << "Version" << QVariant(QString());
        QTest::newRow("string in a section")
            << oneKey(cf, "Version", "\"2.0\"") << "Version" << QVariant(QString());
        QTest::newRow("log file name")
            << oneKey(QString(), "LogFile", "\"my.log\"") << "LogFile" << QVariant(QString("my.log"));

        const QString scales = "MultiscaleExtractionScales";
        // A bad element becomes 0 and keeps its place, so later elements do not move up: 20.5, the
        // string and true give the three zeros, and the last 40 stays at index 4.
        QTest::newRow("int list") << oneKey(mc, scales, "[10, 20.5, \"40\", true, 40]") << scales
                                  << QVariant::fromValue(QList<int> { 10, 0, 0, 0, 40 });
        QTest::newRow("int list empty")
            << oneKey(mc, scales, "[]") << scales << QVariant::fromValue(QList<int>());
        QTest::newRow("int list not an array")
            << oneKey(mc, scales, "40") << scales << QVariant::fromValue(QList<int>());
        QTest::newRow("double list") << oneKey("ZScan Parameters", "ZScanScals", "[1, 2.5, null, -3e-2]")
                                     << "ZScanScals"
                                     << QVariant::fromValue(QList<double> { 1.0, 2.5, 0.0, -0.03 });

        QTest::newRow("inner object int")
            << oneKey(cal, "Background(DE)", "12") << "calibBackgroundDE" << QVariant(12);
        QTest::newRow("inner object int with fraction")
            << oneKey(cal, "Background(DE)", "12.5") << "calibBackgroundDE" << QVariant(0);
        QTest::newRow("inner object double")
            << oneKey(cal, "Slope(DE/fM)", "2.5") << "calibSlopeDEperfM" << QVariant(2.5);
        // One level too high: the key is in the outer section but not in Calibrator Plate Spec,
        // where it is looked up.
        QTest::newRow("inner key outside its object")
            << oneKey("NOVRAX Parameters", "Precision(CV)", "15") << "calibPrecisionCV" << QVariant(0.0);
    }

    void readRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);
        const QString file = path(QStringLiteral("rules.json"));
        QVERIFY(writeSigned(file, json));
        AlgConfig config;
        // Loading has to succeed for the wrongly typed rows as well, because a wrong type in them
        // is no ground for refusing the file.
        QVERIFY(config.loadConfigFile(file));
        QCOMPARE(memberValue(config, member), expected);
    }

    void emptyObjectLoadsAsAllZero()
    {
        const QString file = path(QStringLiteral("empty.json"));
        QVERIFY(writeSigned(file, "{}"));
        AlgConfig config;
        // Old values are planted so that the zeros below prove a reset: a successful load also
        // clears members whose keys are absent from the file.
        config.Version = QStringLiteral("stale");
        config.ParallelEquivForRP = 0.9;
        config.ZScanScals = { 1.0 };
        QVERIFY(config.loadConfigFile(file));
        QCOMPARE(config.Version, QString());
        QCOMPARE(config.LogFile, QString());
        QCOMPARE(config.CurveFittingMaxIters, 0);
        QCOMPARE(config.ParallelEquivForRP, 0.0);
        QCOMPARE(config.LLOQCalculationDir, false);
        QVERIFY(config.ZScanScals.isEmpty());
        QVERIFY(config.MultiscaleExtractionScales.isEmpty());
        QCOMPARE(config.calibLODfM, 0.0);
    }

    void windowsLineEndsReadAsLineFeeds()
    {
        const QByteArray text = "{\n  \"Version\": \"w\",\n  \"CurveFitting Parameters\": "
                                "{\"CurveFittingMaxIters\": 7000}\n}\n";
        const QString file = path(QStringLiteral("crlf.json"));
        QVERIFY(writeSigned(file, text));
        QByteArray crlf = text;
        crlf.replace("\n", "\r\n");
        // The file is written without signing it again. The signature was made for the text with
        // plain line feeds and still has to match, which it can only do if CR LF is turned into LF
        // before the check.
        QVERIFY(writeFile(file, crlf));
        AlgConfig config;
        QVERIFY(config.loadConfigFile(file));
        QCOMPARE(config.Version, QStringLiteral("w"));
        QCOMPARE(config.CurveFittingMaxIters, 7000);
    }

    void signatureNameDropsLastFiveCharacters()
    {
        const QString file = path(QStringLiteral("algorithm.conf"));
        // The name algorithm.conf without its last 5 characters is algorithm, and .sig is added to
        // that. The count fits .json and .conf alike.
        QVERIFY(writeSigned(file, "{\"Version\": \"conf\"}"));
        QVERIFY(QFile::exists(path(QStringLiteral("algorithm.sig"))));
        AlgConfig config;
        QVERIFY(config.loadConfigFile(file));
        QCOMPARE(config.Version, QStringLiteral("conf"));
        // Removing exactly this file makes the same load fail, which proves that the loader needs
        // it and derives the same name as the signing tool.
        QVERIFY(QFile::remove(path(QStringLiteral("algorithm.sig"))));
        QVERIFY(!AlgConfig().loadConfigFile(file));
    }

    void nonAsciiFolderAndText()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Müller Ångström")));
        const QString file = path(QStringLiteral("Müller Ångström/alg_config.json"));
        QVERIFY(writeSigned(file, QStringLiteral("{\"Version\": \"größe µ\"}").toUtf8()));
        AlgConfig config;
        QVERIFY(config.loadConfigFile(file));
        QCOMPARE(config.Version, QStringLiteral("größe µ"));
    }

    void checkSignature()
    {
        const QString file = path(QStringLiteral("sig.json"));
        const QString text = QStringLiteral("{\"Version\": \"s\"}");
        QVERIFY(writeSigned(file, text.toUtf8()));
        // The digest comes from the signing tool, so the tool's result and the calculation in
        // checkSignature are tested against each other.
        const QString digest = QString::fromLatin1(readFile(path(QStringLiteral("sig.sig"))));
        QCOMPARE(digest.size(), 32);
        QVERIFY(AlgConfig::checkSignature(text, digest));
        // The comparison is exact: capitals, an added line feed, a missing last digit or one more
        // space in the text are each enough to refuse.
        QVERIFY(!AlgConfig::checkSignature(text, digest.toUpper()));
        QVERIFY(!AlgConfig::checkSignature(text, digest + QLatin1Char('\n')));
        QVERIFY(!AlgConfig::checkSignature(text, digest.left(31)));
        QVERIFY(!AlgConfig::checkSignature(text + QLatin1Char(' '), digest));
        QVERIFY(!AlgConfig::checkSignature(text, QString()));
    }

    void refused_data()
    {
        // Names the change that refused() makes after signing. Without a name the signed file
        // stays as it is, so the load must fail because of its content.
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QByteArray>("content");
        // %1 configuration path, %2 signature path, %3 signature text as read.
        QTest::addColumn<QString>("expectedError");
        // Set where the message goes on after the offset with details that the test leaves open.
        QTest::addColumn<bool>("prefixOnly");

        const QByteArray good = "{\"Version\": \"good\", \"LogFile\": \"a.log\"}";
        const QString sigError = "Failed to check signature for config file: %1 and sig file %2 and sig %3\n";
        QTest::newRow("edited after signing") << "edit" << good << sigError << false;
        QTest::newRow("signature with line feed") << "sig-lf" << good << sigError << false;
        QTest::newRow("signature with CR LF") << "sig-crlf" << good << sigError << false;
        QTest::newRow("signature in upper case") << "sig-upper" << good << sigError << false;
        // This row and the next two expect a failed load that writes nothing to standard error.
        QTest::newRow("missing signature") << "no-sig" << good << QString() << false;
        QTest::newRow("missing configuration") << "no-config" << good << QString() << false;
        QTest::newRow("empty configuration") << "empty" << good << QString() << false;
        // The tail of a text with multi-byte characters is signed as well.
        QTest::newRow("non-ASCII text edited at its end")
            << "edit-tail" << QStringLiteral("{\"Version\": \"äöüßéèêàçñ\", \"LogFile\": \"x.log\"}").toUtf8()
            << sigError << false;
        QTest::newRow("signed text that is not JSON") << "" << QByteArray("{\"Version\": \"v\", ")
                                                      << "Failed to parse config file: %1 at offset" << true;
        QTest::newRow("signed JSON array")
            << "" << QByteArray("[1, 2]") << "Failed to parse config file: %1 holds no JSON object\n"
            << false;
        const QString nameError
            = "Invalid LogFile name in config file: %1: \"NAME\" is not a plain file name\n";
        QTest::newRow("log name with slash") << "" << QByteArray("{\"LogFile\": \"../../evil.log\"}")
                                             << QString(nameError).replace("NAME", "../../evil.log") << false;
        // Four backslashes in the source are two in the JSON and one in the name, so the message
        // shows one.
        QTest::newRow("log name with backslash")
            << "" << QByteArray("{\"LogFile\": \"sub\\\\evil.log\"}")
            << QString(nameError).replace("NAME", "sub\\evil.log") << false;
        QTest::newRow("log name with dots")
            << "" << QByteArray("{\"LogFile\": \"..\"}") << QString(nameError).replace("NAME", "..") << false;
    }

    // A refused file reports as the format prescribes and leaves an already loaded object as it was.
    void refused()
    {
        QFETCH(QString, tamper);
        QFETCH(QByteArray, content);
        QFETCH(QString, expectedError);
        QFETCH(bool, prefixOnly);

        const QString file = path(QStringLiteral("refused.json"));
        const QString sigFile = path(QStringLiteral("refused.sig"));
        // Files of the previous row are removed so that they cannot hide a failed write or signing
        // in this one.
        QFile::remove(file);
        QFile::remove(sigFile);
        QVERIFY(writeSigned(file, content));
        const QByteArray digest = readFile(sigFile);
        if (tamper == "edit") {
            QVERIFY(writeFile(file, QByteArray(content).replace("good", "goad")));
        } else if (tamper == "edit-tail") {
            // The ten accented letters take two bytes each, so the text has 10 more bytes than
            // characters. A signature over only as many bytes as there are characters would miss
            // the last 10, and x.log lies in them.
            QVERIFY(writeFile(file, QByteArray(content).replace("x.log", "y.log")));
        } else if (tamper == "sig-lf") {
            QVERIFY(writeFile(sigFile, digest + "\n"));
        } else if (tamper == "sig-crlf") {
            QVERIFY(writeFile(sigFile, digest + "\r\n"));
        } else if (tamper == "sig-upper") {
            QVERIFY(writeFile(sigFile, digest.toUpper()));
        } else if (tamper == "no-sig") {
            QVERIFY(QFile::remove(sigFile));
        } else if (tamper == "no-config") {
            QVERIFY(QFile::remove(file));
        } else if (tamper == "empty") {
            QVERIFY(writeFile(file, QByteArray()));
        }
        // What the loader reads of the signature: text mode turns CR LF into LF.
        const QString sigText
            = QString::fromUtf8(readFile(sigFile)).replace(QLatin1String("\r\n"), QLatin1String("\n"));

        const QString before = path(QStringLiteral("before.json"));
        QVERIFY(writeSigned(before, "{\"Version\": \"before\", \"LogFile\": \"before.log\"}"));
        AlgConfig config;
        QVERIFY(config.loadConfigFile(before));

        // Starts as true because captureStderr returns without calling the lambda when it has no
        // capture file; the test must fail then.
        bool loaded = true;
        const QByteArray err = captureStderr([&] { loaded = config.loadConfigFile(file); });
        QVERIFY(!loaded);
        // Unlike arg, replace accepts a template that lacks some of the markers without printing a
        // warning.
        const QByteArray expected = QString(expectedError)
                                        .replace("%1", file)
                                        .replace("%2", sigFile)
                                        .replace("%3", sigText)
                                        .toUtf8();
        if (prefixOnly)
            QVERIFY2(err.startsWith(expected), err.constData());
        else
            QCOMPARE(err, expected);
        // A refused load must change nothing, even in the rows whose JSON parses and is turned
        // down only for its log name.
        QCOMPARE(config.Version, QStringLiteral("before"));
        QCOMPARE(config.LogFile, QStringLiteral("before.log"));
    }
};

// Creates a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAlgConfig)
#include "tst_algconfig.moc"
