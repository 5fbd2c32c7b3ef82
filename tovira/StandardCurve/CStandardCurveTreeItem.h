#pragma once

#include "CTreeItem.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// One row of the curve tree: a curve or one of its sample groups, with name, colour and visibility.
class CStandardCurveTreeItem : public CTreeItem
{
public:
    enum Column { NameColumn = 0, ColorColumn = 1, VisibleColumn = 2 };
    static constexpr int swatchSize = 15;

    explicit CStandardCurveTreeItem(CTreeItem* parent = nullptr);
    ~CStandardCurveTreeItem() override;

    QString name() const;
    void setName(const QString& name);
    void setIcon(const QIcon& icon);
    QColor color() const;
    void setColor(const QColor& color);
    void setVisible(bool visible);
    bool isVisible() const;

    // A square of the colour, as the tree and the colour editor show it.
    static QPixmap swatchPixmap(const QColor& color);
    // The swatch as item data; invalid for an invalid colour.
    static QVariant swatch(const QColor& color);
};
