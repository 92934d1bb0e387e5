#pragma once
// The serialization contexts native code hands to script methods that save
// or load their own data: script "Serializer" objects whose "Read" and
// "Write" walk a value by its declared type (the script serializer's walk)
// while the context decides how each primitive and each world-object
// reference becomes bytes.
//
// - The stream contexts write little-endian int32, float32, three floats
//   for a vector, an int32 length and the bytes for a string, and the
//   12-byte network identity (int32 creator, int64 id) for a world object.
// - The compact contexts use the tagged forms of the value pack; a world
//   object is written as nothing and always reads as null.
// - The direct context hands over parameter objects already in memory.
//
// Every read context treats its data as outside input (a script RPC's
// parameters come from any client): negative or oversized string lengths
// and container counts the bytes left cannot hold fail before anything is
// allocated, and instances nest at most the serializer's depth limit.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "network/messages/network_id.h"
#include "src/script/vm/script_serializer.h"

class QIStream;
class QOStream;
class ValuePackReader;
class ValuePackWriter;
class NetworkObject;

namespace game {

// True for the class "Object" and every class derived from it: the world
// objects, which travel as references rather than by their members.
bool IsWorldObjectClass(const zrn::Class& cls);

// Read side: writing fails and writes nothing; the type checks pass.
class ParamsReadContext : public zrn::ScriptSerializer {
 public:
  // Attached to the current script context's "Serializer" class.
  ParamsReadContext() = default;
  explicit ParamsReadContext(zrn::Class* cls) : ScriptSerializer(cls) {}

  bool IsReading() override { return true; }
  bool IsWriting() override { return false; }
  bool WriteInt(int32_t) override { return false; }
  bool WriteFloat(float) override { return false; }
  bool WriteVector(const float*) override { return false; }
  bool WriteString(const char*) override { return false; }
  bool WriteInstance(zrn::Instance*, zrn::Class&) override { return false; }
  bool WriteTypeCheck(const zrn::VarType*) override { return true; }
  bool ReadTypeCheck(const zrn::VarType*) override { return true; }
};

// Write side: reading fails and reads nothing; the type checks pass.
class ParamsWriteContext : public zrn::ScriptSerializer {
 public:
  ParamsWriteContext() = default;
  explicit ParamsWriteContext(zrn::Class* cls) : ScriptSerializer(cls) {}

  bool IsReading() override { return false; }
  bool IsWriting() override { return true; }
  bool ReadInt(int32_t*) override { return false; }
  bool ReadFloat(float*) override { return false; }
  bool ReadVector(float*) override { return false; }
  bool ReadString(std::string&) override { return false; }
  bool ReadInstance(zrn::Instance*&, zrn::Class&) override { return false; }
  bool WriteTypeCheck(const zrn::VarType*) override { return true; }
  bool ReadTypeCheck(const zrn::VarType*) override { return true; }
};

// The object a network identity names; null for none. The stream reader
// asks the process's network manager unless told otherwise.
using NetworkObjectLookup = std::function<NetworkObject*(const NetworkId&)>;

class ParamsReadContextQStream : public ParamsReadContext {
 public:
  explicit ParamsReadContextQStream(QIStream& in, NetworkObjectLookup lookup = {});
  ParamsReadContextQStream(zrn::Class* cls, QIStream& in, NetworkObjectLookup lookup = {});

  // A read finding the end-of-data flag already set fails at once and
  // changes nothing. One reaching the end fills the missing bytes with
  // 0xFF, sets the flag and succeeds when it found at least one byte.
  bool ReadInt(int32_t* value) override;
  bool ReadFloat(float* value) override;
  bool ReadVector(float* xyz) override;
  // A negative length, or one longer than the bytes left, fails without
  // allocating; the text may be of any length the data holds.
  bool ReadString(std::string& text) override;
  // A world object: its 12-byte identity looked up (null for creator 0,
  // an unknown id, or an object that is not of the variable's class); the
  // read succeeds in every case where the bytes were there.
  bool ReadInstance(zrn::Instance*& instance, zrn::Class& cls) override;
  bool CountFits(int32_t count, const zrn::VarType* first, const zrn::VarType* second) override;

