// The copyable tree view passes over changes of rows under a collapsed row: what its window shows
// after such a change, and after the row is expanded, is what the view draws of the changed model.

#include "QCopyableTreeView.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>

class TestQCopyableTreeView : public QObject
{
    Q_OBJECT

private slots:
    void changesUnderRowsAreShown_data();
    void changesUnderRowsAreShown();
};

namespace {

// Two sample rows of two wells each.
void fill(QStandardItemModel& model)
{
    model.setHorizontalHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Result") });
    for (int row = 0; row < 2; ++row) {
        auto* sample = new QStandardItem(QStringLiteral("Sample %1").arg(row));
        for (int well = 0; well < 2; ++well) {
            sample->appendRow({ new QStandardItem(QStringLiteral("Well %1").arg(well)),
                new QStandardItem(QStringLiteral("%1.5").arg(row * 10 + well)) });
        }
        model.appendRow({ sample, new QStandardItem(QStringLiteral("%1").arg(row)) });
    }
}

// What the window shows, as painted into its backing store (not painted anew for the picture).
QImage shown(QCopyableTreeView& view)
{
    return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestQCopyableTreeView::changesUnderRowsAreShown_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::newRow("collapsed, then expanded") << false;
    QTest::newRow("expanded") << true;
}

void TestQCopyableTreeView::changesUnderRowsAreShown()
{
    QFETCH(bool, expanded);
    QStandardItemModel model;
    fill(model);
    QCopyableTreeView view(false);
    view.setModel(&model);
    view.resize(300, 200);
    if (expanded)
        view.expandAll();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Painted before the change, so that only the change's own updates repaint it.
    view.viewport()->repaint();

    const QModelIndex sample = model.index(1, 0);
    model.setData(model.index(0, 1, sample), QStringLiteral("999.25"));
    model.setData(model.index(1, 0, sample), QStringLiteral("Well B"));
    if (!expanded)
        view.expandAll();

    // The window shows what the view draws of the model now.
    QTRY_COMPARE(shown(view), view.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestQCopyableTreeView)
#include "tst_qcopyabletreeview.moc"
