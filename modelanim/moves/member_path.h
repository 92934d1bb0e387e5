#pragma once
// The full dotted path of a configuration member, for report lines: a
// value or an array knows only its own name, its class knows the rest.

#include "config/param_entry_ptr.h"
#include "core/strings/rstring.h"

RString MemberPath(const ParamEntryPtr& member);
