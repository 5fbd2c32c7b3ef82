/*
 * Checks CNoSecurityPolicy, the policy that asks for no login and grants each permission but
 * refuses to log in or sign. The larger part covers its file access: reading resources and local
 * files, replacing a file completely or not at all, copying without overwriting, and handing out
 * unopened files. Most tests build a policy of their own, but the message handler, the environment
 * and the file dialog provider belong to the whole process, so the tests that change them also set
 * them back. Some tests share one temporary folder, while the write tests use fresh ones whose
 * full listing they can compare.
 */
#include "CNoSecurityPolicy.h"
#include "WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Global because a Qt message handler is a plain function without a context argument, so it has
// nowhere else to put what it sees.
QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages.append(message);
}

} // namespace

class TestCNoSecurityPolicy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void answersAsTheBuiltInPolicy()
    {
        CNoSecurityPolicy policy;
        QVERIFY(!policy.isLoginRequired());
        QVERIFY(!policy.isSecure());
        // False does not mean that access is denied: no login is required, so there is nothing to
        // log in to, and logout() answers the same way.
        QVERIFY(!policy.login(QStringLiteral("user"), QStringLiteral("password")));
        QVERIFY(!policy.logout());
        QVERIFY(!policy.signFile(QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("/tmp/x"),
            QStringLiteral("Approved")));
        QCOMPARE(policy.screenTimeoutMinutes(), 0);
        QVERIFY(policy.computerName().isEmpty());
        // The address is dropped: serverUrl() stays empty even after one was set.
        policy.setServerUrl(QStringLiteral("https://server"));
        QVERIFY(policy.serverUrl().isEmpty());
    }

    void castsThroughTheInterface()
    {
        CNoSecurityPolicy policy;
        // Going through QObject* hides the real type, so the cast has to rely on the meta-object
        // data as it would for a plugin.
        QObject* object = &policy;
        SecurityPolicy* viaClass = qobject_cast<SecurityPolicy*>(object);
        QVERIFY(viaClass);
        QCOMPARE(static_cast<SecurityPolicy*>(&policy), viaClass);
        QVERIFY(object->inherits("SecurityPolicy") || policy.qt_metacast(SecurityPolicy_iid));
        // Compared as void*, so the raw addresses must match. A metacast that returned a pointer
        // to another base part of the object would fail here.
        QCOMPARE(policy.qt_metacast(SecurityPolicy_iid), static_cast<void*>(viaClass));
        QCOMPARE(policy.qt_metacast("SecurityPolicy"), static_cast<void*>(viaClass));
    }

    void grantsEveryPermission_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("run tests") << int(SecurityPolicy::RunTests);
        QTest::newRow("exclude data") << int(SecurityPolicy::ExcludeData);
        QTest::newRow("edit layout") << int(SecurityPolicy::EditLayout);
        QTest::newRow("analyse data") << int(SecurityPolicy::AnalyzeData);
        // The last two rows lie outside the named permissions and show that the answer does not
        // depend on knowing the code.
        QTest::newRow("unknown code") << 101;
        QTest::newRow("negative") << -1;
    }
    void grantsEveryPermission()
    {
        QFETCH(int, code);
        CNoSecurityPolicy policy;
        QVERIFY(policy.hasPermission(code));
    }

    // The account comes from the operating system, so a changed environment cannot fake it.
    void userNameIsTheAccountNotTheEnvironment()
    {
        // "id -un" prints the name of the effective user and serves as an independent reference;
        // without the command the test is skipped, not failed.
        QProcess id;
        id.start(QStringLiteral("id"), { QStringLiteral("-un") });
        if (!id.waitForFinished(5000) || id.exitCode() != 0)
            QSKIP("id is not available");
        const QString account = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();

        const QByteArray savedUser = qgetenv("USER");
        // Both variables are changed before the policy is created, so neither its constructor nor
        // userName() can see the real name there.
        qputenv("USERNAME", "someone-else");
        qputenv("USER", "someone-else");
        CNoSecurityPolicy policy;
        const QString name = policy.userName();
        // The environment is reset before the comparison because a failing QCOMPARE returns at
        // once and would leave the false name to later tests.
        qunsetenv("USERNAME");
        qputenv("USER", savedUser);
        QCOMPARE(name, account);
    }

    void readsResourcesAndLocalFiles()
    {
        CNoSecurityPolicy policy;
        const QByteArray rules
            = policy.readFile(QUrl(QStringLiteral("qrc:/configFiles/dataDisplayRules.json")));
        // The compiled-in resource must equal the file in the source tree byte for byte.
        // TOVIRA_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
        // time.
        QFile source(QStringLiteral(TOVIRA_SOURCE_DIR "/tovira/resources/configFiles/dataDisplayRules.json"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(rules, source.readAll());
        QVERIFY(QJsonDocument::fromJson(rules).object().contains(QStringLiteral("defaults")));

        const QString path = m_dir.filePath(QStringLiteral("local.bin"));
        QFile local(path);
        QVERIFY(local.open(QIODevice::WriteOnly));
        // The length is given because the data starts with a zero byte, which would end a C string
        // at once: two control bytes and the five letters of "local" make 7.
        local.write("\x00\x01local", 7);
        // Closing flushes the buffer; before that the policy might read an empty file.
        local.close();
        QCOMPARE(policy.readFile(QUrl::fromLocalFile(path)), QByteArray("\x00\x01local", 7));
        QVERIFY(policy.fileExists(QUrl::fromLocalFile(path)));

        // A missing file reads as empty data, just like an empty file, so fileExists() is needed
        // to tell them apart.
        QVERIFY(policy.readFile(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing")))).isEmpty());
        QVERIFY(policy.readFile(QUrl(QStringLiteral("qrc:/no/such/resource"))).isEmpty());
        QVERIFY(!policy.fileExists(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing")))));
    }

    void writesWholeFilesOrNothing()
    {
        CNoSecurityPolicy policy;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("written.tovira"));
        QVERIFY(policy.writeFile(QUrl::fromLocalFile(path), QByteArray("first version")));
        // The second text is shorter on purpose. Writing its 6 bytes over the 13 of "first
        // version" without truncating would leave "secondversion".
        QVERIFY(policy.writeFile(QUrl::fromLocalFile(path), QByteArray("second")));
        QCOMPARE(policy.readFile(QUrl::fromLocalFile(path)), QByteArray("second"));

        const QString missingFolder = dir.filePath(QStringLiteral("no-such-folder"));
        QVERIFY(!policy.writeFile(
            QUrl::fromLocalFile(missingFolder + QStringLiteral("/x.tovira")), QByteArray("data")));
        // The policy must not create missing folders on the way to a file.
        QVERIFY(!QFileInfo::exists(missingFolder));
        // Hidden entries are listed too, so a leftover temporary file would show up whatever its
        // name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("written.tovira") });
    }

    // A write that cannot take every byte leaves the file as it was, byte for byte, says why, and
    // leaves nothing of its own behind; one that fits replaces the file.
    void failedWriteKeepsTheFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("reason");
        // Room is in bytes and the new content has 9728: 9727 must fail for a single missing byte,
        // while 9728 is just enough. The reason is the errno value whose text the error message
        // must contain, 0 where the write succeeds.
        QTest::newRow("4 KiB left") << "4 KiB left" << qint64(4096) << false << EFBIG;
        QTest::newRow("disk full") << "disk full" << qint64(0) << false << EFBIG;
        QTest::newRow("one byte short") << "one byte short" << qint64(9727) << false << EFBIG;
        QTest::newRow("room enough") << "room enough" << qint64(9728) << true << 0;
        QTest::newRow("read-only folder") << "read-only folder" << qint64(0) << false << EACCES;
    }

    void failedWriteKeepsTheFile()
    {
        QFETCH(QString, fault);
        QFETCH(qint64, room);
        QFETCH(bool, written);
        QFETCH(int, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.tovira"));
        const QByteArray original("the last good file");
        CNoSecurityPolicy policy;
        // Written before the fault begins, so there is a good file that the failing write could
        // damage.
        QVERIFY(policy.writeFile(QUrl::fromLocalFile(path), original));
        // 9.5 KiB, none of it in common with the original.
        QByteArray next(9728, '\0');
        // Fills the buffer with the repeating alphabet: index 25 gives 'z' and 26 starts again at
        // 'a'.
        for (int i = 0; i < next.size(); ++i)
            next[i] = char('a' + i % 26);

        // The outcome of the write leaves the lambda through this variable, because the return
        // value of during() is checked separately.
        bool ok = false;
        QVERIFY(WriteFaults::during(
            fault, room, dir.path(), [&] { ok = policy.writeFile(QUrl::fromLocalFile(path), next); }));
        QCOMPARE(ok, written);
        // Read without the policy under test, so its own readFile() cannot hide a damaged file.
        QCOMPARE(WriteFaults::contentOf(path), written ? next : original);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("kept.tovira") });
        // An error text must not remain after success. After a failure it has to include the
        // system's wording, for example that of EACCES in the read-only folder.
        if (written)
            QVERIFY(policy.lastWriteError().isEmpty());
        else
            QVERIFY2(policy.lastWriteError().contains(QString::fromLocal8Bit(std::strerror(reason))),
                qPrintable(policy.lastWriteError()));
    }

    void copiesOnlyToAFreeDestination()
    {
        CNoSecurityPolicy policy;
        const QString from = m_dir.filePath(QStringLiteral("from.txt"));
        const QString to = m_dir.filePath(QStringLiteral("to.txt"));
        QVERIFY(policy.writeFile(QUrl::fromLocalFile(from), QByteArray("content")));
        QFile source(from);
        QVERIFY(policy.copyFile(QUrl::fromLocalFile(to), source));
        QCOMPARE(policy.readFile(QUrl::fromLocalFile(to)), QByteArray("content"));
        // Gives the existing destination other content than the source, so that an overwrite by
        // the second copy would be noticed.
        QVERIFY(policy.writeFile(QUrl::fromLocalFile(to), QByteArray("kept")));
        QVERIFY(!policy.copyFile(QUrl::fromLocalFile(to), source));
        QCOMPARE(policy.readFile(QUrl::fromLocalFile(to)), QByteArray("kept"));
        QFile::remove(from);
        QFile::remove(to);
    }

    // The file object has one owner, the caller, whatever the thread that asks: it outlives the
    // policy and goes when the caller lets it go.
    void openFileIsUnopenedAndOwnedByTheCaller_data()
    {
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("policy's thread") << false;
        QTest::newRow("worker thread") << true;
    }

    void openFileIsUnopenedAndOwnedByTheCaller()
    {
        QFETCH(bool, onWorker);
        const QString path = m_dir.filePath(QStringLiteral("stream.bin"));
        // A QPointer becomes null when its object is destroyed, which lets the test see when the
        // file goes without owning it.
        QPointer<QFile> watched;
        std::unique_ptr<QFile> file;
        {
            // The inner block ends the policy's life while the file lives on; a file deleted along
            // with the policy would turn the QPointer null.
            CNoSecurityPolicy policy;
            const auto open = [&] { file = policy.openFile(QUrl::fromLocalFile(path)); };
            if (onWorker) {
                std::thread worker(open);
                // Joining first means that the assignment to file is finished and visible before
                // this thread reads it.
                worker.join();
            } else {
                open();
            }
            QVERIFY(file);
            watched = file.get();
            QVERIFY(!file->isOpen());
            QCOMPARE(file->fileName(), path);
            // A parent would be a second owner that deletes the file behind the unique_ptr, and
            // QObject does not allow a parent living in another thread.
            QVERIFY(!file->parent());
        }
        QVERIFY(!watched.isNull());
        file.reset();
        QVERIFY(watched.isNull());
    }

    // Audit values may be sample data; the log must not carry them.
    void auditMessagesKeepValuesOutOfTheLog()
    {
        CNoSecurityPolicy policy;
        capturedMessages.clear();
        // The handler is in place for just this one call and is put back before the checks, so
        // their own output goes to the usual handler and a failing check cannot leave it
        // installed.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const bool posted = policy.postAuditMessage(QStringLiteral("Set sample id"),
            QStringLiteral("Plate 1"), QStringLiteral("PATIENT-0042"), QStringLiteral("PATIENT-0043"));
        qInstallMessageHandler(previous);
        QVERIFY(posted);
        QCOMPARE(capturedMessages.size(), 1);
        const QString line = capturedMessages.first();
        QVERIFY(line.startsWith(QStringLiteral("Set sample id (source: Plate 1 before: ")));
        // Both values begin with PATIENT, so one search covers the old and the new one, while the
        // line above shows that the action and its source are still logged.
        QVERIFY(!line.contains(QStringLiteral("PATIENT")));
    }

    void dialogsGoThroughTheInstalledProvider()
    {
        QString seenCaption;
        bool seenSave = false;
        // The provider is static and so applies to policies created later as well. It captures
        // local variables by reference and must therefore be removed before this function ends.
        CNoSecurityPolicy::setFileDialog(
            [&](QWidget*, const QString& caption, const QUrl&, const QString&, bool save) {
                seenCaption = caption;
                seenSave = save;
                return save ? QUrl::fromLocalFile(QStringLiteral("/data/out.tovira")) : QUrl();
            });
        CNoSecurityPolicy policy;
        QCOMPARE(policy.getSaveFileUrl(nullptr, QStringLiteral("Save"), QUrl(), QString()),
            QUrl::fromLocalFile(QStringLiteral("/data/out.tovira")));
        QCOMPARE(seenCaption, QStringLiteral("Save"));
        QVERIFY(seenSave);
        // The provider answers an open request with an empty URL, as for a cancelled dialog;
        // seenSave falling back to false proves that it was asked again, with the other mode.
        QVERIFY(policy.getOpenFileUrl(nullptr, QStringLiteral("Open"), QUrl(), QString()).isEmpty());
        QVERIFY(!seenSave);
        CNoSecurityPolicy::setFileDialog({});
    }

    void defaultSaveLocationIsTheDocumentsFolder()
    {
        CNoSecurityPolicy policy;
        const QUrl location = policy.defaultSaveLocation();
        QVERIFY(location.isLocalFile());
        QCOMPARE(location.toLocalFile(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCNoSecurityPolicy)
#include "tst_cnosecuritypolicy.moc"
