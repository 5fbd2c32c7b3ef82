/*
 * Shows one item's metadata in fields and turns edits into commands run by the test. The text goes
 * round in a loop: a field's text enters a command, and the manager's change signals rewrite the
 * field through updateName() and updateDescription(), so an undo reaches the screen by the same
 * path. The item is looked up by id each time it is needed, and the handlers do nothing when the
 * item or the manager is missing.
 */
#include "QEditMetadataWidget.h"

#include "CTest.h"
#include "CTestDataManager.h"
#include "Commands.h"
#include "ui_QEditMetadataWidget.h"

#include <QKeyEvent>
#include <QUndoStack>

QEditMetadataWidget::QEditMetadataWidget(int id, CTestDataManager* manager, bool enabled, QWidget* parent)
    : GenericTestDataWidget(id, manager, parent)
    , m_ui(std::make_unique<Ui::QEditMetadataWidget>())
{
    // setupUi() also connects on_nameEdit_editingFinished() by its name, so renaming the slot or
    // the nameEdit field would silently stop new names from being committed.
    m_ui->setupUi(this);
    setEnabled(enabled);
    if (const CTestData* item = manager->byId(id)) {
        m_ui->nameEdit->setText(item->name());
        m_ui->descriptionEdit->setPlainText(item->description());
        m_ui->createdByEdit->setText(item->createdBy());
        m_ui->dateTimeEdit->setText(item->createdOn().toString(Qt::TextDate));
    }
    m_ui->descriptionEdit->installEventFilter(this);
    m_ui->nameEdit->installEventFilter(this);
    connect(manager, &CTestDataManager::nameChanged, this, &QEditMetadataWidget::updateName);
    connect(manager, &CTestDataManager::descriptionChanged, this, &QEditMetadataWidget::updateDescription);
}

QEditMetadataWidget::~QEditMetadataWidget() = default;

// A manager belongs to its test, which takes every edit.
CTest* QEditMetadataWidget::test() const
{
    return m_manager ? qobject_cast<CTest*>(m_manager->parent()) : nullptr;
}

void QEditMetadataWidget::on_nameEdit_editingFinished()
{
    const CTestData* item = m_manager ? m_manager->byId(m_id) : nullptr;
    if (!item)
        return;
    const QString newName = m_ui->nameEdit->text().trimmed();
    const QString oldName = item->name();
    // A name the manager already holds is refused. That includes the item's own name, so leaving
    // the field unchanged creates no command.
    if (!newName.isEmpty() && !m_manager->names().contains(newName)) {
        if (CTest* owner = test())
            owner->executeCommand(Commands::renameItem(m_id, oldName, newName, m_manager));
    }
    // Refused, unchanged or not granted: the field shows the item's name.
    updateName(m_id);
}

void QEditMetadataWidget::commitDescription()
{
    const CTestData* item = m_manager ? m_manager->byId(m_id) : nullptr;
    if (!item)
        return;
    // The text is cut before the field and the command receive it, so both hold the same: of 1200
    // characters the first 1000 stay.
    const QString text = m_ui->descriptionEdit->toPlainText().left(m_maxDescriptionLength);
    m_ui->descriptionEdit->setPlainText(text);
    if (CTest* owner = test())
        owner->executeCommand(Commands::changeDescription(m_id, item->description(), text, m_manager));
}

void QEditMetadataWidget::updateName(int id)
{
    // The signal carries the id of whichever item changed, so other ids are dropped here.
    if (id != m_id || !m_manager)
        return;
    if (const CTestData* item = m_manager->byId(m_id))
        m_ui->nameEdit->setText(item->name());
}

void QEditMetadataWidget::updateDescription(int id)
{
    if (id != m_id || !m_manager)
        return;
    if (const CTestData* item = m_manager->byId(m_id))
        m_ui->descriptionEdit->setPlainText(item->description());
}

void QEditMetadataWidget::nameChanged(int id)
{
    GenericTestDataWidget::nameChanged(id);
    if (id != m_id || !m_manager)
        return;
    if (const CTestData* item = m_manager->byId(m_id)) {
        m_ui->nameEdit->setText(item->name());
        m_ui->descriptionEdit->setPlainText(item->description());
    }
}

bool QEditMetadataWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_ui->nameEdit && watched != m_ui->descriptionEdit)
        return GenericTestDataWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && test()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (QUndoStack* stack = test()->undoStack()) {
            if (key->matches(QKeySequence::Undo))
                stack->undo();
            else if (key->matches(QKeySequence::Redo))
                stack->redo();
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_ui->descriptionEdit) {
        commitDescription();
    }
    // Returning false passes the event on to the field, which needs the focus-out for its own
    // state as well.
    return false;
}
