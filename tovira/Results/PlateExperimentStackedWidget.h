#pragma once

#include "CWellLocation.h"

#include <QSharedPointer>
#include <QStackedWidget>

class CTest;

// The right side of the analysis area: one kept page per opened plate editor (plate and location)
// and per experiment, found again by its object name. Pages go when their item goes.
class PlateExperimentStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit PlateExperimentStackedWidget(QWidget* parent = nullptr);
    ~PlateExperimentStackedWidget() override;

    // Pages already in the stack stay as they are.
    void setTest(QSharedPointer<CTest> test);

    static QString experimentPageKey(const QString& experimentName);

public slots:
    // A name the plates or experiments manager does not hold opens nothing.
    void showEditPlateWindow(
        const QString& plateName, CWellLocation::LocationType locationType, const QString& groupName);
    void showEditPlateWindow(const QString& plateName, CWellLocation::LocationType locationType);
    void showEditPlateWindow(const QString& plateName);
    void showExperimentResults(
        const QString& experimentName, const QString& standardName, const QString& groupName);
    void removeInvalidWidget();

private:
    bool showPageIfExists(const QString& key);
    // The side sections are editable with the permission to edit the layout, like the lists.
    bool isLayoutEditable() const;

    QSharedPointer<CTest> m_test;
};
