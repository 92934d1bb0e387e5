#pragma once
// Meta files: the file beside every resource file, with the extension
// "meta", that holds its name and GUID, authors, dates, configurations and
// tags and, for a file of a resource class, that class's import options. In
// memory a meta file is a MetaData, a property set of the file's resource
// class or of the MetaFileClass.

#include <cstdint>
#include <string_view>

#include "resources/counted_ref.h"
#include "src/system/containers/property_set.h"

namespace zrn {

class CParseErrorHandler;
class Module;

inline constexpr char kMetaFileExtension[] = "meta";

class MetaData final : public PropertySet {
 public:
  static const TypeInfo kTypeInfo;

  MetaData(const ReflectedClass* reflected, std::string_view name) : PropertySet(reflected, name) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PropertySet::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MetaData"; }
};

// The properties every meta file has.
class MetaFileClass final : public ReflectedClass {
 public:
  static const TypeInfo kTypeInfo;

  MetaFileClass();

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ReflectedClass::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MetaFileClass"; }
  bool IsOwnedByModule() const override { return true; }

  // Only "Tags" (and indices past the class's own) are for editing: the
  // rest is kept by the tools.
  bool IsPropertyEnabled(int32_t index, const BaseContainer& container) const;
  CountedRef<MetaData> CreateMetaData(std::string_view name) const;

  int32_t NameIndex() const { return name_; }
  int32_t AuthorIndex() const { return author_; }
  int32_t ChangeDateIndex() const { return changeDate_; }
  int32_t CreatorIndex() const { return creator_; }
  int32_t CreateDateIndex() const { return createDate_; }
  int32_t ConfigurationsIndex() const { return configurations_; }
  int32_t TagsIndex() const { return tags_; }

 private:
  int32_t name_;
  int32_t author_;
  int32_t changeDate_;
  int32_t creator_;
  int32_t createDate_;
  int32_t configurations_;
  int32_t tags_;
};

// Whether an editor offers the property of a meta file of that class: the
// answer of a MetaFileClass or a resource class, true for any other.
bool IsMetaPropertyEnabled(const ReflectedClass& reflected, int32_t index,
                           const BaseContainer& container);

// Reads meta-file text (container text) into meta: its first top-level
// object of meta's class fills it; nested objects are made of the module's
// classes. False after the reader's one error "file(line): error: reason";
// what was read stays. The error goes to errors, else to the engine log.
bool ReadMetaFile(MetaData& meta, std::string_view text, const char* fileName,
                  const Module& classes, CParseErrorHandler* errors = nullptr);

}  // namespace zrn
