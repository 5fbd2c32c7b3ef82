#pragma once
// Settings of the scan-defect detectors; filled from "Defect Parameters" of the configuration.

#include "DefectSettings.h"

class DefectParams : public DefectSettings
{
};
