#pragma once

#include "GenericTestDataWidget.h"

#include <memory>

class CTest;

namespace Ui {
class QEditMetadataWidget;
}

// Name, description, creator and creation time of one plate or experiment. A new name is committed
// when editing finishes and a description when its field loses the focus, each as one undoable
// command; Ctrl+Z and Ctrl+Y in either field act on the test's undo stack.
class QEditMetadataWidget : public GenericTestDataWidget
{
    Q_OBJECT

public:
    static constexpr int m_maxDescriptionLength = 1000;

    QEditMetadataWidget(int id, CTestDataManager* manager, bool enabled, QWidget* parent = nullptr);
    ~QEditMetadataWidget() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void on_nameEdit_editingFinished();
    void updateName(int id);
    void updateDescription(int id);
    void nameChanged(int id) override;

private:
    void commitDescription();
    CTest* test() const;

    std::unique_ptr<Ui::QEditMetadataWidget> m_ui;
};
