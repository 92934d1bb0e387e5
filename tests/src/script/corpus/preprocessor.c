// The preprocessor: defines, conditions, an include and the line and file
// names.
#include "include/preprocessor_shared.h"
#define LIMIT 16
#define GROWN

#ifdef GROWN
int g_Limit = LIMIT;
#else
int g_Limit = 0;
#endif

#ifndef MISSING
string g_Where = __FILE__;
int g_Line = __LINE__;
#endif
