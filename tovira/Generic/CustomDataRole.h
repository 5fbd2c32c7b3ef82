#pragma once

#include <Qt>

// Item-data roles shared by the program's models, proxies, delegates and report
// writers. The numbers are fixed: every reader and writer of a role uses these.
// Header-only and free of widget types, so the model library may include it too.
enum CustomDataRole : int {
    WellDataRole = Qt::UserRole + 100, // CWellData
    ReplicateRole = 357, // bool: a later member of its replicate set
    CurveColorRole = 358, // QColor
    PlateIdRole = 359, // int
    AnalyteNameRole = 362, // QString
    ColumnNameRole = 363, // QString: column or statistic name, key of the display rule
    AnalyteIdRole = 365, // int, -1 for none
    WellLocationRole = 366, // CWellLocation
    FlaggedRole = 367, // bool
    ExcludedRole = 368, // bool
    FlagStateRole = 369, // int: 0 flagged not excluded, 1 all excluded, 2 nothing flagged
    UnitsRole = 370, // QString
    PrecisionRole = 371, // int: decimals for editing
    GroupDataRole = 373, // CGroupData
    FormatRuleRole = 374, // FormatRule
    MaxValueRole = 375, // double, -1 for none
    MaxLengthRole = 376, // int, -1 for none
    ChartPointRole = 377, // QPointF
    ResultFlagRole = 378, // QString: "EXT", "ND" or "BLOQ"
    PasteFirstRole = 379, // QString: first cell of a multi-cell paste
    PasteNextRole = 380, // QString: every further cell but the last
    PasteLastRole = 381, // QString: last cell; the batch is applied as one command
};
