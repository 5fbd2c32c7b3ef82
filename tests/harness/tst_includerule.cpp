// The program's sources include headers by name only: each layer's include directories then decide
// what a source may see. A path in an include ("../Results/X.h", "Widgets/ToolbarListener.h")
// would reach a folder those directories leave out, so such an include is refused here, with the
// file and line that hold it.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The folders of the program's sources, relative to the repository.
const QStringList sourceRoots = { QStringLiteral("tovira"), QStringLiteral("corvant"),
    QStringLiteral("nimbro"), QStringLiteral("platform"), QStringLiteral("algcommon") };

struct Include
{
    int line = 0;
    QString path;
};

// The includes of a source (preprocessor lines, quoted or angled) or of a designer form (the
// headers of its custom widgets, which uic includes).
QList<Include> includesOf(const QString& file)
{
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*["<]([^">]*)[">])"));
    static const QRegularExpression formHeader(
        QStringLiteral(R"(<header(?:\s[^>]*)?>\s*([^<]*?)\s*</header>)"));
    const QRegularExpression& pattern = file.endsWith(QLatin1String(".ui")) ? formHeader : directive;
    QList<Include> includes;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return includes;
    int number = 0;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine());
        ++number;
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            includes.append({ number, match.captured(1) });
    }
    return includes;
}

