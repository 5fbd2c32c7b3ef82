#pragma once

#include <QStyledItemDelegate>

// Shows a well location by its name, such as "A1".
class QWellLocationRenderingDelegate : public QStyledItemDelegate
{
public:
    explicit QWellLocationRenderingDelegate(QObject* parent = nullptr);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
