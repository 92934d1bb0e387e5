#pragma once
// The readers shared by the blocks of a source level: zero-terminated texts,
// tag headers and the translation of a point's flags into clip flags. The
// level block itself is read by Shape::LoadLevelSource.

#include <cstddef>
#include <cstdint>

#include "core/strings/rstring.h"

class QIStream;

// The longest text ReadAsciiz keeps.
inline constexpr int32_t kMaxAsciizLength = 4095;
// The longest tag name the long header form keeps.
inline constexpr int32_t kMaxTagNameLength = 1024;

// The bytes up to the next zero; a longer text keeps its first 4,095 and is
// reported once with the kept part, the end of the data ends the text.
// With complete, whether the text ended at its zero.
RString ReadAsciiz(QIStream& in, bool* complete = nullptr);

// Reads exactly n bytes; false, with the bytes 0xFF and the stream at its
// end, when fewer are left.
bool ReadBytes(QIStream& in, void* out, size_t n);

// A tag's name and data size: a first byte 1 starts a zero-terminated name
// (its first 1,024 characters kept), any other first byte is the first of a
// 64-byte name. False, with the name emptied, when the stream ends or fails.
bool ReadTagHeader(QIStream& in, RString& name, int32_t& size);

// The clip flags of a point's file flags (flags with an invalid bit are
// taken as 0 by the caller).
uint32_t PointClipFlags(uint32_t pointFlags);
inline constexpr uint32_t kInvalidPointFlags = 0xF000CC00u;
inline constexpr uint32_t kHiddenPointFlag = 0x1000000u;
