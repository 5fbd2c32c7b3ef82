#pragma once

#include "MetadataField.h"

#include <QList>
#include <QWidget>

#include <memory>

class QTableView;

namespace Ui {
class TestInfoHeader;
}

// A scrollable read-only form of a test's metadata fields, one row per field.
class TestInfoHeader : public QWidget
{
    Q_OBJECT

public:
    enum FieldKind { SingleLine = 0, Table = 1, MultiLine = 2 };

    explicit TestInfoHeader(QWidget* parent = nullptr);
    ~TestInfoHeader() override;

    // Names and values come from input files: they are shown as plain text, never as markup.
    void addField(const MetadataField& field);
    void addFields(const QList<MetadataField>& fields);
    QTableView* createTableView(const MetadataField& field);

private:
    std::unique_ptr<Ui::TestInfoHeader> m_ui;
};
