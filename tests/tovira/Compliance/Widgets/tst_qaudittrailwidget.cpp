/*
 * Operates the audit trail widget with simulated mouse and key input and checks its table, its
 * time display and the signing dialog. main() sets the time zone before the application exists,
 * and the expected local times depend on it. Tests make their own widget and join it to a CTest
 * with setTest(); entries added to that test later must appear as rows.
 */
#include "AuditTrailEntry.h"
#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "QAuditTrail.h"
#include "QAuditTrailWidget.h"
#include "QSignFileDialog.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <ctime>

namespace {

// Set before the application starts, so that local time differs from UTC in every run.
const char* zone = "Pacific/Auckland";

// The time is stored as given, with its offset, which the test of the time display relies on.
AuditTrailEntry entryAt(const QDateTime& time, const QString& description)
{
    AuditTrailEntry entry;
    entry.setTime(time);
    entry.setUser(QStringLiteral("analyst"));
    entry.setDescription(description);
    return entry;
}

} // namespace

class TestQAuditTrailWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void rowsFollowTheTrail();
    void timesInUtcOrLocalTime_data();
    void timesInUtcOrLocalTime();
    void refusedSignatureChangesNothing();

private:
    // Both configuration files are null, so a test needs no files on disk.
    QSharedPointer<CTest> newTest()
    {
        return QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(new CNoSecurityPolicy),
            QSharedPointer<CInstrumentConfigurationFile>(), QSharedPointer<CUserConfigurationFile>(), false);
    }
};

// A failure here makes Qt Test skip the other tests, so a zone that wasn't taken over shows up as
// such and not as wrong times.
void TestQAuditTrailWidget::initTestCase()
{
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray(zone));
}

void TestQAuditTrailWidget::form()
{
    QAuditTrailWidget widget;
    auto* sign = widget.findChild<QToolButton*>(QStringLiteral("m_signButton"));
    QCOMPARE(sign->text(), QStringLiteral("Sign"));
    QCOMPARE(sign->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(!sign->icon().isNull());
    // Nothing to sign without a test.
    QVERIFY(!sign->isEnabled());
    QVERIFY(widget.findChild<QRadioButton*>(QStringLiteral("m_utcTimeButton"))->isChecked());
    // New Zealand's standard or daylight time.
    const QString local = widget.findChild<QRadioButton*>(QStringLiteral("m_localTimeButton"))->text();
    QVERIFY2(local == QLatin1String("Local Time (NZST)") || local == QLatin1String("Local Time (NZDT)"),
        qPrintable(local));
    auto* view = widget.findChild<QTableView*>(QStringLiteral("m_auditTrailView"));
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The model is there before any test is set, with its columns but no rows.
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(view->model()->columnCount(), 8);

    widget.setTest(newTest());
    QVERIFY(sign->isEnabled());
    // An empty pointer takes the test away again, and the button has to follow.
    widget.setTest({});
    QVERIFY(!sign->isEnabled());
}

// One entry is added before setTest() and one after it, which checks the first filling and the
// later update separately.
void TestQAuditTrailWidget::rowsFollowTheTrail()
{
    QAuditTrailWidget widget;
    const QSharedPointer<CTest> test = newTest();
    test->addAuditTrailEntry(entryAt(QDateTime::currentDateTime(), QStringLiteral("Rename Plate")));
    widget.setTest(test);
    auto* view = widget.findChild<QTableView*>(QStringLiteral("m_auditTrailView"));
    QCOMPARE(view->model()->rowCount(), 1);
    test->addAuditTrailEntry(entryAt(QDateTime::currentDateTime(), QStringLiteral("Set Precision")));
    QCOMPARE(view->model()->rowCount(), 2);
    QCOMPARE(view->model()->index(1, 4).data().toString(), QStringLiteral("Set Precision"));
}

void TestQAuditTrailWidget::timesInUtcOrLocalTime_data()
{
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("shown");
    // 09:30 at UTC+2 is 07:30 UTC, and 20:30 in New Zealand's summer (UTC+13).
    QTest::newRow("UTC") << true << "Wed Jan 14 07:30:00 2026 GMT";
    QTest::newRow("local time") << false << "Wed Jan 14 20:30:00 2026";
}

void TestQAuditTrailWidget::timesInUtcOrLocalTime()
{
    QFETCH(bool, utc);
    QFETCH(QString, shown);
    QAuditTrailWidget widget;
    const QSharedPointer<CTest> test = newTest();
    // The offset of two hours matches neither UTC nor the zone of the run, so a time shown
    // unconverted, 09:30, fails in both rows.
    test->addAuditTrailEntry(entryAt(
        QDateTime(QDate(2026, 1, 14), QTime(9, 30), Qt::OffsetFromUTC, 2 * 3600), QStringLiteral("Edit")));
    widget.setTest(test);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // To local time, and back for UTC, so that the switch is seen both ways.
    for (const char* name : { "m_localTimeButton", "m_utcTimeButton" }) {
        auto* button = widget.findChild<QRadioButton*>(QString::fromLatin1(name));
        // Clicks near the left edge, on the indicator. A button can be wider than its text, and a
        // click in the middle might then miss.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
        if (!utc)
            break;
    }
    auto* view = widget.findChild<QTableView*>(QStringLiteral("m_auditTrailView"));
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(1));
    QVERIFY(delegate);
    // The text is made by the column's delegate, not the model, so the delegate is asked. The C
    // locale keeps day and month names English.
    QCOMPARE(delegate->displayText(view->model()->index(0, 1).data(), QLocale::c()), shown);
}

