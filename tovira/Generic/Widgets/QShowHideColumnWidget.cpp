/*
 * Keeps a check list and a table or tree header in step, with list row i standing for visual
 * position i. Checking an entry shows or hides the section at that position. Dragging a list row
 * moves the header with its signals disconnected, while the arrow buttons and the stored layouts
 * move the header and let its sectionMoved signal carry the list along. setView rebuilds the list
 * for another view. Layouts are saved and restored by column heading, through the test's user
 * configuration.
 */
#include "QShowHideColumnWidget.h"
#include "ui_QShowHideColumnWidget.h"

#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "ResourceIcons.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

QShowHideColumnWidget::QShowHideColumnWidget(
    const QString& layoutKey, QSharedPointer<CTest> test, QWidget* parent)
    : ToolbarListenerWidget(parent)
    , ui(std::make_unique<Ui::QShowHideColumnWidget>())
    , m_layoutKey(layoutKey)
    , m_test(std::move(test))
{
    // setupUi also connects the on_m_... slots by object name, so renaming a slot or a form widget
    // breaks that link.
    ui->setupUi(this);
    ui->m_selectAllButton->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/checked-box.png")));
    ui->m_unselectAllButton->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/unchecked-box.png")));
    ui->m_moveUpButton->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-thick-arrow-pointing-up-48.png")));
    ui->m_moveDownButton->setIcon(
        ResourceIcons::icon(QStringLiteral(":/resources/icons8-thick-arrow-pointing-down-48.png")));
    ui->m_defaultButton->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/user-save.png")));
    ui->m_restoreButton->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/user-restore.png")));
    ui->m_resetButton->setIcon(ResourceIcons::icon(QStringLiteral(":/resources/icons8-synchronize-48.png")));
    setLayoutButtonsShown(false);
    connect(ui->m_listWidget->model(), &QAbstractItemModel::rowsMoved, this,
        &QShowHideColumnWidget::onListRowMoved);
}

QShowHideColumnWidget::~QShowHideColumnWidget() = default;

void QShowHideColumnWidget::setSingleAnalyteView(QAbstractItemView* view)
{
    m_singleAnalyteView = view;
}

void QShowHideColumnWidget::setMultiAnalyteView(QAbstractItemView* view)
{
    m_multiAnalyteView = view;
}

void QShowHideColumnWidget::setLayoutButtonsVisible(bool visible)
{
    // Only remembered here; the buttons change at the next switchToSingleAnalyteMode.
    m_layoutButtonsVisible = visible;
}

void QShowHideColumnWidget::setLayoutButtonsShown(bool shown)
{
    ui->m_defaultButton->setVisible(shown);
    ui->m_restoreButton->setVisible(shown);
    ui->m_resetButton->setVisible(shown);
}

void QShowHideColumnWidget::switchToSingleAnalyteMode()
{
    setView(m_singleAnalyteView);
    setLayoutButtonsShown(m_layoutButtonsVisible);
}

void QShowHideColumnWidget::switchToMultiAnalyteMode()
{
    setView(m_multiAnalyteView);
    setLayoutButtonsShown(false);
}

void QShowHideColumnWidget::connectHeader()
{
    if (m_header)
        connect(m_header, &QHeaderView::sectionMoved, this, &QShowHideColumnWidget::onSectionMoved);
}

void QShowHideColumnWidget::disconnectHeader()
{
    // Drops every connection from this header to the panel, so a later connectHeader does not
    // leave a move handled twice.
    if (m_header)
        disconnect(m_header, nullptr, this, nullptr);
}

CUserConfigurationFile* QShowHideColumnWidget::userConfiguration() const
{
    return m_test ? m_test->userConfiguration().data() : nullptr;
}

int QShowHideColumnWidget::columnCount() const
{
    // Zero without a view or model, which keeps the column loops from reaching columnText, where
    // both are used unchecked.
    return m_view && m_view->model() ? m_view->model()->columnCount() : 0;
}

