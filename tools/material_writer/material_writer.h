#pragma once
// The project's writer of material files (".emat"): a JSON description
// becomes the file's text, one statement per line. A description the file
// could not say exactly is refused: the text is tokenized again as the
// material system reads it and must give back the same keys, values,
// texture names, options, rate and modifiers.
//
// The description:
//   {"name": "crate", "class": "MatBasic",
//    "keys": [["SpecularPow", "32"], ["Color", "1 0.9 0.8 1"]],
//    "textures": [{"key": "ColorMap", "names": ["a.edds"], "options": ["clamp"],
//                  "rate": 10}],
//    "modifiers": [{"function": "TCMod shift", "values": [0.25, 0]}]}
// "class" may be absent (no class); "rate" 0 or absent: not animated.

#include <rapidjson/document.h>

#include <string>

namespace material_writer {

// The file's text, or empty with the reason in error.
std::string WriteMaterialFile(const rapidjson::Value& description, std::string& error);
// The same from the description's JSON text.
std::string WriteMaterialFileFromJson(const std::string& json, std::string& error);

}  // namespace material_writer
