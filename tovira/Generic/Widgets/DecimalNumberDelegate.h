#pragma once

#include <QStyledItemDelegate>

// Numbers with an optional units suffix and a validated editor. Per-cell settings
// come from the display-format proxy's roles (format rule, precision, maximum, units).
class DecimalNumberDelegate : public QStyledItemDelegate
{
public:
    explicit DecimalNumberDelegate(QObject* parent = nullptr);
    DecimalNumberDelegate(bool showUnits, QObject* parent = nullptr);

    void setDisplayFormat(char format, int precision);
    void setEditFormat(char format, int precision);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool isNumeric(const QModelIndex& index) const;
    int precision(const QModelIndex& index) const;

    char m_displayFormat = 'f';
    int m_displayPrecision = 3;
    char m_editFormat = 'f';
    int m_editPrecision = 6;
    bool m_decorationRight = true;
    bool m_showUnits = false;
    int m_maxLength = 100;
};
