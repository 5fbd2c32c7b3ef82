#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

class CTest;

// The analytes of a test with their original and current names, bead ids, units and display
// precision. Edits become undo commands of the test; cells change when the analytes manager
// announces the change, so undo and redo update the table the same way.
class RenameAnalytesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { OriginalNameColumn = 0, CurrentNameColumn, IdColumn, UnitsColumn, PrecisionColumn };

    explicit RenameAnalytesTableModel(QSharedPointer<CTest> test, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // True when the test took the edit's command; a rename the analytes manager would refuse is
    // not handed over.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

public slots:
    void renameAnalyte(int analyteId);
    void changeUnits(int analyteId, QString units);
    void changePrecision(int analyteId, int precision);

private:
    bool isAcceptableName(int analyteId, const QString& name) const;
    void updateCell(int analyteId, int column, const QVariant& value);

    QList<QList<QVariant>> m_rows;
    QSharedPointer<CTest> m_test;
    QList<int> m_analyteIds;
    QStringList m_headers;
};
