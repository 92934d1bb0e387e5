#pragma once
// Errors a script makes through a container (an index outside the elements,
// an iterator past the end) are VM errors of the current script context.

namespace zrn {

inline constexpr const char kWrongParameterValue[] = "Wrong parameter value";
inline constexpr const char kInvalidIterator[] = "Invalid iterator.";

// Reports message as a VM error of the current context; without a context
// there is nobody to tell and the call only returns.
void ReportContainerError(const char* message);

}  // namespace zrn
