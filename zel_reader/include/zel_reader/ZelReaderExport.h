/*
 * Marks symbols as exported inside the library build, imported elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZEL_READER_LIBRARY)
#define ZEL_READER_EXPORT Q_DECL_EXPORT
#else
#define ZEL_READER_EXPORT Q_DECL_IMPORT
#endif
