/*
 * Builds the number field and judges its text when the edit ends. setStartText stores the first
 * text on the field itself, and changedValue compares against it, so it must run before the user
 * types. Validation and parsing share one locale, so that both read the text alike.
 */
#include "NumberEditor.h"

#include <QAbstractItemDelegate>
#include <QDoubleValidator>
#include <QLineEdit>

#include <limits>

namespace {
const char* const kStartTextProperty = "numberEditorStartText";
}

namespace NumberEditor {

QLineEdit* create(QWidget* parent, QAbstractItemDelegate* delegate, int decimals, double topValue)
{
    auto* edit = new QLineEdit(parent);
    auto* validator = new QDoubleValidator(edit);
    validator->setLocale(locale(edit));
    validator->setBottom(0.0);
    validator->setTop(topValue >= 0.0 ? topValue : std::numeric_limits<double>::infinity());
    validator->setDecimals(decimals);
    edit->setValidator(validator);
    QObject::connect(edit, &QLineEdit::editingFinished, delegate, [delegate, edit]() {
        // Commit comes before close, as the view may dispose of the field once it is closed.
        emit delegate->commitData(edit);
        emit delegate->closeEditor(edit);
    });
    return edit;
}

QLocale locale(const QLineEdit* edit)
{
    QLocale editorLocale = edit->locale();
    editorLocale.setNumberOptions(editorLocale.numberOptions() | QLocale::OmitGroupSeparator);
    return editorLocale;
}

void setStartText(QLineEdit* edit, const QString& text)
{
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(text);
    edit->setProperty(kStartTextProperty, text);
}

bool changedValue(const QLineEdit* edit, double* value)
{
    const QString text = edit->text();
    if (text == edit->property(kStartTextProperty).toString())
        return false;
    // An emptied field is not acceptable input, so it yields no value and the stored number
    // remains.
    if (!edit->hasAcceptableInput())
        return false;
    bool ok = false;
    const double number = locale(edit).toDouble(text, &ok);
    if (!ok)
        return false;
    *value = number;
    return true;
}

} // namespace NumberEditor
