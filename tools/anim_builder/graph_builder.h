#pragma once
// The compiled animation system kind of the animation builder: "ag" files
// from a JSON description of the file version, the variables and the
// expressions (each a name, a type "bool", "int", "float" or "flag", an
// id and, for expressions, their bytecode as a prefix list: integers are
// opcodes, {"i": n} and {"v": n} int32 immediates, {"f": x} float32 ones),
// the bone names, the root node ({"kind", "id", "nodeId", "key",
// "events"}) and the graph id. Each event is {"kind": "function" or
// "set", "time", "timing", "random", "timeMaximum", "probability",
// "condition", and "function" with "arguments", or "variable" and
// "source"}. The file is read back and a description whose file would read
// back differently is refused.

#include <rapidjson/document.h>

#include <string>

namespace anim_builder {

bool IsGraphKind(const rapidjson::Value& description);
// The file's bytes; empty with the error (naming the field at fault).
std::string BuildGraphKind(const rapidjson::Value& description, std::string& error);

}  // namespace anim_builder
