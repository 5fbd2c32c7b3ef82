#pragma once

#include <QObject>

// What a new grouping of the plate map proposes as the group's name: a fresh default name, or the
// name of the last group made of the same type, so that the wells join it. The group options panel
// sets it (QGroupOptionsWidget::NewGroupMode names the same enumeration).
namespace GroupOptions {
Q_NAMESPACE

enum NewGroupMode { NewGroup = 0, Append = 1 };
Q_ENUM_NS(NewGroupMode)

} // namespace GroupOptions
