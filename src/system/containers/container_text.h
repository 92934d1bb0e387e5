#pragma once
// The container text format: declarations of objects and groups whose
// bodies give property values by name.
//
//   Widget w1 : "{1A2B}ui/a.layout" {
//     Count 3
//     Scale 0.5 0.25
//     Items { 1 2 3 }
//     Children { Widget { Count 1 } Widget { Count 2 } }
//   }
//   $grp WidgetClass : base/ref { item1 { ... } { ... } }
//
// The reader builds containers through a loader that decides which
// container to make for each declared class. Properties the class does not
// declare are skipped; values must have their declared kind's form. Files
// come from mods, so the reader reads at most 64 MiB, nests at most 31
// blocks, never stalls, and on any input it cannot read stops with one
// error naming the file and line, keeping what it has built.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/resource_name_ref.h"
#include "src/system/containers/base_container.h"

namespace zrn {

class CInputStream;
class CParseErrorHandler;

// The serialization state the engine's adapters share; the text reader
// does not use it.
class ContainerSerializeAdapter {
 public:
  ContainerSerializeAdapter() = default;
  ContainerSerializeAdapter(const ContainerSerializeAdapter&) = delete;
  ContainerSerializeAdapter& operator=(const ContainerSerializeAdapter&) = delete;
  // Entries still open (state 1) are marked closed (state 2) before they go.
  virtual ~ContainerSerializeAdapter();

  std::vector<uint32_t>& EntryStates() { return entryStates_; }
  std::vector<uint8_t>& Buffer() { return buffer_; }

 private:
  std::vector<uint32_t> entryStates_;
  std::vector<uint8_t> buffer_;
};

// The loader the text reader creates containers through. The reader holds
// the reference a creation returns while it fills the container and
// releases it afterwards; an Object array takes a reference of its own, and
// a loader that keeps a container adds one.
class ContainerSerializeInputAdapter : public ContainerSerializeAdapter {
 public:
  // (depth, object name or null, class name, resource reference) -> a new
  // container holding one reference, or null.
  using CreateCallback =
      std::function<BaseContainer*(uint32_t, const char*, const char*, const ResourceName&)>;

  ContainerSerializeInputAdapter() = default;
  explicit ContainerSerializeInputAdapter(CreateCallback create) : create_(std::move(create)) {}

  // The class of a group, or null.
  virtual const ReflectedClass* FindClass(const char* className) { return nullptr; }
  // The base container of a group, or null.
  virtual BaseContainer* ResolveBase(const ResourceName& name) { return nullptr; }
  // Forwards to the creation callback; without one it is a fatal error.
  virtual BaseContainer* CreateObject(uint32_t depth, const char* name, const char* className,
                                      const ResourceName& reference);
  virtual BaseContainer* CreateGroupItem(uint32_t depth, const char* name,
                                         const ReflectedClass* reflected, BaseContainer* base) {
    return nullptr;
  }

  void SetCreateCallback(CreateCallback create) { create_ = std::move(create); }
  // Where the reader's error goes; without one it goes to the engine log.
  void SetErrorHandler(CParseErrorHandler* handler) { errorHandler_ = handler; }
  CParseErrorHandler* ErrorHandler() const { return errorHandler_; }

 private:
  CreateCallback create_;
  CParseErrorHandler* errorHandler_ = nullptr;
};

// The most a definition file may hold.
constexpr uint64_t kMaxContainerTextBytes = 64ull << 20;
// Frames of the reader, the root's among them.
constexpr uint32_t kMaxContainerTextFrames = 32;

// The text form of a value, false (and the output emptied) for kinds
// without one (matrices, objects, arrays and the other codes). Numbers are
// appended to the output, other forms replace it. Float and Int values that
// equal a choice's value are written as its name unless numbersOnly.
bool PropertyValueToText(const void* block, const BaseVariableDef& definition, std::string& out,
                         bool numbersOnly);
// "{", the id in upper-case hexadecimal, "}", then the name; an id of 0
// only the name. Appended; nothing for no name.
void ResourceNameToText(const ResourceNameRef* name, std::string& out);
// A decimal number with at most precision fraction digits: the half unit
// is added first and trailing zeros are left out. Infinities are written
// as numbers the reader reads back as such; not-a-number as 0.
void AppendDecimal(std::string& out, double value, uint32_t precision);

}  // namespace zrn
