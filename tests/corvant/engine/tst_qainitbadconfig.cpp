// Initialisation refused: log folder, missing or edited configuration. A failed initialisation
// leaves no configuration behind, so the last case loads the good one in the same process.

#include "../numeric/StreamCapture.h"
#include "InitializeFixture.h"
#include "QuantitativeAnalysisProbe.h"

#include <QTest>

using namespace InitializeFixture;

// Slots run in the order declared, and the one that loads a good configuration has to stay last:
// those before it expect GetAlgConfig() to be null. They share the temporary folder and the edited
// configuration prepared in initTestCase, but each creates its own engine object.
class tst_QaInitBadConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void logFolderCannotBeCreated();
    void refusedConfiguration_data();
    void refusedConfiguration();
    void goodConfigurationAfterRefusals();

private:
    QTemporaryDir m_dir;
    QString m_editedPath;
};

void tst_QaInitBadConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir(logFolder()).removeRecursively();
    // A signed configuration edited after signing: one digit changed, the signature copied along.
    QByteArray text = readAll(signedConfigPath());
    // The search text includes the colon and the blank, so the position right after it is the
    // first digit of the value.
    const qsizetype at = text.indexOf("\"CurveFittingMaxIters\": ");
    QVERIFY(at > 0);
    const qsizetype digit = at + qsizetype(strlen("\"CurveFittingMaxIters\": "));
    // A 9 goes down to 8 and any other digit goes up by one, so 200 would become 300 and 900 would
    // become 800. The file keeps its length and remains readable JSON, which leaves the signature
    // as the reason for refusal.
    text[digit] = text[digit] == '9' ? '8' : char(text[digit] + 1);
    m_editedPath = m_dir.filePath(QStringLiteral("alg_config.json"));
    QFile edited(m_editedPath);
    QVERIFY(edited.open(QIODevice::WriteOnly));
    edited.write(text);
    edited.close();
    QVERIFY(QFile::copy(
        QStringLiteral(TOVIRA_BIN_DIR "/alg_config.sig"), m_dir.filePath(QStringLiteral("alg_config.sig"))));
}

void tst_QaInitBadConfig::logFolderCannotBeCreated()
{
    // The data location below a plain file cannot hold a folder.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    // An empty plain file is enough. Unlike a folder without write permission, it stops the
    // creation of subfolders even for a privileged user.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/data")));
    // The folder depends on the environment, so its name is taken while the changed value is in
    // force. The expected message needs this path.
    const QString folder = logFolder();

    QuantitativeAnalysisProbe qa;
    QuantitativeAnalysisParams params;
    StreamCapture err(stderr);
    const bool ok = qa.initialize(signedConfigPath(), &params, true);
    const QByteArray text = err.text();
    // The old value returns before the first check, because a failing check leaves the function at
    // once and later slots would keep the unusable location.
    qputenv("XDG_DATA_HOME", savedHome);

    QVERIFY(!ok);
    QCOMPARE(text, "Critical: Failed to create log directory " + folder.toUtf8() + "\n");
    QVERIFY(!qa.isInitialized());
    QCOMPARE(qa.params(), nullptr);
    QVERIFY(qa.GetAlgConfig() == nullptr); // refused before the configuration was read
}

void tst_QaInitBadConfig::refusedConfiguration_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("logging");
    QTest::newRow("missing, no log") << false << false;
    QTest::newRow("edited, no log") << true << false;
    QTest::newRow("missing, log") << false << true;
    QTest::newRow("edited, log") << true << true;
}

void tst_QaInitBadConfig::refusedConfiguration()
{
    QFETCH(bool, edited);
    QFETCH(bool, logging);
    const QString path = edited ? m_editedPath : m_dir.filePath(QStringLiteral("absent.json"));
    // The file name carries the hour, so the name and the present content are taken before the
    // call. In the last row the file already holds the line written by the row before it.
    const QString criticalBefore = logFolder() + hourStamp() + QStringLiteral("--nimbro-critical.log");
    const QByteArray before = readAll(criticalBefore);

    QuantitativeAnalysisProbe qa;
    QuantitativeAnalysisParams params;
    StreamCapture err(stderr);
    const bool ok = qa.initialize(path, &params, logging);
    const QByteArray text = err.text();

    QVERIFY(!ok);
    QVERIFY(!qa.isInitialized());
    QCOMPARE(qa.params(), nullptr);
    QVERIFY(qa.GetAlgConfig() == nullptr);
    QVERIFY(qa.GetAlgLogger() == nullptr);
    // Only the end is compared here, since an edited file first produces the signature message.
    // For a missing file the critical line is the entire output.
    QVERIFY2(text.endsWith("Critical: Failed to get configuration instance for " + path.toUtf8() + "\n"),
        text.constData());
    if (edited)
        QVERIFY(text.startsWith("Failed to check signature for config file: " + path.toUtf8()));
    else
        QCOMPARE(text, "Critical: Failed to get configuration instance for " + path.toUtf8() + "\n");

    if (!logging) {
        QCOMPARE(readAll(criticalBefore), before); // no critical line without a log
        return;
    }
    // The hour may change during the call. If no file exists under the new stamp, the line went to
    // the earlier one: written at 10:59 and checked at 11:00, it is found under hour 10.
    QString critical = logFolder() + hourStamp() + QStringLiteral("--nimbro-critical.log");
    if (!QFile::exists(critical))
        critical = criticalBefore;
    const QByteArray all = readAll(critical);
    QVERIFY2(all.startsWith(before), "the critical file is appended to");
    // Cutting off the earlier content leaves what this call added, which must be exactly one line.
    const QByteArray added = all.mid(before.size());
    QCOMPARE(added.count('\n'), 1);
    const QByteArray tail
        = ":  Critical error in creating alg config obj, locating or parssing alg config file, "
        + path.toUtf8() + "\n";
    QVERIFY2(added.endsWith(tail), added.constData());
    // Qt's text date, a blank and the text time before ": ".
    const QByteArray when = added.left(added.size() - tail.size());
    // The text date contains blanks itself, so only the last piece is the time. The date is
    // checked at the start of the whole prefix instead.
    const QList<QByteArray> parts = when.split(' ');
    QVERIFY(parts.size() >= 2);
    QVERIFY(when.startsWith(QDate::currentDate().toString(Qt::TextDate).toUtf8()));
    QVERIFY(QTime::fromString(QString::fromUtf8(parts.last()), Qt::TextDate).isValid());
}

void tst_QaInitBadConfig::goodConfigurationAfterRefusals()
{
    QuantitativeAnalysisProbe qa;
    QuantitativeAnalysisParams params;
    // The refusal comes first on purpose: it shows that a failed attempt does not block a later
    // one with the same object and settings.
    QVERIFY(qa.initialize(m_editedPath, &params, false) == false);
    // The same object may try again.
    QVERIFY(qa.initialize(signedConfigPath(), &params, false));
    QVERIFY(qa.isInitialized());
    QVERIFY(qa.GetAlgConfig() != nullptr);
}

QTEST_GUILESS_MAIN(tst_QaInitBadConfig)
#include "tst_qainitbadconfig.moc"
