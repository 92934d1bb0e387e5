#pragma once
// The binarized form of configuration trees: files that begin with the bytes
// 00 72 61 50 and load without parsing. Each class body records where it
// lies in the file, so that a class can later be unloaded and read back on
// its own (class_streaming.h). The writer always writes the newest version;
// the reader accepts versions 2, 3, 4, 7 and 8.
//
// Layout of the newest version (all integers little-endian, offsets
// absolute): magic, 0, version, offset of the variables section, the root
// class body with every nested body, then the evaluator's variables.
//
// The ParamFile loaders and savers are declared in param_file.h.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "config/param_class_source.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"

class ParamClass;
class ParamFile;
class QIStream;
class QOStream;
class SerializeBinStream;

// The first four bytes read as one little-endian value.
inline constexpr int32_t kParamBinMagic = 0x50617200;
inline constexpr int32_t kParamBinVersion = 8;

// The results of the binarized loaders. The numbers are what callers of the
// configuration loaders have always been given, whatever the generic names
// of these codes say.
inline constexpr LSError kParamBinNotBinarized = static_cast<LSError>(1);
inline constexpr LSError kParamBinBadVersion = static_cast<LSError>(3);
inline constexpr LSError kParamBinDamaged = static_cast<LSError>(4);
inline constexpr LSError kParamBinNoFile = static_cast<LSError>(5);
inline constexpr LSError kParamBinBankUnreadable = static_cast<LSError>(6);

// Class bodies and item lists nested deeper than this are refused by the
// reader and the writer alike.
inline constexpr int kParamBinMaxNesting = 256;

// What one load or save of a binarized file shares.
struct ParamFileContext {
  // Version 7: the file's string table; versions 2 to 4: the table that
  // grows while reading.
  AutoArray<InternedString> strings;
  int32_t version = 0;
  Ref<IParamClassSource> source;
  // 0 lets a source that can unload leave member classes as placeholders
  // until they are used; every loader sets 1.
  uint8_t loadAll = 1;
  // -1 below version 6.
  int32_t variablesOffset = -1;
};

// Compressed integers: 7 bits a byte, least significant group first, the
// high bit set on every byte but the last (300 is AC 02).
void WriteParamBinCompressed(QOStream& out, uint32_t value);
// False when the data ends first or the value runs past five bytes.
bool ReadParamBinCompressed(QIStream& in, uint32_t& value);

// Reads the header at the stream's position into the context: the magic,
// the version (reported when unsupported) and, by version, the offsets and
// the string table. The stream's error code.
LSError ReadParamBinHeader(SerializeBinStream& stream, ParamFileContext& context);

// Reads one class body at the stream's position into a class already in its
// tree, as the class's source reads a class back, and gives its values the
// root file of the tree to evaluate them. The body must end at or before
// limit. The stream's error code.
LSError ReadParamBinClassBody(SerializeBinStream& stream, ParamFileContext& context,
                              ParamClass& target, uint64_t limit);
