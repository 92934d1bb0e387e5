#pragma once
// The compiled animation system kind of the animation builder: "ag" files
// from a JSON description of the file version, the variables and the
// expressions (each a name, a type "bool", "int", "float" or "flag", an
// id and, for expressions, their bytecode as a prefix list: integers are
// opcodes, {"i": n} and {"v": n} int32 immediates, {"hash": name} a name's
// CalcNameHash, {"f": x} float32 ones) or as text, compiled by the
// authored graphs' expression compiler over the values), the bone names, the IK chains
// ({"mode", "entries": [{"end", "target", "offset"}]}), the root node and
// the graph id. A node is {"kind", "id", "nodeId", "key", "events"} and
// its kind's fields: a source's inputs ("speed", "turn", "turnRate",
// "direction", "distance", "restart", "normalizedTime"), flags and
// "animations" ({"name", "condition", "weight", "events"}); a machine's
// "states" ({"node", "transitions", "exit"}), "transitions" ({"id",
// "target", "conditions", "duration", "startTime", "atEnd", "curve",
// "priority", "sync", "group", "windows": [[from] or [from, to]]}),
// "groups" and "initial"; a mixer's "inputs" ({"node", "threshold"}),
// "parameter", "rate" and "fade"; a layer system's "layers" ({"node",
// "condition", "additive", "server", "bones", "weights"}); an IK node's
// "chain". Values are named by number or by name, layer bones by number or
// by name in the bones list. Each event is {"kind": "function" or "set",
// "time", "timing", "random", "timeMaximum", "probability", "condition",
// and "function" with "arguments", or "variable" and "source"}. The file
// is read back and a description whose file would read back differently
// is refused; "rootless": true asks for a tree that does not load.

#include <rapidjson/document.h>

#include <string>

namespace anim_builder {

bool IsGraphKind(const rapidjson::Value& description);
// The file's bytes; empty with the error (naming the field at fault).
std::string BuildGraphKind(const rapidjson::Value& description, std::string& error);

}  // namespace anim_builder
