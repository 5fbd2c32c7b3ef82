/*
 * Declares a widget that hides its combo box behind plain strings, so that callers set, read and
 * follow the filter without touching the generated form.
 */
#pragma once

#include <QWidget>

#include <memory>

class QCompleter;
class StringListValidator;

namespace Ui {
class FilterComboBoxWidget;
}

// The main window's filter combo: analyte names or the page's filter values.
class FilterComboBoxWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FilterComboBoxWidget(QWidget* parent = nullptr);
    // Defined in the source file, where the form's class is complete, as unique_ptr needs that to
    // delete it.
    ~FilterComboBoxWidget() override;

    void setFilterValues(const QStringList& values);
    void setFilterValue(const QString& value);
    QString filterValue() const;
    void renameFilterValue(int index, const QString& text);
    void setLabelText(const QString& text);
    void clear();
    void focusFilter();

signals:
    void filterValueChanged(QString filterValue);

private:
    void connectCombo();

    std::unique_ptr<Ui::FilterComboBoxWidget> ui;
    StringListValidator* m_validator;
    QCompleter* m_completer;
};
