/*
 * Clicks title bars and calls splitter toggles, then checks what the user would see: visibility,
 * signals, arrow images and how the layouts share their space. The cases build up from a lone
 * title bar, through one section that folds, to a panel that moves stretch between its sections
 * and the space below. The splitter case stands apart and calls its controller directly. Widgets
 * are shown before visibility is checked, since a child of a hidden window is never visible.
 */
#include "QCollapsibleWidget.h"
#include "QCollapsibleWidgetButton.h"
#include "QSidePanelWidget.h"
#include "QSplitterController.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

class TestCollapsiblePanels : public QObject
{
    Q_OBJECT

private slots:
    void titleBarClick();
    void foldAndReopen();
    void sidePanelStretches();
    void splitterToggles();
};

void TestCollapsiblePanels::titleBarClick()
{
    QWidget host;
    auto* bar = new QCollapsibleWidgetButton("Plates", QIcon(), &host);
    // The bar covers 200 by 25 pixels of a 300 by 100 host, so the release at (250, 80) below lies
    // outside it.
    bar->setGeometry(0, 0, 200, 25);
    host.resize(300, 100);
    host.show();
    QSignalSpy clicked(bar, &QCollapsibleWidgetButton::buttonClicked);

    QTest::mouseClick(bar, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // Released away from the bar, the click still counts.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // A press alone does not count; the click is reported on release.
    QCOMPARE(clicked.count(), 1);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(250, 80));
    QCOMPARE(clicked.count(), 2);

    // A release without a press on the bar is no click.
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Also shows that the release before it ended the earlier press.
    QCOMPARE(clicked.count(), 2);

    QCOMPARE(bar->minimumHeight(), 25);
    QCOMPARE(bar->font().pointSize(), 10);
    QVERIFY(bar->font().bold());
    QCOMPARE(bar->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(bar->styleSheet().contains(":/resources/bullet_arrow_down_blue.png"));
}

void TestCollapsiblePanels::foldAndReopen()
{
    QCollapsibleWidget section("Experiments", QIcon());
    QCOMPARE(section.objectName(), QStringLiteral("QCollapsibleWidget"));
    auto* content = new QLabel("content");
    section.addWidget(content);
    section.show();
    QTRY_VERIFY(content->isVisible());
    QCOMPARE(section.titleBar()->toolTip(), QStringLiteral("Experiments"));

    // Kept to compare with the style after reopening, which must match it exactly.
    const QString openStyle = section.titleBar()->styleSheet();
    QSignalSpy collapsed(&section, &QCollapsibleWidget::collapsed);
    QSignalSpy expanded(&section, &QCollapsibleWidget::expanded);
    // Each spy counts only its own signal; this shared list shows which of the two came first.
    QList<QString> order;
    connect(&section, &QCollapsibleWidget::collapsed, [&] { order << "collapsed"; });
    connect(&section, &QCollapsibleWidget::expanded, [&] { order << "expanded"; });

    QTest::mouseClick(section.titleBar(), Qt::LeftButton);
    QVERIFY(!section.isExpanded());
    QVERIFY(!content->isVisible());
    QVERIFY(section.titleBar()->styleSheet().contains(":/resources/bullet_arrow_up.png"));
    // The new arrow has to replace the old one in the style sheet, not be added next to it.
    QVERIFY(!section.titleBar()->styleSheet().contains("bullet_arrow_down_blue"));

    QTest::mouseClick(section.titleBar(), Qt::LeftButton);
    QVERIFY(section.isExpanded());
    QVERIFY(content->isVisible());
    QCOMPARE(section.titleBar()->styleSheet(), openStyle);
    QCOMPARE(order, (QList<QString> { "collapsed", "expanded" }));
    QCOMPARE(collapsed.count(), 1);
    QCOMPARE(expanded.count(), 1);
}

void TestCollapsiblePanels::sidePanelStretches()
{
    QSidePanelWidget panel;
    QCOMPARE(panel.objectName(), QStringLiteral("QSidepanelWidget"));
    panel.addSection(new QLabel("plates"), "Plates", QIcon(), 1);
    panel.addSection(new QLabel("experiments"), "Experiments", QIcon(), 2);
    // The host may put something below the sections.
    panel.mainLayout()->addStretch(0);
    panel.show();

    QVBoxLayout* sections = panel.sectionLayout();
    // Item 0 of this column is the layout of the sections, item 1 the stretch added above.
    QVBoxLayout* column = panel.mainLayout();
    QCOMPARE(sections->count(), 2);
    // addSection wraps each content widget in a collapsible one, so the sections are looked up
    // through the layout.
    auto* plates = qobject_cast<QCollapsibleWidget*>(sections->itemAt(0)->widget());
    auto* experiments = qobject_cast<QCollapsibleWidget*>(sections->itemAt(1)->widget());
    QVERIFY(plates && experiments);
    QCOMPARE(sections->stretch(0), 1);
    QCOMPARE(sections->stretch(1), 2);

    QTest::mouseClick(plates->titleBar(), Qt::LeftButton);
    // A folded section gives up its share, going from 1 to 0. The other is still open, so the
    // sections keep the column's space.
    QCOMPARE(sections->stretch(0), 0);
    QCOMPARE(column->stretch(0), 1);
    QCOMPARE(column->stretch(1), 0);

    QTest::mouseClick(experiments->titleBar(), Qt::LeftButton);
    // With both folded, the space goes to the item below, which keeps the title bars together at
    // the top.
    QCOMPARE(sections->stretch(1), 0);
    QCOMPARE(column->stretch(0), 0);
    QCOMPARE(column->stretch(1), 1);

    QTest::mouseClick(experiments->titleBar(), Qt::LeftButton);
    // The section gets back its own 2, while the one still folded stays at 0.
    QCOMPARE(sections->stretch(1), 2);
    QCOMPARE(sections->stretch(0), 0);
    QCOMPARE(column->stretch(0), 1);
    QCOMPARE(column->stretch(1), 0);
}

void TestCollapsiblePanels::splitterToggles()
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // The vertical splitter is the right pane of the horizontal one, so toggling the right panel
    // hides top and bottom together.
    auto* horizontal = new QSplitter(Qt::Horizontal);
    auto* vertical = new QSplitter(Qt::Vertical);
    auto* left = new QLabel("left");
    auto* top = new QLabel("top");
    auto* bottom = new QLabel("bottom");
    vertical->addWidget(top);
    vertical->addWidget(bottom);
    horizontal->addWidget(left);
    horizontal->addWidget(vertical);
    layout->addWidget(horizontal);

    QSplitterController controller;
    // Toggles without splitters do nothing.
    controller.toggleLeftPanelCollapsed();
    // These early calls must leave no state behind, as the toggles below start from untouched
    // panes.
    controller.toggleTopPanelCollapsed();
    controller.setHorizontalSplitter(horizontal);
    controller.setVerticalSplitter(vertical);

    // The page is not shown yet: its panes are not visible, so a toggle shows them.
    controller.toggleLeftPanelCollapsed();
    // Uses isHidden because isVisible is false for every child of a page not yet shown; isHidden
    // tells only whether the pane itself was hidden.
    QVERIFY(!left->isHidden());

    page.show();
    controller.toggleLeftPanelCollapsed();
    QVERIFY(!left->isVisible());
    controller.toggleLeftPanelCollapsed();
    QVERIFY(left->isVisible());

    controller.toggleRightPanelCollapsed();
    QVERIFY(!vertical->isVisible());
    controller.toggleRightPanelCollapsed();
    QVERIFY(vertical->isVisible());

    controller.toggleTopPanelCollapsed();
    QVERIFY(!top->isVisible());
    QVERIFY(bottom->isVisible());
    controller.toggleBottomPanelCollapsed();
    // Top is already hidden here, so both panes may be folded at once; neither toggle reopens the
    // other.
    QVERIFY(!bottom->isVisible());
    controller.toggleTopPanelCollapsed();
    QVERIFY(top->isVisible());
}

// Creates the QApplication that widgets need before the first one is built.
QTEST_MAIN(TestCollapsiblePanels)
#include "tst_collapsiblepanels.moc"
