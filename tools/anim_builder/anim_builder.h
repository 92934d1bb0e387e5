#pragma once
// Builds a skeletal animation file from a JSON description over a skeleton
// description (skeleton_description.h). The description's "format" names
// the file form: "rtm0101" and "rtm0100" (source files of model-space
// matrices), "bmtr3" (binarized, LZO blocks) and, for tests, "bmtr2"
// (binarized, LZSS blocks). The README of this folder gives the fields.

#include <string>

namespace anim_builder {

// The file's bytes; empty with the error (naming the field at fault) when
// the description is refused. Paths in it are taken from the folder.
std::string BuildAnimation(const std::string& json, const std::string& folder, std::string& error);
// Reads the description file and writes the animation; the error names
// the file.
bool BuildAnimationFile(const std::string& descriptionPath, const std::string& outputPath,
                        std::string& error);

}  // namespace anim_builder
