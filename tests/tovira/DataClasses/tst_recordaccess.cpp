/*
 * Guards the rule that records are read as const and changed only through the named editable
 * calls. The rule is checked in three ways: static assertions on the return types stop the build,
 * run-time slots check that the editable and the read path reach the same record, and a scan of
 * the program's sources finds callers outside the permitted folders. The run-time slots create
 * their own managers, while the scan needs the source tree on disk.
 */
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CGroups.h"
#include "CPlates.h"
#include "CTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <type_traits>
#include <utility>

// Whoever holds a manager, even a non-const one as CTest hands out, reads its records as const;
// writing takes the named editable path, which a const manager does not offer.
namespace {
// The manager is deliberately non-const here. A non-const overload returning a writable record
// would be the one chosen, and the assertions below would catch it.
template <typename Manager> using ById = decltype(std::declval<Manager&>().byId(0));
template <typename Manager> using AtIndex = decltype(std::declval<Manager&>().at(0));

// The fallback, chosen when the call in the specialization below does not compile for a const
// manager.
template <typename Manager, typename = void> struct EditableThroughConst : std::false_type
{
};
// void_t turns an ill-formed call into a silent mismatch instead of a compile error. Adding a
// const editableById to a manager therefore makes this true and breaks the assertions on it.
template <typename Manager>
struct EditableThroughConst<Manager, std::void_t<decltype(std::declval<const Manager&>().editableById(0))>>
    : std::true_type
{
};

static_assert(std::is_same_v<ById<CTestDataManager>, const CTestData*>);
static_assert(std::is_same_v<AtIndex<CTestDataManager>, const CTestData*>);
static_assert(std::is_same_v<ById<CPlates>, const CPlateData*>);
static_assert(std::is_same_v<AtIndex<CPlates>, const CPlateData*>);
static_assert(std::is_same_v<ById<CExperiments>, const CExperimentData*>);
static_assert(std::is_same_v<AtIndex<CExperiments>, const CExperimentData*>);
static_assert(std::is_same_v<ById<CAnalytes>, const CAnalyteData*>);
static_assert(std::is_same_v<decltype(std::declval<CGroups&>().groupAt(0)), const CGroupData*>);

// Starts from a const CTest, so the whole way from the test through its manager to the record is
// covered.
static_assert(std::is_same_v<decltype(std::declval<const CTest&>().plates()->byId(0)), const CPlateData*>);
static_assert(
    std::is_same_v<decltype(std::declval<const CTest&>().experiments()->byId(0)), const CExperimentData*>);
static_assert(
    std::is_same_v<decltype(std::declval<const CTest&>().analytes()->byId(0)), const CAnalyteData*>);

static_assert(!EditableThroughConst<CTestDataManager>::value);
static_assert(!EditableThroughConst<CPlates>::value);
static_assert(!EditableThroughConst<CExperiments>::value);
static_assert(!EditableThroughConst<CAnalytes>::value);

// Gives each kind through the base class, so one slot can run the same checks on all four. Every
// string that is not matched ends as CGroups, so a new kind needs its own branch or it would test
// groups without notice.
std::unique_ptr<CTestDataManager> makeManager(const QString& kind)
{
    if (kind == QLatin1String("plates"))
        return std::make_unique<CPlates>();
    if (kind == QLatin1String("experiments"))
        return std::make_unique<CExperiments>();
    if (kind == QLatin1String("analytes"))
        return std::make_unique<CAnalytes>();
    return std::make_unique<CGroups>();
}
} // namespace

class TestRecordAccess : public QObject
{
    Q_OBJECT

private slots:
    void editableIsTheRecordRead_data();
    void editableIsTheRecordRead();
    void typedEditableMatchesBase();
    void onlyWritersTakeTheEditablePath();
};

void TestRecordAccess::editableIsTheRecordRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plates") << "plates";
    QTest::newRow("experiments") << "experiments";
    QTest::newRow("analytes") << "analytes";
    QTest::newRow("groups") << "groups";
}

