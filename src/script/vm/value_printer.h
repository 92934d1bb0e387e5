#pragma once
// Texts of script values for the debugger link, the console and the
// natives that print values: one variable (a single value or a static
// array) on one line, and an instance as its class name and address.

#include <cstddef>

namespace zrn {

class Instance;
class ScriptContext;
struct Variable;

// "Class<address>" for a live instance, "INVALID" for another non-null
// pointer, "NULL" for null; always zero-terminated within size.
void InstanceToText(const ScriptContext& context, char* buffer, size_t size,
                    const Instance* instance);

// The variable's text, optionally led by its type name and its name, cut at
// a piece boundary when the buffer is too small; always zero-terminated.
void ValueToText(const ScriptContext& context, const Variable& variable, char* buffer, size_t size,
                 bool withTypeName, bool withVariableName);

}  // namespace zrn
