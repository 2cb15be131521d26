/*
 * Exports marked symbols while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(COMMON_LIBRARY)
#define COMMON_EXPORT Q_DECL_EXPORT
#else
#define COMMON_EXPORT Q_DECL_IMPORT
#endif
