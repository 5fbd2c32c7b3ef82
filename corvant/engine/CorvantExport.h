#pragma once
// Symbol export of library Corvant's public interface.

#include <QtGlobal>

#if defined(CORVANT_LIBRARY)
#define CORVANT_EXPORT Q_DECL_EXPORT
#else
#define CORVANT_EXPORT Q_DECL_IMPORT
#endif
