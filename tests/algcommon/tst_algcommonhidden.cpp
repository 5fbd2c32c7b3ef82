#include <QFile>
#include <QLibrary>
#include <QTest>

// Each library keeps its own configuration and log: none of the shared code may be exported,
// or the dynamic linker would merge the two libraries' instances into one.
class TestAlgCommonHidden : public QObject
{
    Q_OBJECT

private slots:
    void notExported_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("Corvant") << QStringLiteral(TOVIRA_BIN_DIR "/libCorvant.so");
        QTest::newRow("Nimbro") << QStringLiteral(TOVIRA_BIN_DIR "/libNimbro.so");
    }

    void notExported()
    {
        QFETCH(QString, library);
        if (!QFile::exists(library))
            QSKIP("library not built");
        QLibrary lib(library);
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        for (const char* symbol : { "_ZN9AlgConfig8instanceEv", "_ZN9AlgConfig11getInstanceERK7QString",
                 "_ZN9AlgLogger8instanceEv", "_ZN9AlgLogger11getInstanceERK7QString",
                 "_ZN9AlgLogger3logERK7QStringi", "_ZN5Utils9linearFitERK5QListIdES3_RdS4_" })
            QVERIFY2(!lib.resolve(symbol), symbol);
    }
};

QTEST_GUILESS_MAIN(TestAlgCommonHidden)
#include "tst_algcommonhidden.moc"
