#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class DecimalNumberDelegate;
class QPercentValueDelegate;

// The Limit cell of a flag rule: a percentage for the parameters that hold fractions,
// a plain number for the others. The choice follows the parameter the row shows.
class FlagRuleValueDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FlagRuleValueDelegate(QObject* parent = nullptr);

    void setPercentParameters(const QStringList& parameters);
    QStringList percentParameters() const { return m_percentParameters; }
    // The text the cell shows: "20%" for a fraction of 0.2, "35" for a count of 35.
    QString cellText(const QModelIndex& index, const QLocale& locale) const;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QStyledItemDelegate* delegateFor(const QModelIndex& index) const;

    QStringList m_percentParameters;
    DecimalNumberDelegate* m_decimalDelegate;
    QPercentValueDelegate* m_percentDelegate;
};
