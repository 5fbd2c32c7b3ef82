/*
 * Passes the skip sliders and the new-group choice on to one plate editor at a time. Attaching an
 * editor first copies the controls' present state to it, then connects the controls so that later
 * changes follow. The editor is held by a QPointer, which turns null if the editor is deleted
 * first.
 */
#include "QGroupOptionsWidget.h"
#include "ui_QGroupOptionsWidget.h"

#include "PlateEditorWidget.h"

QGroupOptionsWidget::QGroupOptionsWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::QGroupOptionsWidget>())
{
    m_ui->setupUi(this);
    if (m_newGroupMode == Append)
        m_ui->m_appendGroupButton->setChecked(true);
    else
        m_ui->m_newGroupButton->setChecked(true);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
QGroupOptionsWidget::~QGroupOptionsWidget() = default;

void QGroupOptionsWidget::setPlateEditor(PlateEditorWidget* editor)
{
    // Without this, the sliders would go on driving the previous editor.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_plateEditor = editor;
    if (!editor)
        return;
    // The signals report later changes only, so the new editor gets the current values directly.
    editor->setRowSkip(m_ui->m_rowSkipSlider->value());
    editor->setColumnSkip(m_ui->m_colSkipSlider->value());
    editor->setNewGroupMode(m_ui->m_newGroupButton->isChecked() ? NewGroup : Append);
    m_connections << connect(
        m_ui->m_colSkipSlider, &QSlider::valueChanged, editor, &PlateEditorWidget::setColumnSkip)
                  << connect(m_ui->m_rowSkipSlider, &QSlider::valueChanged, editor,
                         &PlateEditorWidget::setRowSkip)
                  << connect(m_ui->m_newGroupButton, &QRadioButton::toggled, this,
                         &QGroupOptionsWidget::onNewGroupButtonToggled);
}

void QGroupOptionsWidget::onNewGroupButtonToggled(bool checked)
{
    // The toggled signal also comes on unchecking, which is how Append arrives.
    m_newGroupMode = checked ? NewGroup : Append;
    if (m_plateEditor)
        m_plateEditor->setNewGroupMode(checked ? NewGroup : Append);
}

void QGroupOptionsWidget::setRowSkip(int rowSkip)
{
    if (m_plateEditor)
        m_plateEditor->setRowSkip(rowSkip);
}

void QGroupOptionsWidget::setColSkip(int colSkip)
{
    if (m_plateEditor)
        m_plateEditor->setColumnSkip(colSkip);
}
