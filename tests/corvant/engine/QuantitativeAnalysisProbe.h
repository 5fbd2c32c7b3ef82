#pragma once
// Reads the protected state of a QuantitativeAnalysis in tests, through an ordinary subclass.

#include "CurveFit.h"
#include "QuantitativeAnalysis.h"

#include <QStringList>

// Qt-style access to a QuantitativeAnalysis's owned curve store; insert hands the curve over.
class CurveStoreAccess
{
public:
    explicit CurveStoreAccess(std::map<QString, std::unique_ptr<CurveFit>>& store)
        : m_store(store)
    {
    }

    CurveFit* value(const QString& id) const
    {
        const auto it = m_store.find(id);
        return it == m_store.end() ? nullptr : it->second.get();
    }
    bool contains(const QString& id) const { return m_store.count(id) != 0; }
    int count(const QString& id) const { return int(m_store.count(id)); }
    int size() const { return int(m_store.size()); }
    bool isEmpty() const { return m_store.empty(); }
    QStringList keys() const
    {
        QStringList ids;
        for (const auto& entry : m_store)
            ids.append(entry.first);
        return ids;
    }
    void insert(const QString& id, CurveFit* curve) { m_store[id].reset(curve); }

private:
    std::map<QString, std::unique_ptr<CurveFit>>& m_store;
};

class QuantitativeAnalysisProbe : public QuantitativeAnalysis
{
public:
    QuantitativeAnalysisParams* params() const { return m_params; }
    bool isInitialized() const { return m_initialized; }
    CurveStoreAccess curves() { return CurveStoreAccess(m_curves); }
};
