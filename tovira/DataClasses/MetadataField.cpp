/*
 * Builds a one-line field holding a single value, or a field of a given kind from a list.
 */
#include "MetadataField.h"

MetadataField::MetadataField(const QString& name, const QString& value)
    : m_name(name)
    , m_values { value }
{
}

MetadataField::MetadataField(const QString& name, const QStringList& values, int kind)
    : m_name(name)
    , m_values(values)
    , m_kind(kind)
{
}
