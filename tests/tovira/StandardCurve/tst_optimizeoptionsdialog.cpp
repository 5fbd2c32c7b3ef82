// The optimise dialog: its choices, what they ask for, and the outlier options switched off for a
// standard that no plate holds.

#include "OptimizeOptionsDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

// Finds the widgets by object name, so renaming one in the form breaks these tests at run time and
// not at compile time.
class tst_OptimizeOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void choices_data();
    void choices();
    void outlierRemovalSwitch_data();
    void outlierRemovalSwitch();
    void okAcceptsAndCancelDoesNot_data();
    void okAcceptsAndCancelDoesNot();
};

namespace {

// Gives null for an unknown name; the callers use the result unchecked.
QRadioButton* radio(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QRadioButton*>(QLatin1String(name));
}

} // namespace

void tst_OptimizeOptionsDialog::form()
{
    // Declared before the dialog so that it is destroyed after it. The other way round, the parent
    // would delete a child that lives on the stack.
    QWidget parent;
    OptimizeOptionsDialog dialog(&parent);
    QCOMPARE(dialog.objectName(), QStringLiteral("OptimizeOptionsDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Optimize Curve Fit (All Analytes)"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(dialog.findChild<QGroupBox*>(QStringLiteral("groupBox"))->title(),
        QStringLiteral("Optimize Curve Options"));
    QCOMPARE(radio(dialog, "m_optimizeFitAndOutliers")->text(),
        QStringLiteral("Optimize curve fit and remove outliers"));
    QCOMPARE(radio(dialog, "m_optimizeCurveFit")->text(), QStringLiteral("Only optimize curve fit"));
    QCOMPARE(radio(dialog, "m_removeOutliers")->text(), QStringLiteral("Only remove outliers"));
    // The combined choice is the default of a fresh dialog.
    QVERIFY(radio(dialog, "m_optimizeFitAndOutliers")->isChecked());
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void tst_OptimizeOptionsDialog::choices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("outliers");
    // Each row names the button to click and the two answers expected from optimizeFit() and
    // removeOutliers(). No row expects false for both, as every choice asks for something.
    QTest::newRow("both") << "m_optimizeFitAndOutliers" << true << true;
    QTest::newRow("fit only") << "m_optimizeCurveFit" << true << false;
    QTest::newRow("outliers only") << "m_removeOutliers" << false << true;
}

void tst_OptimizeOptionsDialog::choices()
{
    QFETCH(QString, button);
    QFETCH(bool, fit);
    QFETCH(bool, outliers);
    OptimizeOptionsDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QRadioButton*>(button), Qt::LeftButton);
    QCOMPARE(dialog.optimizeFit(), fit);
    QCOMPARE(dialog.removeOutliers(), outliers);
    // One choice at a time.
    int checked = 0;
    // Each isChecked() adds 0 or 1, so the sum is the number of ticked buttons in the dialog.
    for (const QRadioButton* one : dialog.findChildren<QRadioButton*>())
        checked += one->isChecked();
    QCOMPARE(checked, 1);
}

void tst_OptimizeOptionsDialog::outlierRemovalSwitch_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("a standard of the plates") << true;
    QTest::newRow("an imported standard") << false;
}

void tst_OptimizeOptionsDialog::outlierRemovalSwitch()
{
    QFETCH(bool, enabled);
    OptimizeOptionsDialog dialog;
    // Starts from the choice that must not survive a switch-off, so the call below has something
    // to move.
    radio(dialog, "m_removeOutliers")->setChecked(true);
    dialog.setOutlierRemovalEnabled(enabled);
    QCOMPARE(radio(dialog, "m_optimizeFitAndOutliers")->isEnabled(), enabled);
    QCOMPARE(radio(dialog, "m_removeOutliers")->isEnabled(), enabled);
    QVERIFY(radio(dialog, "m_optimizeCurveFit")->isEnabled());
    // The call also sets the choice. With true the tick moves from "only remove outliers" to the
    // combined option; with false it moves to "only optimize curve fit". Fitting is therefore on
    // in both rows, and outlier removal follows the switch.
    QCOMPARE(radio(dialog, "m_optimizeFitAndOutliers")->isChecked(), enabled);
    QCOMPARE(radio(dialog, "m_optimizeCurveFit")->isChecked(), !enabled);
    QVERIFY(dialog.optimizeFit());
    QCOMPARE(dialog.removeOutliers(), enabled);
}

void tst_OptimizeOptionsDialog::okAcceptsAndCancelDoesNot_data()
{
    // The buttons travel as int and are cast back to StandardButton for the click; the second
    // column is the number of accepted() signals expected.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("accepted");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << 1;
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << 0;
}

void tst_OptimizeOptionsDialog::okAcceptsAndCancelDoesNot()
{
    QFETCH(int, button);
    QFETCH(int, accepted);
    OptimizeOptionsDialog dialog;
    // The spy must exist before the click, since it counts only signals sent after its creation.
    QSignalSpy spy(&dialog, &QDialog::accepted);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::StandardButton(button)), Qt::LeftButton);
    QCOMPARE(spy.count(), accepted);
    // Both buttons close the dialog; only the signal count tells them apart.
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(tst_OptimizeOptionsDialog)
#include "tst_optimizeoptionsdialog.moc"