QString QShowHideColumnWidget::columnText(int logical) const
{
    return m_view->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

void QShowHideColumnWidget::setView(QAbstractItemView* view)
{
    // Must come before m_header changes, or the old header would go on moving rows in the new
    // view's list.
    disconnectHeader();
    m_view = view;
    if (auto* tree = qobject_cast<QTreeView*>(view))
        m_header = tree->header();
    else if (auto* table = qobject_cast<QTableView*>(view))
        m_header = table->horizontalHeader();
    clearList();
    if (m_view && m_header)
        addEntries(m_header);
    connectHeader();
}

void QShowHideColumnWidget::addColumnsFromHeaderView(QHeaderView* headerView)
{
    if (m_view && m_header && headerView)
        addEntries(headerView);
}

// checkStates supplies only the hidden flags; order and headings come from the current view.
// Entries are appended, which is why setView clears the list first.
void QShowHideColumnWidget::addEntries(const QHeaderView* checkStates)
{
    // Entries go in the header's visual order, so list row i is visual position i.
    const int columns = columnCount();
    for (int visual = 0; visual < columns; ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical < 0)
            continue;
        auto* item = new QListWidgetItem(columnText(logical));
        // Set before the item joins the list, so itemChanged does not fire and the header is not
        // written while the list is filled.
        item->setCheckState(checkStates->isSectionHidden(logical) ? Qt::Unchecked : Qt::Checked);
        ui->m_listWidget->addItem(item);
    }
}

void QShowHideColumnWidget::clearList()
{
    // takeItem hands over ownership, so the entry must be deleted here.
    while (ui->m_listWidget->count() > 0)
        delete ui->m_listWidget->takeItem(ui->m_listWidget->count() - 1);
}

void QShowHideColumnWidget::on_m_listWidget_itemChanged(QListWidgetItem* item)
{
    if (!m_header)
        return;
    // The row is a visual position, but hiding works on logical indexes, so it is translated
    // first.
    const int logical = m_header->logicalIndex(ui->m_listWidget->row(item));
    if (logical >= 0)
        m_header->setSectionHidden(logical, item->checkState() == Qt::Unchecked);
}

// Taking and inserting signals a removal and an insertion, not rowsMoved, so onListRowMoved is not
// triggered in return. Moving 1 to 3 in A B C D takes out B and inserts it at 3, giving A C D B,
// as in the header.
void QShowHideColumnWidget::onSectionMoved(int, int oldVisual, int newVisual)
{
    QListWidgetItem* item = ui->m_listWidget->takeItem(oldVisual);
    if (item)
        ui->m_listWidget->insertItem(newVisual, item);
}

// Both arguments are visual positions, and a move with either out of range leaves the section
// order alone. With the header connected, moveSection also moves the list row through
// onSectionMoved before the row is selected.
void QShowHideColumnWidget::moveColumn(int from, int to)
{
    if (!m_header)
        return;
    const int count = m_header->count();
    if (from >= 0 && from < count && to >= 0 && to < count)
        m_header->moveSection(from, to);
    ui->m_listWidget->setCurrentRow(to);
    // The list decides visibility: each section takes the check state of the row now at its
    // position.
    for (int row = 0; row < ui->m_listWidget->count(); ++row) {
        const int logical = m_header->logicalIndex(row);
        if (logical >= 0)
            m_header->setSectionHidden(logical, ui->m_listWidget->item(row)->checkState() == Qt::Unchecked);
    }
}

// Takes a logical index and a visual target, unlike moveColumn; callers have checked m_header.
void QShowHideColumnWidget::moveColumnSection(int logical, int visual)
{
    const int from = m_header->visualIndex(logical);
    if (from >= 0 && visual >= 0 && visual < m_header->count())
        m_header->moveSection(from, visual);
}

void QShowHideColumnWidget::onListRowMoved(
    const QModelIndex&, int start, int end, const QModelIndex&, int row)
{
    // The list has moved already; bring the header after it without echo.
    disconnectHeader();
    // The row argument is the insertion point counted before the move. Dragging rows 1 and 2 of A
    // B C D E to 5 moves sections 2 to 4 and then 1 to 3, giving A D E B C. Dragging rows 3 and 4
    // up to 1 moves section 4 to 1 twice, with the same result.
    const bool downwards = row > end;
    for (int moved = end; moved >= start; --moved) {
        if (downwards) {
            --row;
            moveColumn(moved, row);
        } else {
            // Each move shifts the next entry to move into position end.
            moveColumn(end, row);
        }
    }
    connectHeader();
}

