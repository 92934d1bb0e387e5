#pragma once
// The text kinds of the animation builder, written with the animation
// text writer in the grammar the loaders read:
//   "ast": "groups" of {"name" (none for the first), "columns", "anims"};
//   "asi": "template", "parents" and "animations" as [source, path] pairs;
//   "ae": "events" (words);
//   "asy": "lines" of {"name", "entries": [[event, phase], ...]};
//   "aw": "template", "instances", "graph", "previewModels", "eventTable"
//   and "syncTable" (resource names, each optional), with
//   "declaredInstances" and "otherKeys" for test files;
//   "agr": "template", "syncTable", "controls" ({"commands": [[name, id]],
//   "vars": [the text after "#Var"], "expressions": [[name, text]]}) and
//   "files" of {"path", "sheets": [{"name", "nodes": [{"type", "name",
//   "tag", "fields" (the node's field lines), "editorPos": [x, y]}]}]};
//   expressions are given as text. The main file and the sub-files
//   (below the main file's folder, by IAnimGraph::Save) are written.
// Each file is read back and a description whose files would read back
// differently is refused.

#include <rapidjson/document.h>

#include <string>

namespace anim_builder {

bool IsTextKind(const rapidjson::Value& description);
// One file's bytes ("ast", "asi", "ae", "asy", "aw"); empty with the error.
std::string BuildTextKind(const rapidjson::Value& description, std::string& error);

bool IsAuthoredGraphKind(const rapidjson::Value& description);
// Writes the main file to mainPath and its sub-files below its folder.
bool BuildAuthoredGraphFiles(const rapidjson::Value& description, const std::string& mainPath, std::string& error);

}  // namespace anim_builder
