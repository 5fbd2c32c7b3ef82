#pragma once

#include "NewGroupMode.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class PlateEditorWidget;

namespace Ui {
class QGroupOptionsWidget;
}

// "Editor Options" of a plate editor page: the row and column skips of the
// plate map's selection and whether a new grouping proposes a fresh name or the
// last group's. Holds no plate data.
class QGroupOptionsWidget : public QWidget
{
    Q_OBJECT

public:
    using NewGroupMode = GroupOptions::NewGroupMode;
    static constexpr NewGroupMode NewGroup = GroupOptions::NewGroup;
    static constexpr NewGroupMode Append = GroupOptions::Append;

    explicit QGroupOptionsWidget(QWidget* parent = nullptr);
    ~QGroupOptionsWidget() override;

    void setPlateEditor(PlateEditorWidget* editor);

private slots:
    void setRowSkip(int rowSkip);
    void setColSkip(int colSkip);
    void onNewGroupButtonToggled(bool checked);

private:
    int m_newGroupMode = NewGroup;
    QPointer<PlateEditorWidget> m_plateEditor;
    std::unique_ptr<Ui::QGroupOptionsWidget> m_ui;
    QList<QMetaObject::Connection> m_connections;
};