// The built-in policy refuses every signature: the dialog says so and stays open, Cancel leaves
// the test as it was.
void TestQAuditTrailWidget::refusedSignatureChangesNothing()
{
    QAuditTrailWidget widget;
    const QSharedPointer<CTest> test = newTest();
    test->setUrl(QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("never-written.tovira"))));
    test->setFileName(QStringLiteral("never-written.tovira"));
    test->addAuditTrailEntry(entryAt(QDateTime::currentDateTime(), QStringLiteral("Rename Plate")));
    // Comes after the set-up calls, so that the check at the end starts from an unmodified test.
    test->setModified(false);
    widget.setTest(test);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    // Becomes null when the dialog is deleted. Until then it also tells the first tick with a
    // dialog from the second.
    QPointer<QSignFileDialog> seen;
    bool refusalShown = false;
    // The click on Sign returns only when the modal dialog closes, so the dialog has to be
    // answered from a timer that runs in its event loop.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QSignFileDialog*>(QApplication::activeModalWidget());
        // A tick may come before the dialog is up.
        if (!dialog)
            return;
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // The first tick enters a password and presses OK. The next one reads the message and
        // cancels, which also proves that the dialog stayed open.
        if (!seen) {
            seen = dialog;
            QVERIFY(!dialog->parentWidget());
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("m_reEnterPasswordLineEdit")),
                QStringLiteral("secret"));
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return;
        }
        refusalShown = dialog->findChild<QLabel*>(QStringLiteral("m_invalidPassLabel"))->isVisible();
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    // Has to run before the click, which blocks.
    answer.start(10);
    QTest::mouseClick(widget.findChild<QToolButton*>(QStringLiteral("m_signButton")), Qt::LeftButton);
    answer.stop();

    QVERIFY(refusalShown);
    // Still the one entry from above: the refused signature added none.
    QCOMPARE(test->auditTrail()->count(), 1);
    QVERIFY(!test->isModified());
    QVERIFY(!QFileInfo::exists(test->url().toLocalFile()));
    // The dialog goes once the event loop has run.
    QTRY_VERIFY(!seen);
}

// Written out instead of using QTEST_MAIN, because TZ must be set and read by tzset() before
// QApplication starts.
int main(int argc, char* argv[])
{
    qputenv("TZ", zone);
    tzset();
    QApplication application(argc, argv);
    TestQAuditTrailWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qaudittrailwidget.moc"
