/*
 * Exports public symbols when building the library, imports them when using it.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FOLION_LIBRARY)
#define FOLION_EXPORT Q_DECL_EXPORT
#else
#define FOLION_EXPORT Q_DECL_IMPORT
#endif
