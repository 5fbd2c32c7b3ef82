#pragma once

#include <QIdentityProxyModel>
#include <QSharedPointer>

class CTest;

// Shows every cell by the display rule of its column and analyte, and answers the rule's editing
// limits and the analyte's units as item data.
class DisplayFormatProxyModel : public QIdentityProxyModel
{
public:
    explicit DisplayFormatProxyModel(QSharedPointer<CTest> test, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void announceAllChanged();

    QSharedPointer<CTest> m_test;
};