 private:
  // Reads size bytes with the short-data rules.
  bool Take(void* destination, uint32_t size);
  // Up to three little-endian 32-bit words: read, only filled with 0xFF
  // bytes (the data ended before them), or not read (past the end flag).
  enum : int { kNothingRead, kFilledOnly, kRead };
  int TakeWords(uint32_t* words, uint32_t count);
  uint64_t BytesLeft() const;

  QIStream& in_;
  NetworkObjectLookup lookup_;
};

class ParamsWriteContextQStream : public ParamsWriteContext {
 public:
  explicit ParamsWriteContextQStream(QOStream& out);
  ParamsWriteContextQStream(zrn::Class* cls, QOStream& out);

  bool WriteInt(int32_t value) override;
  bool WriteFloat(float value) override;
  bool WriteVector(const float* xyz) override;
  bool WriteString(const char* text) override;
  // A world object: its network identity (creator 0 and id 0 for null).
  bool WriteInstance(zrn::Instance* instance, zrn::Class& cls) override;

 private:
  bool Put(const void* bytes, size_t size);

  QOStream& out_;
  const bool memoryOnly_;
};

class ParamsReadContextBin : public ParamsReadContext {
 public:
  explicit ParamsReadContextBin(ValuePackReader& in);
  ParamsReadContextBin(zrn::Class* cls, ValuePackReader& in);

  // One tagged value each; another kind than the one asked for fails this
  // read only (the reader has moved past it).
  bool ReadInt(int32_t* value) override;
  bool ReadFloat(float* value) override;
  bool ReadVector(float* xyz) override;
  bool ReadString(std::string& text) override;
  // A world object reads as null.
  bool ReadInstance(zrn::Instance*& instance, zrn::Class& cls) override;
  bool CountFits(int32_t count, const zrn::VarType* first, const zrn::VarType* second) override;

 private:
  ValuePackReader& in_;
};

class ParamsWriteContextBin : public ParamsWriteContext {
 public:
  explicit ParamsWriteContextBin(ValuePackWriter& out);
  ParamsWriteContextBin(zrn::Class* cls, ValuePackWriter& out);

  // Counts every "Write" call, failed ones too.
  bool SerializeContainer(void** arguments, zrn::Variable* result) override;
  bool WriteInt(int32_t value) override;
  bool WriteFloat(float value) override;
  bool WriteVector(const float* xyz) override;
  bool WriteString(const char* text) override;
  // A world object writes nothing.
  bool WriteInstance(zrn::Instance* instance, zrn::Class& cls) override;

  int32_t ValueCount() const { return valueCount_; }

 private:
  ValuePackWriter& out_;
  int32_t valueCount_ = 0;
};

// Hands over the parameter objects of a call made without a network: each
// read of a class variable takes the next one, which must be of exactly
// the variable's class, and copies its members into the variable's
// instance (made when the variable is null). Reads of other kinds fail.
class ParamsReadContextDirect : public ParamsReadContext {
 public:
  explicit ParamsReadContextDirect(std::span<zrn::Instance* const> parameters);
  ParamsReadContextDirect(zrn::Class* cls, std::span<zrn::Instance* const> parameters);

  bool ReadInt(int32_t*) override { return false; }
  bool ReadFloat(float*) override { return false; }
  bool ReadVector(float*) override { return false; }
  bool ReadString(std::string&) override { return false; }
  bool ReadArray(zrn::Instance*&, zrn::Class&) override { return false; }
  bool ReadSet(zrn::Instance*&, zrn::Class&) override { return false; }
  bool ReadMap(zrn::Instance*&, zrn::Class&) override { return false; }
  bool ReadInstance(zrn::Instance*& instance, zrn::Class& cls) override;

  size_t NextIndex() const { return next_; }

 private:
  std::span<zrn::Instance* const> parameters_;
  size_t next_ = 0;
};

}  // namespace game
