/*
 * Checks how a controller switches actions on and off as the selection in a tree changes. Each
 * test gets a fresh three-level model from init(), ties a controller to a selection model and
 * reads isEnabled() after each selection step. An action added to the controller is off while
 * nothing is selected, and depths named in setDisabledLevels() switch an action off when a
 * selected item lies at one of them.
 */
#include "QTestDataListController.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTest>

class TestQTestDataListController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for each data row of
    // levels() too.
    void init();
    void cleanup();
    void noSelectionModel();
    void levels_data();
    void levels();
    void judgedByWholeSelection();
    void unregisteredActionWithLevels();

private:
    QStandardItemModel* m_model = nullptr;
    QModelIndex m_top;
    QModelIndex m_otherTop;
    QModelIndex m_child;
    QModelIndex m_grandchild;
};

void TestQTestDataListController::init()
{
    // Plate 1 holds Standards, which holds A1, and Plate 2 has no children. Depth counts from the
    // top: plates are 0, Standards is 1 and A1 is 2.
    m_model = new QStandardItemModel;
    auto* plate = new QStandardItem("Plate 1");
    auto* group = new QStandardItem("Standards");
    group->appendRow(new QStandardItem("A1"));
    plate->appendRow(group);
    m_model->appendRow(plate);
    m_model->appendRow(new QStandardItem("Plate 2"));
    // Plain model indexes hold only as long as the model keeps its structure. The tests change
    // just the selection, so these stay valid until cleanup().
    m_top = m_model->index(0, 0);
    m_otherTop = m_model->index(1, 0);
    m_child = m_model->index(0, 0, m_top);
    m_grandchild = m_model->index(0, 0, m_child);
}

void TestQTestDataListController::cleanup()
{
    delete m_model;
}

void TestQTestDataListController::noSelectionModel()
{
    QAction remove("Remove");
    // The expected message has to be announced before the code that logs it runs. The test also
    // fails if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, "Selection model is null");
    QTestDataListController controller(nullptr);
    controller.addAction(&remove);
    QVERIFY(remove.isEnabled());

    QItemSelectionModel selection(m_model);
    selection.select(m_top, QItemSelectionModel::Select);
    // Switched off by hand first, so that the check after setSelectionModel() can pass only if the
    // controller enabled it again.
    remove.setEnabled(false);
    // Setting a model applies its current selection at once, then follows it.
    controller.setSelectionModel(&selection);
    QVERIFY(remove.isEnabled());
    selection.clearSelection();
    QVERIFY(!remove.isEnabled());
}

void TestQTestDataListController::levels_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("removeEnabled");
    QTest::newRow("top-level") << 0 << true;
    QTest::newRow("child") << 1 << false;
    QTest::newRow("grandchild") << 2 << false;
}

void TestQTestDataListController::levels()
{
    QFETCH(int, depth);
    QFETCH(bool, removeEnabled);
    const QModelIndex target = depth == 0 ? m_top : depth == 1 ? m_child : m_grandchild;

    QItemSelectionModel selection(m_model);
    QTestDataListController controller(&selection);
    QAction remove("Remove");
    QAction rename("Rename");
    controller.addAction(&remove);
    controller.addAction(&rename);
    controller.setDisabledLevels(&remove, { 1 });
    // The second call adds to the first instead of replacing it: the "child" row expects depth 1
    // to be still disabled after { 2 } was set.
    controller.setDisabledLevels(&remove, { 2 });

    selection.select(target, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(remove.isEnabled(), removeEnabled);
    // No levels were set for this action, so it is enabled at each of the three depths.
    QVERIFY(rename.isEnabled());

    selection.clearSelection();
    QVERIFY(!remove.isEnabled());
    QVERIFY(!rename.isEnabled());
}

void TestQTestDataListController::judgedByWholeSelection()
{
    QItemSelectionModel selection(m_model);
    QTestDataListController controller(&selection);
    QAction remove("Remove");
    controller.addAction(&remove);
    controller.setDisabledLevels(&remove, { 1, 2 });

    selection.select(m_top, QItemSelectionModel::Select);
    // Select adds to the selection where ClearAndSelect would replace it, so both plates are now
    // selected.
    selection.select(m_otherTop, QItemSelectionModel::Select);
    QVERIFY(remove.isEnabled());
    // Deselecting one of two plates leaves a plate selected.
    selection.select(m_otherTop, QItemSelectionModel::Deselect);
    QVERIFY(remove.isEnabled());

    // A group joins the selection: remove no longer applies to all of it.
    selection.select(m_child, QItemSelectionModel::Select);
    QVERIFY(!remove.isEnabled());
    // Adding another plate does not hide the group still selected.
    selection.select(m_otherTop, QItemSelectionModel::Select);
    QVERIFY(!remove.isEnabled());
    selection.select(m_child, QItemSelectionModel::Deselect);
    QVERIFY(remove.isEnabled());
}

void TestQTestDataListController::unregisteredActionWithLevels()
{
    QItemSelectionModel selection(m_model);
    QTestDataListController controller(&selection);
    QAction addGroup("Add group");
    // The action is never passed to addAction(), yet its disabled levels take effect: off for the
    // plate at depth 0, on again for the group at depth 1.
    controller.setDisabledLevels(&addGroup, { 0 });

    selection.select(m_top, QItemSelectionModel::ClearAndSelect);
    QVERIFY(!addGroup.isEnabled());
    selection.select(m_child, QItemSelectionModel::ClearAndSelect);
    QVERIFY(addGroup.isEnabled());
    // Only registered actions are switched off by an empty selection.
    selection.clearSelection();
    QVERIFY(addGroup.isEnabled());
}

QTEST_MAIN(TestQTestDataListController)
#include "tst_testdatalistcontroller.moc"
