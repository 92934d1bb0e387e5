/*
 * Keeps the array templates' error reports out of line, away from their header.
 */
#include "core/containers/auto_array.h"

#include "core/diagnostics.h"

namespace auto_array_detail {

void ReportNegativeSize() { ErrF("Error: can't resize AutoArray to negative size!"); }

void ReportIndexOutOfRange() { ErrF("Array index out of range"); }

}  // namespace auto_array_detail
