/*
 * Defines the property class common to meta files and fills a MetaData from container text. The
 * MetaFileClass constructor adds its properties and keeps their indices, which IsPropertyEnabled
 * later compares. ReadMetaFile gives the parser a callback that supplies the object to fill: the
 * caller's MetaData at the top level, new ones of the module's classes below it, so those classes
 * must be registered before reading.
 */
#include "resources/meta_data.h"

#include "core/zrn/module.h"
#include "resources/resource_classes.h"
#include "src/system/containers/container_text.h"

namespace zrn {
namespace {

// The returned index identifies the property from then on; the variable gets no range and no
// choice list.
int32_t AddMetaProperty(ReflectedClass& reflected, int32_t type, const char* name,
                        const char* description, const char* editor, const char* defaultText) {
  return reflected.AddVariable(BaseVariableDef(type, name, 0, defaultText, editor, nullptr,
                                               description, static_cast<const PropertyChoice*>(nullptr), 0));
}

}  // namespace

const TypeInfo MetaData::kTypeInfo{"MetaData"};
const TypeInfo MetaFileClass::kTypeInfo{"MetaFileClass"};

MetaFileClass::MetaFileClass() : ReflectedClass("MetaFileClass") {
  name_ = AddMetaProperty(*this, kPropertyResourceName, "Name", "Name&GUID", "resourceNamePicker",
                          nullptr);
  author_ = AddMetaProperty(*this, kPropertyString, "Author",
                            "User name who last changed properties", "editbox", "none");
  changeDate_ = AddMetaProperty(*this, kPropertyInt, "ChangeDate", "Change date", "date", "0");
  creator_ = AddMetaProperty(*this, kPropertyString, "Creator", "User name of creator", "editbox",
                             "none");
  createDate_ = AddMetaProperty(*this, kPropertyInt, "CreateDate", "Create date", "date", "0");
  configurations_ = AddMetaProperty(*this, kPropertyArray + kPropertyObject, "Configurations",
                                    nullptr, "object", nullptr);
  tags_ = AddMetaProperty(*this, kPropertyString, "Tags", "Tags for related metafile", "editbox", "");
}

// Lists what is locked rather than what is open, so an index this class never handed out, even a
// negative one, counts as enabled.
bool MetaFileClass::IsPropertyEnabled(int32_t index, const BaseContainer&) const {
  return index != name_ && index != author_ && index != changeDate_ && index != creator_ &&
         index != createDate_ && index != configurations_;
}

CountedRef<MetaData> MetaFileClass::CreateMetaData(std::string_view name) const {
  return CountedRef<MetaData>::Adopt(new MetaData(this, name));
}

bool IsMetaPropertyEnabled(const ReflectedClass& reflected, int32_t index,
                           const BaseContainer& container) {
  // The kind test must come before the cast, which checks nothing itself.
  if (reflected.IsKindOf(&MetaFileClass::kTypeInfo))
    return static_cast<const MetaFileClass&>(reflected).IsPropertyEnabled(index, container);
  if (reflected.IsKindOf(&ResourceClass::kTypeInfo))
    return static_cast<const ResourceClass&>(reflected).IsPropertyEnabled(index, container);
  return true;
}

bool ReadMetaFile(MetaData& meta, std::string_view text, const char* fileName,
                  const Module& classes, CParseErrorHandler* errors) {
  bool filled = false;
  ContainerSerializeInputAdapter loader(
      [&](uint32_t depth, const char* name, const char* className,
          const ResourceName&) -> BaseContainer* {
        const char* const wanted = className != nullptr ? className : "";
        if (depth == 0) {
          // A mismatch leaves filled unset, so a later top-level object can still match; a second
          // match gets null and cannot overwrite the first.
          if (filled || meta.Class() == nullptr || meta.Class()->Name() != wanted) return nullptr;
          filled = true;
          // The reader releases what it is given once it has filled it.
          meta.AddRef();
          return &meta;
        }
        const ReflectedClass* const reflected = classes.FindClass(wanted);
        if (reflected == nullptr) return nullptr;
        // The new object's first reference passes to the reader, so it needs no AddRef as meta
        // does.
        return new MetaData(reflected, name != nullptr ? name : "");
      });
  loader.SetErrorHandler(errors);
  return BaseContainer::ParseText(loader, text, fileName);
}

}  // namespace zrn
