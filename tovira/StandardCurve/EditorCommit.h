#pragma once

class QAbstractItemDelegate;
class QObject;

// Commits an editor's value through its delegate and closes it, for editors that report a choice by
// a signal: a single pick changes the model at once. Does nothing unless editor is a widget.
void commitAndCloseEditor(QAbstractItemDelegate* delegate, QObject* editor);
