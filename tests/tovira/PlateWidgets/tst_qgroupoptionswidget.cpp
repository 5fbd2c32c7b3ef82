// The group options panel: its defaults, the skips and the new-group mode it hands to its page,
// and the page it is bound to.

#include "../common/TestDocumentFixture.h"
#include "../common/ViewInput.h"
#include "PlateEditorWidget.h"
#include "QGroupOptionsWidget.h"
#include "QPlateMapModel.h"
#include "QPlateTableView.h"
#include "QWellPlateWidget.h"

#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolBox>

using namespace TestDocumentFixture;

namespace {

// Checks that settings made in the group options panel reach the page it is bound to, by moving
// sliders and clicking buttons and then dragging over the plate map or reading its values. The
// struct's members are created in the order they are declared, since the page needs the document
// and the panel needs the page. The page is the panel's parent and deletes it, so the plain
// pointer needs no clean-up.
struct Setup
{
    QSharedPointer<CTest> test = build();
    PlateEditorWidget page { plate96, test, nullptr, CWellLocation::WholePlate };
    QGroupOptionsWidget* options = new QGroupOptionsWidget(&page);

    Setup()
    {
        options->setPlateEditor(&page);
        page.resize(1100, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
    }
    QSlider* slider(const char* name) const { return options->findChild<QSlider*>(QLatin1String(name)); }
    QRadioButton* button(const char* name) const
    {
        return options->findChild<QRadioButton*>(QLatin1String(name));
    }
    QPlateTableView* map() const { return page.plateMap()->tableView(); }
    // Returns the names of the wells selected after the drag, sorted by row and then column, so
    // the expected lists do not depend on the order of selection.
    QStringList dragged(const QString& from, const QString& to)
    {
        QPlateMapModel* model = page.plateMap()->model();
        map()->setFocus();
        ViewInput::drag(map(), model->index(CWellLocation(from).row(), CWellLocation(from).column()),
            model->index(CWellLocation(to).row(), CWellLocation(to).column()));
        QList<CWellLocation> wells = page.plateMap()->selectedLocations();
        std::sort(wells.begin(), wells.end());
        QStringList names;
        for (const CWellLocation& well : std::as_const(wells))
            names.append(well.toString());
        return names;
    }
};

} // namespace

class QGroupOptionsWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void defaults();
    void skipsReachTheMap();
    void newGroupMode();
    void rebinding();
};

void QGroupOptionsWidgetTest::defaults()
{
    Setup setup;
    QCOMPARE(setup.options->objectName(), QStringLiteral("QGroupOptionsWidget"));
    QVERIFY(setup.button("m_newGroupButton")->isChecked());
    QVERIFY(!setup.button("m_appendGroupButton")->isChecked());
    for (const char* name : { "m_colSkipSlider", "m_rowSkipSlider" }) {
        QSlider* slider = setup.slider(name);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 5);
        QCOMPARE(slider->pageStep(), 1);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
    }
    QCOMPARE(setup.map()->rowSkip(), 0);
    QCOMPARE(setup.map()->columnSkip(), 0);
    QCOMPARE(setup.page.plateMap()->newGroupMode(), GroupOptions::NewGroup);
    QCOMPARE(int(QGroupOptionsWidget::Append), 1);
}

void QGroupOptionsWidgetTest::skipsReachTheMap()
{
    Setup setup;
    setup.slider("m_colSkipSlider")->setValue(2);
    // With a skip of 2, two columns are passed over after each one taken: 1, 4, 7, while the next,
    // 10, lies beyond B8. Both rows stay, as the row skip is still 0.
    QCOMPARE(setup.dragged("A1", "B8"), QStringList({ "A1", "A4", "A7", "B1", "B4", "B7" }));
    setup.slider("m_rowSkipSlider")->setFocus();
    // Page Up moves the slider by its page step of 1.
    QTest::keyClick(setup.slider("m_rowSkipSlider"), Qt::Key_PageUp);
    QCOMPARE(setup.slider("m_rowSkipSlider")->value(), 1);
    // The column skip of 2 still applies, so column 2 drops out as well as row B.
    QCOMPARE(setup.dragged("A1", "C2"), QStringList({ "A1", "C1" }));
    QTest::keyClick(setup.slider("m_rowSkipSlider"), Qt::Key_PageDown);
    setup.slider("m_colSkipSlider")->setValue(0);
    QCOMPARE(setup.dragged("A1", "C2"), QStringList({ "A1", "A2", "B1", "B2", "C1", "C2" }));
}

void QGroupOptionsWidgetTest::newGroupMode()
{
    Setup setup;
    // Append goes first because the new-group button is checked already, and clicking it would
    // change nothing.
    setup.button("m_appendGroupButton")->click();
    QCOMPARE(setup.page.plateMap()->newGroupMode(), GroupOptions::Append);
    setup.button("m_newGroupButton")->click();
    QCOMPARE(setup.page.plateMap()->newGroupMode(), GroupOptions::NewGroup);
}

// Bound to another page, the panel hands its settings to it and no longer to the first.
void QGroupOptionsWidgetTest::rebinding()
{
    Setup setup;
    PlateEditorWidget other(plate384, setup.test, nullptr, CWellLocation::WholePlate);
    setup.slider("m_colSkipSlider")->setValue(3);
    setup.button("m_appendGroupButton")->click();
    setup.options->setPlateEditor(&other);
    // No slider or button has moved since the binding, so 3 and Append can only have come from the
    // binding itself.
    QCOMPARE(other.plateMap()->tableView()->columnSkip(), 3);
    QCOMPARE(other.plateMap()->newGroupMode(), GroupOptions::Append);
    setup.slider("m_colSkipSlider")->setValue(1);
    setup.button("m_newGroupButton")->click();
    QCOMPARE(other.plateMap()->tableView()->columnSkip(), 1);
    QCOMPARE(other.plateMap()->newGroupMode(), GroupOptions::NewGroup);
    // The first page keeps what it was given while bound, so 3 and Append remain although the
    // panel now says 1 and new group.
    QCOMPARE(setup.map()->columnSkip(), 3);
    QCOMPARE(setup.page.plateMap()->newGroupMode(), GroupOptions::Append);
    // The second page is destroyed before the panel, so the panel is bound back to the first page
    // while both still exist.
    setup.options->setPlateEditor(&setup.page);
}

QTEST_MAIN(QGroupOptionsWidgetTest)
#include "tst_qgroupoptionswidget.moc"
