// The base of the models bound to one experiment: a rebuild for each change of its own experiment
// and none for another's, through a subclass that counts its rebuilds.

#include "../../common/TestDocumentFixture.h"
#include "CTreeItem.h"
#include "QAbstractExperimentItemModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace TestDocumentFixture;

namespace {

// Counts its rebuilds and shows the experiment's standards, one row per curve.
class CountingModel : public QAbstractExperimentItemModel
{
public:
    // The first rebuild is called from this constructor, so it runs this class's own override; a
    // finished model therefore starts with rebuilds at 1.
    CountingModel(int experimentId, QSharedPointer<CTest> test)
        : QAbstractExperimentItemModel(experimentId, std::move(test))
    {
        m_root.setData(0, QStringLiteral("Standard"), Qt::DisplayRole);
        listenToTest();
        updateCachedData();
    }

    // The method is const but has to return a mutable item, hence the cast. The item is a member
    // of the model, so a caller must not delete it.
    CTreeItem* rootItem() const override { return const_cast<CTreeItem*>(&m_root); }
    int rebuilds = 0;

    using QAbstractExperimentItemModel::experimentData;
    using QAbstractExperimentItemModel::unlistenToTest;

protected:
    // A run replaces all rows: the old ones go first, or a second rebuild would list each curve
    // twice. Without an experiment the loop is skipped and the model ends up empty. The reset pair
    // makes attached views and testers drop their old indexes.
    void updateCachedData() override
    {
        ++rebuilds;
        beginResetModel();
        m_root.removeAllChildren();
        if (const CExperimentData* experiment = experimentData()) {
            for (const ExperimentCurve& curve : experiment->curves()) {
                auto* row = new CTreeItem(&m_root);
                row->setData(0, curve.standardName(), Qt::DisplayRole);
                m_root.appendChild(row);
            }
        }
        endResetModel();
    }

private:
    CTreeItem m_root;
};

} // namespace

class tst_QAbstractExperimentItemModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void rebuildsOnItsOwnExperimentOnly_data();
    void rebuildsOnItsOwnExperimentOnly();
    void twoModelsOfOneExperiment();
    void noRebuildAfterUnlistening();
    void slotsReachTheSubclass();
    void experimentGone();
};

void tst_QAbstractExperimentItemModel::rebuildsOnItsOwnExperimentOnly_data()
{
    // The id sent with dataChanged, followed by the rebuilds expected for one such signal. The
    // literal 2 has to differ from the fixture's experiment id.
    QTest::addColumn<int>("signalled");
    QTest::addColumn<int>("rebuilds");
    QTest::newRow("its own") << int(experiment) << 1;
    QTest::newRow("another") << 2 << 0;
    QTest::newRow("no experiment") << -1 << 0;
}

void tst_QAbstractExperimentItemModel::rebuildsOnItsOwnExperimentOnly()
{
    QFETCH(int, signalled);
    QFETCH(int, rebuilds);
    auto test = build();
    test->experiments()->add(QStringLiteral("Second"));
    CountingModel model(experiment, test);
    // Checks the model's consistency through the resets and reports a violation as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rebuilds, 1);
    QCOMPARE(model.experimentId(), experiment);
    // Emitted by hand with no edit behind it, so only the id decides. Sending it twice shows a
    // lasting, single connection: the count goes 1, 2, 3 for its own id and stays 1 otherwise.
    emit test->experiments()->dataChanged(signalled);
    QCOMPARE(model.rebuilds, 1 + rebuilds);
    emit test->experiments()->dataChanged(signalled);
    QCOMPARE(model.rebuilds, 1 + 2 * rebuilds);
}

void tst_QAbstractExperimentItemModel::twoModelsOfOneExperiment()
{
    auto test = build();
    const int second = test->experiments()->add(QStringLiteral("Second"));
    CountingModel first(experiment, test);
    CountingModel same(experiment, test);
    CountingModel other(second, test);
    // A real edit: a curve added to the first experiment announces it once.
    test->experiments()->appendCurve(experiment, standard384(), {}, QColor(Qt::red), false);
    QCOMPARE(first.rebuilds, 2);
    QCOMPARE(same.rebuilds, 2);
    QCOMPARE(other.rebuilds, 1);
    // The fixture's one curve plus the appended one, which comes last, at row 1.
    QCOMPARE(first.rowCount(), 2);
    QCOMPARE(first.index(1, 0).data().toString(), standard384());
    QCOMPARE(other.rowCount(), 0);
}

void tst_QAbstractExperimentItemModel::noRebuildAfterUnlistening()
{
    auto test = build();
    CountingModel model(experiment, test);
    model.unlistenToTest();
    test->experiments()->appendCurve(experiment, standard384(), {}, QColor(Qt::red), false);
    // The experiment now has two curves, but the model keeps the single row cached at
    // construction.
    QCOMPARE(model.rebuilds, 1);
    QCOMPARE(model.rowCount(), 1);
}

void tst_QAbstractExperimentItemModel::slotsReachTheSubclass()
{
    auto test = build();
    CountingModel model(experiment, test);
    const QMetaObject* meta = &QAbstractExperimentItemModel::staticMetaObject;
    // methodOffset() is the index of the first method the base class declares itself. The checks
    // pin names and order, so a signal or slot declared ahead of these four shifts the indexes and
    // fails here.
    const int first = meta->methodOffset();
    QCOMPARE(meta->method(first).methodSignature(), QByteArray("listenToTest()"));
    QCOMPARE(meta->method(first + 1).methodSignature(), QByteArray("unlistenToTest()"));
    QCOMPARE(meta->method(first + 2).methodSignature(), QByteArray("updateCachedData()"));
    QCOMPARE(meta->method(first + 3).methodSignature(), QByteArray("onExperimentDataChanged(int)"));
    // CountingModel has no Q_OBJECT, so the name is found in the base's meta-object; the virtual
    // call still lands in the override, which raises the count.
    QVERIFY(QMetaObject::invokeMethod(&model, "updateCachedData"));
    QCOMPARE(model.rebuilds, 2);
    QVERIFY(QMetaObject::invokeMethod(&model, "onExperimentDataChanged", Q_ARG(int, experiment)));
    QCOMPARE(model.rebuilds, 3);
}

void tst_QAbstractExperimentItemModel::experimentGone()
{
    auto test = build();
    CountingModel model(experiment, test);
    QVERIFY(model.experimentData());
    test->experiments()->removeById(experiment);
    // The experiment is gone for the same model object, so experimentData() must not hand out a
    // pointer from before the removal. The explicit rebuild then takes the null branch and clears
    // the rows.
    QVERIFY(!model.experimentData());
    QVERIFY(QMetaObject::invokeMethod(&model, "updateCachedData"));
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(tst_QAbstractExperimentItemModel)
#include "tst_qabstractexperimentitemmodel.moc"
