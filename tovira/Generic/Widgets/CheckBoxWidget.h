#pragma once

#include <QWidget>

class QCheckBox;

// A check box centred in a widget, for use as a cell widget.
class CheckBoxWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CheckBoxWidget(QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_checkBox; }

private:
    QCheckBox* m_checkBox;
};

Q_DECLARE_METATYPE(CheckBoxWidget*)
