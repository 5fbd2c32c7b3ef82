#pragma once

// Mouse and keyboard input for item views in offscreen tests: clicks and drags between cells
// through QTest, with keyboard modifiers held during the whole drag.
//
// Qt keeps the modifiers of synthetic input events as application state; a test that used any
// ends with releaseModifiers().

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QModelIndex>
#include <QTest>

namespace ViewInput {

inline QPoint centre(QAbstractItemView* view, const QModelIndex& index)
{
    return view->visualRect(index).center();
}

inline void click(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, centre(view, index));
}

// Press on one point of the viewport, move to the other and release, all with the modifiers held.
inline void dragPoints(QAbstractItemView* view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, modifiers, from);
    QTest::mouseEvent(QTest::MouseMove, viewport, Qt::NoButton, modifiers, (from + to) / 2);
    QTest::mouseEvent(QTest::MouseMove, viewport, Qt::NoButton, modifiers, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, to);
}

inline void drag(QAbstractItemView* view, const QModelIndex& from, const QModelIndex& to,
    Qt::KeyboardModifiers modifiers = {})
{
    dragPoints(view, centre(view, from), centre(view, to), modifiers);
}

// Opens the cell's editor (a spin box or line edit), types the text over its contents and presses
// Return, as a user does; the closed editor is gone when this returns.
inline void typeIntoCell(QAbstractItemView* view, const QModelIndex& index, const QString& text)
{
    view->setCurrentIndex(index);
    view->edit(index);
    QWidget* editor = view->viewport()->findChild<QAbstractSpinBox*>();
    if (!editor)
        editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->selectAll();
    else
        qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // A delegate may commit on a queued call; the closed editor then goes at once.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A plain event, so the application forgets the modifiers of the last synthetic one.
inline void releaseModifiers(QWidget* widget)
{
    QTest::mouseEvent(QTest::MouseMove, widget, Qt::NoButton, Qt::NoModifier, QPoint(1, 1));
    QTest::keyRelease(widget, Qt::Key_Alt, Qt::NoModifier);
}

} // namespace ViewInput
