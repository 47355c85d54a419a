// Export macro of the device library.
#pragma once
#include <QtCore/qglobal.h>

#if defined(QUILLONMJ_BUILD)
#define QUILLONMJ_EXPORT Q_DECL_EXPORT
#else
#define QUILLONMJ_EXPORT Q_DECL_IMPORT
#endif
