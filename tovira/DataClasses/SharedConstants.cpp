/*
 * Defines the shared texts and the log file object. The header must stay included: a const
 * variable at namespace scope is private to its file unless an extern declaration comes first.
 * Static initialisers in other files must not read these, as the order between files is not fixed.
 */
#include "SharedConstants.h"

const QString kFlagIconPath = QStringLiteral(":/resources/icons8-flag-2-48.png");
const QString kTransparentIconPath = QStringLiteral(":/resources/transparent.png");
const QString kGroupDragFormat = QStringLiteral("DragDropGroup");
const QString kResultFlagLegend = QStringLiteral(
    "ND = Response is below limit of detection (LoD);     EXT = Using extrapolated values;     "
    "BLOQ = Response is below the lower limit of quantification (LLoQ);     Defects = Well(s) have defects;");
const QString kBioPlexWorkbookMessage = QStringLiteral(
    "Couldn't read workbook file. In BioPlex manager, please make sure that Show Replicates is selected and "
    "that you choose the Multi Analyte Layout export option.");
const QString kInputTemplateMessage = QStringLiteral(
    "This workbook doesn't seem to be in the correct format. Please enter your data into the template "
    "included with this software and try again.");
const QString kRawDataFileMagic = QStringLiteral("TAVIK-SPRAX");
// Has no file name yet and is closed.
QFile g_programLogFile;
