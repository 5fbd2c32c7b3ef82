/*
 * Checks how InactivityTimer turns minutes into milliseconds, for which time-outs it runs, and
 * which input starts the wait anew. Most tests show a plain window, send it input and read the
 * timer's state or its remaining time before and after, so a long time-out does not have to pass.
 * The window is not handed to the timer, which has to notice the input by itself. Some of the
 * time-out must have gone by before a restart can be told from no restart.
 */
#include "InactivityTimer.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <limits>

// The time-out is long and never reached: the tests read how much of it is left.
class TestInactivityTimer : public QObject
{
    Q_OBJECT

private slots:
    void timeoutFromMinutes_data();
    void timeoutFromMinutes();
    void noTimerForZeroOrLess_data();
    void noTimerForZeroOrLess();
    void firesOnceAfterTheTimeOut();
    void onlyMovesAndKeyPressesRestart_data();
    void onlyMovesAndKeyPressesRestart();
    void suspendedTimerIgnoresInput();
};

void TestInactivityTimer::timeoutFromMinutes_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("msecs");
    QTest::newRow("5 minutes") << 5 << 300000;
    QTest::newRow("none") << 0 << 0;
    // A negative number of minutes stays negative, -3 times 60000 giving -180000, and start()
    // takes such a value as no time-out.
    QTest::newRow("negative") << -3 << -180000;
    // 100000 minutes are 6,000,000,000 ms, above the int limit of 2,147,483,647, so the result
    // stops at that limit instead of wrapping round.
    QTest::newRow("beyond a timer") << 100000 << std::numeric_limits<int>::max();
    QTest::newRow("far below") << std::numeric_limits<int>::min() << std::numeric_limits<int>::min();
}

void TestInactivityTimer::timeoutFromMinutes()
{
    QFETCH(int, minutes);
    QFETCH(int, msecs);
    QCOMPARE(InactivityTimer::timeoutFromMinutes(minutes), msecs);
}

void TestInactivityTimer::noTimerForZeroOrLess_data()
{
    QTest::addColumn<int>("msecs");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -60000;
}

void TestInactivityTimer::noTimerForZeroOrLess()
{
    QFETCH(int, msecs);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    InactivityTimer timer;
    QSignalSpy fired(&timer, &InactivityTimer::timedOut);
    timer.start(msecs);
    QVERIFY(!timer.isActive());
    QTest::mouseMove(&window, QPoint(10, 10));
    QTest::keyClick(&window, Qt::Key_A);
    QVERIFY(!timer.isActive());
    QCOMPARE(fired.count(), 0);

    // A running timer given a time-out of zero stops.
    timer.start(60000);
    QVERIFY(timer.isActive());
    timer.start(msecs);
    QVERIFY(!timer.isActive());
}

void TestInactivityTimer::firesOnceAfterTheTimeOut()
{
    InactivityTimer timer;
    QSignalSpy fired(&timer, &InactivityTimer::timedOut);
    timer.start(20);
    // The wait ends as soon as the signal comes, about 20 ms in; the minute is just the limit for
    // a busy machine.
    QVERIFY(fired.wait(60000));
    // A timer that is no longer active cannot fire again.
    QVERIFY(!timer.isActive());
    QCOMPARE(fired.count(), 1);
}

void TestInactivityTimer::onlyMovesAndKeyPressesRestart_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("mouse move") << "move" << true;
    QTest::newRow("key press") << "keyPress" << true;
    QTest::newRow("click without movement") << "click" << false;
    QTest::newRow("double click without movement") << "doubleClick" << false;
    QTest::newRow("key release") << "keyRelease" << false;
    QTest::newRow("wheel") << "wheel" << false;
}

void TestInactivityTimer::onlyMovesAndKeyPressesRestart()
{
    QFETCH(QString, input);
    QFETCH(bool, restarts);
    QWidget window;
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint at(50, 50);
    // The cursor is put here first, so that the later clicks at the same point bring no movement
    // with them.
    QTest::mouseMove(&window, at);

    constexpr int timeout = 600000;
    InactivityTimer timer;
    timer.start(timeout);
    // Let part of the time-out pass, so that a restart shows in what is left; the window
    // system's own moves and enters for the new window are handled meanwhile.
    QTRY_VERIFY(timer.remainingTime() <= timeout - 500);
    const int before = timer.remainingTime();

    if (input == "move") {
        QTest::mouseMove(&window, at + QPoint(5, 5));
    } else if (input == "keyPress") {
        QTest::keyPress(&window, Qt::Key_B);
    } else if (input == "click") {
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at);
    } else if (input == "doubleClick") {
        QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, at);
    } else if (input == "keyRelease") {
        QTest::keyRelease(&window, Qt::Key_B);
    } else {
        QWheelEvent wheel(QPointF(at), QPointF(window.mapToGlobal(at)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &wheel);
    }
    const int left = timer.remainingTime();
    if (restarts)
        QVERIFY2(left > before, qPrintable(QString::number(left)));
    else
        QVERIFY2(left <= before, qPrintable(QString::number(left)));
    // Ends the key press of the "keyPress" row, so that no key is down when the next row starts.
    // The remaining time has been read already, so this release has no part in the result.
    QTest::keyRelease(&window, Qt::Key_B);
}

void TestInactivityTimer::suspendedTimerIgnoresInput()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    InactivityTimer timer;
    timer.start(600000);
    QTRY_VERIFY(timer.remainingTime() <= 600000 - 500);
    const int before = timer.remainingTime();
    timer.suspend();
    QVERIFY(!timer.isActive());
    QTest::mouseMove(&window, QPoint(20, 20));
    QTest::keyClick(&window, Qt::Key_C);
    QVERIFY(!timer.isActive());
    // Resuming starts the whole time-out again.
    timer.resume();
    QVERIFY(timer.isActive());
    // At most 599500 ms were left in "before", so a resume that went on with the remainder would
    // not pass this check.
    QVERIFY(timer.remainingTime() > before);
}

QTEST_MAIN(TestInactivityTimer)
#include "tst_inactivitytimer.moc"
