#pragma once
// The "texHeaders.bin" of a folder of PAA and PAC files: every file's
// header as the texture sources scan it, named by its path below the
// folder (lower case, backslashes), with the file's size.

#include <string>

namespace texture_builder {

// False with the reason when a file does not scan or the output cannot be
// written.
bool WriteTextureHeaders(const std::string& folder, const std::string& outputPath,
                         std::string& error);

}  // namespace texture_builder
