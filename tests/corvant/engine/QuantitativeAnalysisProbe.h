#pragma once
// Reads the protected state of a QuantitativeAnalysis in tests, through an ordinary subclass.

#include "QuantitativeAnalysis.h"

class QuantitativeAnalysisProbe : public QuantitativeAnalysis
{
public:
    QuantitativeAnalysisParams* params() const { return m_params; }
    bool isInitialized() const { return m_initialized; }
    QMap<QString, CurveFit*>& curves() { return m_curves; }
};
