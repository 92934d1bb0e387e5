#pragma once
// Writes containers as container text, in the form the reader reads: one
// declaration per container, its own values in property order, each value
// through PropertyValueToText and matrices and array elements in the
// reader's element forms; nested objects of Object arrays as declarations
// of their class. Single Object values have no text form and are left out,
// as are handle arrays; a text that ends with a backslash cannot be
// written, since the reader would take its closing quote as escaped.
// Also compares two containers value by value, for write-read checks.

#include <string>
#include <string_view>

#include "src/system/containers/base_container.h"

namespace container_text {

// Appends the container's declaration: its class's name, its own name
// (quoted) when it has one, and its body.
void WriteContainer(std::string& out, const zrn::BaseContainer& container, int indent = 0);

// A string token for the text: quoted, inner quotes escaped.
std::string QuotedText(std::string_view text);

// Whether the two hold the same own values (nested objects compared the
// same way); the first difference found is described.
bool SameContents(const zrn::BaseContainer& a, const zrn::BaseContainer& b,
                  std::string* difference = nullptr);

}  // namespace container_text
