#pragma once
// What a texture is used for (a colour map, a normal map, a mask, ...), as
// its file name's suffix tells it: the part from the last "_" up to the
// extension's dot, "wall_no.paa" being a normal map. The comparisons are
// case-sensitive, as the data's makers wrote the suffixes.

#include <cstdint>
#include <string_view>

// The usage class of the suffix beginning at suffixAt (its "_") of a file
// name without folder: 0 for unknown suffixes.
int32_t TextureTypeFromSuffix(std::string_view fileName, size_t suffixAt);
// The usage class of a texture path; 0 without a suffix.
int32_t UsageClassFromFileName(std::string_view name);
// The name without its folder: after the last "\" or "/", or a leading
// drive "X:".
std::string_view TextureFileName(std::string_view name);
// "http:", "https:", "ftp:" or "gopher:" at the start.
bool IsUrl(std::string_view name);
// 4 when the last extension is exactly ".paa", else 0.
int IsPaaName(std::string_view name);
