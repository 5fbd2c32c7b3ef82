#pragma once
// Export macro of library Nimbro.

#include <QtCore/qglobal.h>

#if defined(NIMBRO_LIBRARY)
#define NIMBRO_EXPORT Q_DECL_EXPORT
#else
#define NIMBRO_EXPORT Q_DECL_IMPORT
#endif
