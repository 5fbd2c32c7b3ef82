/*
 * Connects four tool buttons to one slot, which finds the emitting button through sender() and
 * moves a highlight style sheet to it from the previous one.
 */
#include "NavigationBarWidget.h"
#include "ui_NavigationBarWidget.h"

NavigationBarWidget::NavigationBarWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::NavigationBarWidget>())
{
    m_ui->setupUi(this);
    for (QToolButton* button :
        { m_ui->m_analysisButton, m_ui->m_rawDataButton, m_ui->m_qcButton, m_ui->m_testInfoButton })
        connect(button, &QToolButton::triggered, this, &NavigationBarWidget::highlightButton);
}

NavigationBarWidget::~NavigationBarWidget() = default;

QString NavigationBarWidget::highlightStyle()
{
    return QStringLiteral("QToolButton{background-color: \"#2a82da\"; color: white;}");
}

void NavigationBarWidget::highlightButton()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    // Clearing comes before setting, so a button triggered twice in a row ends up highlighted, not
    // blank.
    if (m_highlightedButton)
        m_highlightedButton->setStyleSheet(QString());
    button->setStyleSheet(highlightStyle());
    m_highlightedButton = button;
}