void QShowHideColumnWidget::on_m_moveUpButton_clicked()
{
    const int row = ui->m_listWidget->currentRow();
    // At row 0 the target is -1, which moveColumn refuses before it touches the header.
    if (row >= 0)
        moveColumn(row, row - 1);
}

void QShowHideColumnWidget::on_m_moveDownButton_clicked()
{
    const int row = ui->m_listWidget->currentRow();
    if (row >= 0)
        moveColumn(row, row + 1);
}

void QShowHideColumnWidget::setAllChecked(bool checked)
{
    // A state that changes fires itemChanged, and that slot hides or shows the section.
    for (int row = 0; row < ui->m_listWidget->count(); ++row)
        ui->m_listWidget->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void QShowHideColumnWidget::on_m_selectAllButton_clicked()
{
    setAllChecked(true);
}

void QShowHideColumnWidget::on_m_unselectAllButton_clicked()
{
    setAllChecked(false);
}

void QShowHideColumnWidget::on_m_defaultButton_clicked()
{
    CUserConfigurationFile* configuration = userConfiguration();
    if (!m_view || !m_header || !configuration)
        return;
    ColumnSettingMap layout;
    for (int logical = 0; logical < columnCount(); ++logical) {
        ColumnSetting setting;
        setting.setVisualIndex(m_header->visualIndex(logical));
        setting.setHidden(m_header->isSectionHidden(logical));
        const bool sortSection = m_header->sortIndicatorSection() == logical;
        setting.setSortSection(sortSection);
        if (sortSection)
            setting.setSortOrder(m_header->sortIndicatorOrder());
        // Keyed by heading rather than index, so a saved setting follows its column if the model's
        // order changes.
        layout.insert(columnText(logical), setting);
    }
    configuration->setHeaderState(m_layoutKey, layout);
}

void QShowHideColumnWidget::on_m_restoreButton_clicked()
{
    CUserConfigurationFile* configuration = userConfiguration();
    if (!m_view || !m_header || !configuration)
        return;
    const ColumnSettingMap layout = configuration->headerState(m_layoutKey);
    // With nothing stored, the view stays as it is.
    if (layout.isEmpty())
        return;
    const int count = m_header->count();
    for (int logical = 0; logical < columnCount(); ++logical) {
        const auto it = layout.constFind(columnText(logical));
        // A column the stored layout does not know is sent to its model position, with its
        // visibility unchanged.
        if (it == layout.cend()) {
            moveColumnSection(logical, logical);
            continue;
        }
        const int visual = it->visualIndex();
        if (visual < 0 || visual >= count)
            continue;
        // The move comes first: sectionMoved brings the list row along, so the entry at visual is
        // this column's when its check state is set, and itemChanged then applies that to the
        // header.
        moveColumnSection(logical, visual);
        if (QListWidgetItem* item = ui->m_listWidget->item(visual))
            item->setCheckState(it->isHidden() ? Qt::Unchecked : Qt::Checked);
        if (it->isSortSection())
            m_header->setSortIndicator(logical, it->sortOrder());
    }
}

void QShowHideColumnWidget::on_m_resetButton_clicked()
{
    if (!m_view || !m_header)
        return;
    for (int logical = 0; logical < columnCount(); ++logical) {
        // Going up in logical order, columns already placed stay put, because later ones come from
        // further right. From C A B, A moves from 1 to 0 and B from 2 to 1, giving A B C.
        moveColumnSection(logical, logical);
        if (QListWidgetItem* item = ui->m_listWidget->item(logical))
            item->setCheckState(Qt::Checked);
        if (columnText(logical) == QLatin1String("Well ID"))
            m_header->setSortIndicator(logical, Qt::AscendingOrder);
    }
}
