/*
 * Turns metadata fields into rows of a read-only form, choosing a label, line edit, text box or
 * table by the field's kind. A table field arrives as one flat list of strings, which
 * createTableView cuts at the line-break cells into a title row and data rows.
 */
#include "TestInfoHeader.h"

#include "QCopyableTableView.h"
#include "ui_TestInfoHeader.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

const QString rowBreak = QStringLiteral("\n");

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Left to its default, QLabel guesses the format from the text and would render markup found
    // in it.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

TestInfoHeader::TestInfoHeader(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TestInfoHeader>())
{
    m_ui->setupUi(this);
}

TestInfoHeader::~TestInfoHeader() = default;

void TestInfoHeader::addField(const MetadataField& field)
{
    QString labelText = field.name();
    // Time becomes Time: while a name that ends in a colon, or an empty one, stays as it is.
    if (!labelText.isEmpty() && !labelText.endsWith(QLatin1Char(':')))
        labelText += QLatin1Char(':');
    QWidget* contents = m_ui->scrollAreaWidgetContents;
    QWidget* value = nullptr;
    switch (field.kind()) {
    case SingleLine:
        if (field.isEmpty()) {
            value = plainLabel(QString(), contents);
        } else {
            auto* line = new QLineEdit(field.firstValue(), contents);
            line->setReadOnly(true);
            value = line;
        }
        break;
    case Table:
        value = createTableView(field);
        break;
    case MultiLine: {
        auto* text = new QPlainTextEdit(contents);
        text->setPlainText(field.firstValue());
        text->setReadOnly(true);
        value = text;
        break;
    }
    // An unknown kind adds no row; no widget has been made yet.
    default:
        return;
    }
    m_ui->formLayout->addRow(plainLabel(labelText, contents), value);
}

void TestInfoHeader::addFields(const QList<MetadataField>& fields)
{
    for (const MetadataField& field : fields)
        addField(field);
}

QTableView* TestInfoHeader::createTableView(const MetadataField& field)
{
    auto* view = new QCopyableTableView(this);
    auto* model = new QStandardItemModel(view);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    const QStringList values = field.values();
    // Test, Time, break, A, 5, break gives the titles Test and Time and one row A, 5; the closing
    // break adds no further row.
    qsizetype next = 0;
    QStringList titles;
    while (next < values.size()) {
        const QString& value = values.at(next++);
        if (value == rowBreak)
            break;
        titles.append(value);
    }
    model->setHorizontalHeaderLabels(titles);
    while (next < values.size()) {
        QList<QStandardItem*> cells;
        while (next < values.size() && values.at(next) != rowBreak)
            cells.append(new QStandardItem(values.at(next++)));
        // Steps over the row break; without this the outer loop would stop advancing.
        if (next < values.size())
            ++next;
        model->appendRow(cells);
    }

    view->setModel(model);
    view->verticalHeader()->hide();

    // Measured after setModel, since the view has no rows before it. The sum becomes the minimum
    // height.
    int height = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!view->isRowHidden(row))
            height += view->rowHeight(row);
    }
    if (!view->horizontalScrollBar()->isHidden())
        height += view->horizontalScrollBar()->height();
    if (!view->horizontalHeader()->isHidden())
        height += view->horizontalHeader()->height();
    view->setMinimumHeight(height);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}
