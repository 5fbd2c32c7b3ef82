/*
 * Checks that the analyte list of a widget and a dialog follows its check boxes and buttons,
 * reaching the child controls by object name. The widget tests build a CTest from a list of names,
 * hand it over with setTest, change the checks by mouse or directly, and read the outcome from
 * selectedAnalytes. The dialog test puts items into the list itself, so it needs no CTest. Each
 * test function creates its own widget or dialog, so check states don't carry over between them.
 */
#include "../Commands/CommandFixture.h"
#include "../Shell/ShellTestSupport.h"
#include "CAnalytes.h"
#include "SelectAnalytesDialog.h"
#include "SelectAnalytesWidget.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class tst_SelectAnalytesWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checksAndButtons_data();
    void checksAndButtons();
    void secondTestReplacesTheList();
    void nullTestLeavesTheListEmpty();
    void dialogButtons();

private:
    QSharedPointer<CTest> testWith(const QStringList& analytes) const;
};

void tst_SelectAnalytesWidget::initTestCase()
{
    // Qt Test calls this slot once before the other tests, so the start-up is done before a CTest
    // or widget exists.
    ShellTest::isolateAndStartUp();
}

QSharedPointer<CTest> tst_SelectAnalytesWidget::testWith(const QStringList& analytes) const
{
    QSharedPointer<CTest> test = CommandFixture::newTest(QSharedPointer<ShellTest::ScriptedPolicy>::create());
    // Names go in by list order, which the expected selections repeat.
    for (const QString& name : analytes)
        test->analytes()->add(name);
    return test;
}

void tst_SelectAnalytesWidget::checksAndButtons_data()
{
    QTest::addColumn<QStringList>("clicks"); // "all", "none" or an item's row to toggle
    QTest::addColumn<QStringList>("selected");
    const QStringList all { "IL-6", "TNF-a", "IL-10" };
    QTest::newRow("all checked at first") << QStringList() << all;
    QTest::newRow("unselect all") << QStringList { "none" } << QStringList();
    QTest::newRow("select all again") << QStringList { "none", "all" } << all;
    // Row 1 is TNF-a, so one click unchecks it and leaves rows 0 and 2.
    QTest::newRow("one unchecked keeps the order") << QStringList { "1" } << QStringList { "IL-6", "IL-10" };
    QTest::newRow("one checked after none") << QStringList { "none", "2" } << QStringList { "IL-10" };
}

void tst_SelectAnalytesWidget::checksAndButtons()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, selected);
    SelectAnalytesWidget widget;
    widget.setTest(testWith({ "IL-6", "TNF-a", "IL-10" }));
    widget.show();
    // The click position below comes from the item's laid-out rectangle, so the window has to be
    // on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    auto* list = widget.findChild<QListWidget*>(QStringLiteral("m_listWidget"));
    for (const QString& click : clicks) {
        // The words must be caught before toInt, which would turn either of them into row 0.
        if (click == QLatin1String("all") || click == QLatin1String("none")) {
            auto* button = widget.findChild<QToolButton*>(click == QLatin1String("all")
                    ? QStringLiteral("m_selectAllButton")
                    : QStringLiteral("m_unselectAllButton"));
            QTest::mouseClick(button, Qt::LeftButton);
            continue;
        }
        QListWidgetItem* item = list->item(click.toInt());
        // A click on the item's check box toggles it, as a user does.
        const QRect rect = list->visualItemRect(item);
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list. Ten pixels from the left edge aims at the check box; the middle of the row
        // could hit the text instead.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    }
    QCOMPARE(widget.selectedAnalytes(), selected);
}

void tst_SelectAnalytesWidget::secondTestReplacesTheList()
{
    SelectAnalytesWidget widget;
    widget.setTest(testWith({ "A", "B" }));
    auto* list = widget.findChild<QListWidget*>(QStringLiteral("m_listWidget"));
    // With row 0 unchecked, a state kept by row would drop "C" from the selection after the second
    // setTest.
    list->item(0)->setCheckState(Qt::Unchecked);
    widget.setTest(testWith({ "C", "D", "E" }));
    QCOMPARE(list->count(), 3);
    QCOMPARE(widget.selectedAnalytes(), QStringList({ "C", "D", "E" }));
}

void tst_SelectAnalytesWidget::nullTestLeavesTheListEmpty()
{
    SelectAnalytesWidget widget;
    // Filling the list first gives the null test something to clear.
    widget.setTest(testWith({ "A" }));
    widget.setTest({});
    QCOMPARE(widget.findChild<QListWidget*>(QStringLiteral("m_listWidget"))->count(), 0);
    QCOMPARE(widget.selectedAnalytes(), QStringList());
}

void tst_SelectAnalytesWidget::dialogButtons()
{
    SelectAnalytesDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Analytes"));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("m_listWidget"));
    // Passing the list as parent appends the item and makes the list its owner. Both start
    // checked, so the unselect click has a change to show.
    for (const char* name : { "A", "B" })
        (new QListWidgetItem(QString::fromLatin1(name), list))->setCheckState(Qt::Checked);
    QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("m_unselectAllButton")), Qt::LeftButton);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("m_selectAllButton")), Qt::LeftButton);
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// The generated main creates the application object before the test object, as widgets require
// one.
QTEST_MAIN(tst_SelectAnalytesWidget)
#include "tst_selectanalyteswidget.moc"
