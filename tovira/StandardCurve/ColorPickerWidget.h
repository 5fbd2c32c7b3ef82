#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

class QColorDialog;
class QComboBox;

namespace Ui {
class ColorPickerWidget;
}

// A combo box of colour swatches with a last entry "Custom..." that opens a colour dialog. A pick
// is announced with colorSelected.
class ColorPickerWidget : public QWidget
{
    Q_OBJECT

public:
    static const QString customText;

    explicit ColorPickerWidget(QWidget* parent = nullptr);
    ~ColorPickerWidget() override;

    void setColors(const QList<QColor>& colors);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QComboBox* comboBox() const;
    QColorDialog* colorDialog() const { return m_colorDialog; }

signals:
    void colorSelected(QColor newColor);

public slots:
    void onDropdownSelect(QString selectedText);
    void selectColor(QColor color);

private:
    void selectItemOf(const QColor& color);

    QColorDialog* m_colorDialog;
    QColor m_color;
    std::unique_ptr<Ui::ColorPickerWidget> m_ui;
};
