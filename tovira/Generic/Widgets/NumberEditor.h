#pragma once

#include <QLocale>
#include <QString>

class QAbstractItemDelegate;
class QLineEdit;
class QWidget;

// The line editor of the number delegates. An edit is committed only when its text
// was changed and is a number the validator accepts, so that leaving an editor never
// overwrites a full-precision value with its rounded text.
namespace NumberEditor {

// A line edit with a validator for non-negative numbers; topValue < 0 means no upper
// bound. Enter or leaving the field commits and closes it through the delegate.
QLineEdit* create(QWidget* parent, QAbstractItemDelegate* delegate, int decimals, double topValue);

// The editor's locale without group separators, as numbers are typed.
QLocale locale(const QLineEdit* edit);

// Shows the starting text and remembers it to detect a change.
void setStartText(QLineEdit* edit, const QString& text);

// The typed number, when the text was changed and is acceptable.
bool changedValue(const QLineEdit* edit, double* value);

} // namespace NumberEditor
