/*
 * Offers colours in a combo box and announces the user's choice. Swatch items carry their colour
 * as user data and have no text, while the last item has text and no colour. Both ways of picking,
 * from the list or from the dialog, end by storing m_color and emitting colorSelected.
 */
#include "ColorPickerWidget.h"

#include "CStandardCurveTreeItem.h"
#include "ui_ColorPickerWidget.h"

#include <QColorDialog>

const QString ColorPickerWidget::customText = QStringLiteral("Custom...");

ColorPickerWidget::ColorPickerWidget(QWidget* parent)
    : QWidget(parent)
    , m_colorDialog(new QColorDialog(this))
    , m_ui(std::make_unique<Ui::ColorPickerWidget>())
{
    m_ui->setupUi(this);
    m_colorDialog->setOption(QColorDialog::DontUseNativeDialog, true);
    // textActivated comes only from user action, so filling the list or calling setColor announces
    // nothing.
    connect(m_ui->m_comboBox, &QComboBox::textActivated, this, &ColorPickerWidget::onDropdownSelect);
}

ColorPickerWidget::~ColorPickerWidget() = default;

QComboBox* ColorPickerWidget::comboBox() const
{
    return m_ui->m_comboBox;
}

void ColorPickerWidget::setColors(const QList<QColor>& colors)
{
    QComboBox* combo = m_ui->m_comboBox;
    combo->clear();
    for (const QColor& colour : colors)
        combo->addItem(QIcon(CStandardCurveTreeItem::swatchPixmap(colour)), QString(), colour);
    combo->addItem(customText);
}

// A colour that is not in the list leaves the current item as it was; m_color still holds the true
// colour.
void ColorPickerWidget::selectItemOf(const QColor& color)
{
    const int index
        = m_ui->m_comboBox->findData(color, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_ui->m_comboBox->setCurrentIndex(index);
}

void ColorPickerWidget::setColor(const QColor& color)
{
    m_color = color;
    selectItemOf(color);
}

void ColorPickerWidget::onDropdownSelect(QString selectedText)
{
    if (selectedText == customText) {
        m_colorDialog->setCurrentColor(m_color);
        // open returns at once, and selectColor runs when a colour is accepted. If the dialog is
        // cancelled, m_color stays unchanged and nothing is announced.
        m_colorDialog->open(this, SLOT(selectColor(QColor)));
        return;
    }
    m_color = m_ui->m_comboBox->currentData(Qt::UserRole).value<QColor>();
    selectItemOf(m_color);
    emit colorSelected(m_color);
}

void ColorPickerWidget::selectColor(QColor color)
{
    // Stored before the signal, because a receiver such as ColorPickerDelegate reads the result
    // through color().
    m_color = color;
    selectItemOf(color);
    emit colorSelected(m_color);
}
