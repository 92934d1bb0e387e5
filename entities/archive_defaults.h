#pragma once
// Archive members with a default and a first archive version, and arrays
// of records stored as numbered sub-classes. Every saveable game object
// writes its members through these.
//
// A member with a default:
// - in an archive older than the member's first version nothing is read
//   or written; a load sets the default (a time or a vector only in the
//   first pass, so that the second pass keeps what the first set);
// - a save skips a value equal to the default (strings by their text,
//   floats exactly, a vector when all three components are);
// - a load that finds no member sets the default.

#include <cstdint>
#include <functional>

#include "banks/streams/load_save_error.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "core/time.h"

class ParamArchive;

LSError SerializeWithDefault(ParamArchive& archive, const char* name, int32_t& value, int32_t defaultValue,
                             int32_t firstVersion = 1);
LSError SerializeWithDefault(ParamArchive& archive, const char* name, float& value, float defaultValue,
                             int32_t firstVersion = 1);
LSError SerializeWithDefault(ParamArchive& archive, const char* name, bool& value, bool defaultValue,
                             int32_t firstVersion = 1);
// A null default is the empty text.
LSError SerializeWithDefault(ParamArchive& archive, const char* name, RString& value,
                             const char* defaultValue = nullptr, int32_t firstVersion = 1);
LSError SerializeWithDefault(ParamArchive& archive, const char* name, RString& value,
                             const RString& defaultValue, int32_t firstVersion = 1);
// Stored as seconds relative to the current game time.
LSError SerializeWithDefault(ParamArchive& archive, const char* name, Time& value, Time defaultValue,
                             int32_t firstVersion = 1);
LSError SerializeWithDefault(ParamArchive& archive, const char* name, Vector3& value, const Vector3& defaultValue,
                             int32_t firstVersion = 1);

// The records of an array as the member class `name` holding "items" (the
// count) and one class "Item%d" per record, from 0. An empty array writes
// nothing. Loading, pass 1: no class empties the array; without "items"
// the class's entries are the records in their order, whatever their
// names; resize is given the count first, at most the cap (a longer list
// keeps its first kMaxArchiveRecords, one line naming `what`). Pass 2 reads into the
// array as it stands; no class is no entry unless the array is empty. The
// first record error ends the operation. Nothing below the first version
// (by default every archive has the records).
inline constexpr int32_t kMaxArchiveRecords = 1024;
using RecordResize = std::function<void(int32_t count)>;
using RecordSerialize = std::function<LSError(ParamArchive& item, int32_t index)>;
LSError SerializeRecordArray(ParamArchive& archive, const char* name, int32_t count, const char* what,
                             const RecordResize& resize, const RecordSerialize& serializeOne,
                             int32_t firstVersion = 0);