// Every folder a path in an include could start from: the folders of the program's sources and
// the repository itself.
QStringList baseFolders(const QDir& repository)
{
    QStringList folders { repository.absolutePath() };
    for (const QString& root : sourceRoots) {
        if (!repository.exists(root))
            continue;
        folders.append(repository.absoluteFilePath(root));
        QDirIterator it(repository.absoluteFilePath(root), QDir::Dirs | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            folders.append(it.next());
    }
    return folders;
}

// What is wrong with an include of the given source, or nothing.
QString refusal(const QDir& repository, const QStringList& bases, const QString& source, const QString& path)
{
    if (path.startsWith(QLatin1String("../")) || path.startsWith(QLatin1String("./"))
        || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return QStringLiteral("a path relative to the including file");
    if (!path.contains(QLatin1Char('/')))
        return {};
    // A header of the system or a package ("QtCore/QString", "minizip/unzip.h") lies outside the
    // repository; a path that names one of our own folders reaches past the include directories.
    QStringList from { QFileInfo(source).absolutePath() };
    from += bases;
    for (const QString& base : from) {
        const QFileInfo target(QDir(base).filePath(path));
        if (target.exists())
            return QStringLiteral("a path into %1")
                .arg(repository.relativeFilePath(target.absoluteDir().absolutePath()));
    }
    return {};
}

struct Scan
{
    QStringList refusals;
    QSet<QString> rootsSeen;
};

Scan scan(const QString& repositoryPath)
{
    const QDir repository(repositoryPath);
    const QStringList bases = baseFolders(repository);
    Scan result;
    for (const QString& root : sourceRoots) {
        QDirIterator it(repository.absoluteFilePath(root),
            { QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.c"), QStringLiteral("*.cpp"),
                QStringLiteral("*.ui") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            result.rootsSeen.insert(root);
            for (const Include& include : includesOf(file)) {
                const QString why = refusal(repository, bases, file, include.path);
                if (!why.isEmpty())
                    result.refusals.append(QStringLiteral("%1:%2: include \"%3\" is %4; include the header "
                                                          "by its name from a layer below")
                                               .arg(repository.relativeFilePath(file))
                                               .arg(include.line)
                                               .arg(include.path, why));
            }
        }
    }
    result.refusals.sort();
    return result;
}

void writeFile(const QDir& dir, const QString& path, const QByteArray& text)
{
    QVERIFY(dir.mkpath(QFileInfo(dir.filePath(path)).path()));
    QFile file(dir.filePath(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

} // namespace

class tst_IncludeRule : public QObject
{
    Q_OBJECT

private slots:
    void refusedIncludes_data();
    void refusedIncludes();
    void programSources();
};

void tst_IncludeRule::refusedIncludes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    // The file and line named, or empty where the include is allowed.
    QTest::addColumn<QString>("expected");

    const QByteArray before = "// A table model.\n#include \"CTest.h\"\n";
    QTest::newRow("up a folder") << "tovira/TableModels/Model.cpp"
                                 << before + "#include \"../Results/Page.h\"\n"
                                 << "tovira/TableModels/Model.cpp:3: include \"../Results/Page.h\" is a path "
                                    "relative to the including file";
    QTest::newRow("up to a missing file")
        << "tovira/TableModels/Model.cpp" << before + "#include \"../Gone.h\"\n"
        << "tovira/TableModels/Model.cpp:3:";
    QTest::newRow("same folder by path")
        << "corvant/engine/Engine.cpp" << QByteArray("#include \"./Engine.h\"\n")
        << "corvant/engine/Engine.cpp:1:";
    QTest::newRow("angled and spaced")
        << "nimbro/Signal.cpp" << QByteArray("  #  include <../algcommon/Utils.h>\n")
        << "nimbro/Signal.cpp:1:";
    QTest::newRow("subfolder of a higher layer")
        << "tovira/Generic/Proxy.cpp" << QByteArray("#include \"Widgets/ToolbarListener.h\"\n")
        << "tovira/Generic/Proxy.cpp:1: include \"Widgets/ToolbarListener.h\" is a path into "
           "tovira/Generic/Widgets";
    QTest::newRow("through another folder's include directory")
        << "tovira/DataClasses/Record.h" << before + "\n#include <Widgets/ToolbarListener.h>\n"
        << "tovira/DataClasses/Record.h:4: include \"Widgets/ToolbarListener.h\" is a path into "
           "tovira/Generic/Widgets";
    QTest::newRow("from the top of the program")
        << "platform/xl/Book.cpp" << QByteArray("#include \"tovira/Results/Page.h\"\n")
        << "platform/xl/Book.cpp:1: include \"tovira/Results/Page.h\" is a path into tovira/Results";
    QTest::newRow("custom widget of a form")
        << "tovira/Reports/Options.ui"
        << QByteArray("<ui version=\"4.0\">\n <customwidgets>\n  <customwidget>\n   <class>Page</class>\n"
                      "   <header location=\"global\">../Results/Page.h</header>\n  </customwidget>\n"
                      " </customwidgets>\n</ui>\n")
        << "tovira/Reports/Options.ui:5: include \"../Results/Page.h\"";

    QTest::newRow("by name") << "tovira/TableModels/Model.cpp" << before + "#include <QString>\n"
                             << QString();
    QTest::newRow("package header with a folder")
        << "platform/xl/Zip.cpp" << QByteArray("#include <minizip/unzip.h>\n#include <QtCore/QString>\n")
        << QString();
    QTest::newRow("generated form header")
        << "tovira/Results/Page.cpp" << QByteArray("#include \"ui_Page.h\"\n") << QString();
    QTest::newRow("commented out") << "tovira/Results/Page.cpp"
                                   << QByteArray("// #include \"../Shell/Main.h\"\n") << QString();
    QTest::newRow("form header by name")
        << "tovira/Results/Page.ui" << QByteArray("<ui>\n <header>QCopyableTableView.h</header>\n</ui>\n")
        << QString();
}

// A small tree with the folders of the program (a page, the toolbar interface in the views' folder
// under Generic) and one file under test.
void tst_IncludeRule::refusedIncludes()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QDir dir(tree.path());
    writeFile(dir, QStringLiteral("tovira/Results/Page.h"), "class Page;\n");
    writeFile(dir, QStringLiteral("tovira/Generic/Widgets/ToolbarListener.h"), "class ToolbarListener;\n");
    writeFile(dir, QStringLiteral("tovira/DataClasses/CTest.h"), "class CTest;\n");
    writeFile(dir, QStringLiteral("algcommon/Utils.h"), "class Utils;\n");
    writeFile(dir, QStringLiteral("corvant/engine/Engine.h"), "class Engine;\n");
    writeFile(dir, file, text);

    const Scan result = scan(tree.path());
    if (expected.isEmpty()) {
        QVERIFY2(result.refusals.isEmpty(), qPrintable(result.refusals.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(result.refusals.size(), 1);
        QVERIFY2(result.refusals.first().startsWith(expected), qPrintable(result.refusals.first()));
    }
}

void tst_IncludeRule::programSources()
{
    const Scan result = scan(QStringLiteral(TOVIRA_SOURCE_DIR));
    // A scan that found no sources would hold the rule by looking nowhere.
    for (const QString& root : sourceRoots)
        QVERIFY2(result.rootsSeen.contains(root), qPrintable(root));
    QVERIFY2(result.refusals.isEmpty(), qPrintable(result.refusals.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_IncludeRule)
#include "tst_includerule.moc"
