#pragma once

class CWellData;

// The limits on the defect statistics of a well's scan ("Defect Bins", "Defect Score") past which
// its result for an analyte is flagged as defective, and the rule that reads them. The results
// trees, and through them the reports, flag wells by this one rule.
struct DefectFlagLimits
{
    int binsLimit = 10000;
    double lowerScoreLimit = 2.0;
    double upperScoreLimit = 4.0;

    // Defective when the score is above the upper limit, or the whole bins are above the bins limit
    // and the score above the lower limit. A NaN is never past a limit.
    bool isDefective(double score, double bins) const;
    // The rule on the well's raw signal values of the analyte; a value the well lacks counts as 0.
    bool isDefective(const CWellData& well, int analyteId) const;
};