void TestRecordAccess::editableIsTheRecordRead()
{
    QFETCH(QString, kind);
    std::unique_ptr<CTestDataManager> manager = makeManager(kind);
    const int first = manager->add(QStringLiteral("First"));
    const int second = manager->add(QStringLiteral("Second"));

    // The write lands in the record of that id and no other.
    manager->editableById(second)->setDescription(QStringLiteral("written"));
    QCOMPARE(manager->byId(second)->description(), QStringLiteral("written"));
    QCOMPARE(manager->byId(first)->description(), QString());
    // Compares addresses, not contents: the position and the id must lead to the very same object.
    QCOMPARE(manager->editableAt(manager->indexOfId(second)), manager->editableById(second));
    QCOMPARE(manager->at(1), manager->byId(second));

    // A removed or never given id has no record on either path.
    manager->removeById(first);
    QVERIFY(!manager->editableById(first));
    QVERIFY(!manager->byId(first));
    QVERIFY(!manager->editableById(second + 1));
    // Positions close up after a removal while ids stay, so the second record moves from index 1
    // to 0 under its old id.
    QCOMPARE(manager->editableAt(0), manager->byId(second));
}

void TestRecordAccess::typedEditableMatchesBase()
{
    CPlates plates;
    CExperiments experiments;
    CAnalytes analytes;
    const int plate = plates.add(QStringLiteral("Plate"));
    const int experiment = experiments.add(QStringLiteral("Experiment"));
    const int analyte = analytes.add(QStringLiteral("IL-6"));

    // The calls here go through the concrete classes, whose editable functions must return the
    // derived type, since setSampleId, setType and setUnits are called on the result directly.
    plates.editableById(plate)->setSampleId(CWellLocation(0, 0), QStringLiteral("S-1"));
    QCOMPARE(plates.byId(plate)->well(CWellLocation(0, 0)).sampleId(), QStringLiteral("S-1"));
    QCOMPARE(plates.editableAt(0), plates.editableById(plate));

    experiments.editableById(experiment)->setType(3);
    QCOMPARE(experiments.byId(experiment)->type(), 3);
    QCOMPARE(experiments.editableAt(0), experiments.editableById(experiment));

    analytes.editableById(analyte)->setUnits(QStringLiteral("pg/mL"));
    QCOMPARE(analytes.byId(analyte)->units(), QStringLiteral("pg/mL"));

    QVERIFY(!plates.editableById(plate + 1));
    QVERIFY(!experiments.editableById(experiment + 1));
    QVERIFY(!analytes.editableById(analyte + 1));
}

void TestRecordAccess::onlyWritersTakeTheEditablePath()
{
    // The managers, the commands and the readers that build a new test; every other folder (pages,
    // models, reports, the shell) reads records and edits them through the command facade.
    const QStringList writers { QStringLiteral("DataClasses"), QStringLiteral("Commands"),
        QStringLiteral("FileIO"), QStringLiteral("Luminex"), QStringLiteral("GenericInput"),
        QStringLiteral("RovurIri") };
    // TOVIRA_SOURCE_DIR has to be defined by the build as a string literal, since it is joined
    // with "/tovira" at compile time.
    const QDir program(QDir(QStringLiteral(TOVIRA_SOURCE_DIR "/tovira")).absolutePath());
    QVERIFY2(program.exists(), qPrintable(program.absolutePath()));
    // Matches calls by text, so declarations and comments count too. The word boundary keeps
    // longer names that merely end in editableAt or editableById out.
    static const QRegularExpression editable(QStringLiteral("\\beditable(At|ById)\\s*\\("));

    int files = 0;
    QStringList writersSeen;
    QStringList offenders;
    QDirIterator it(program.path(), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++files;
        if (!editable.match(QString::fromUtf8(file.readAll())).hasMatch())
            continue;
        const QString relative = program.relativeFilePath(path);
        // The first part of the relative path decides, so subfolders of a permitted folder are
        // covered. A file directly in the root gives its own name here and counts as an offender.
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (writers.contains(folder))
            writersSeen.append(folder);
        else
            offenders.append(relative);
    }
    // Guards against a wrong or nearly empty directory, where the scan would pass without having
    // looked at much.
    QVERIFY(files > 100);
    // The scan sees the writes it allows, so an empty list of offenders means something.
    QVERIFY(writersSeen.contains(QStringLiteral("Commands")));
    QVERIFY(writersSeen.contains(QStringLiteral("FileIO")));
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestRecordAccess)
#include "tst_recordaccess.moc"
