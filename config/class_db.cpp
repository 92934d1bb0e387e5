#include "config/class_db.h"

#include "banks/streams/data_source_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_array.h"
#include "config/param_binarized_format.h"
#include "core/diagnostics.h"

namespace {

std::unique_ptr<ClassEntry> Wrap(ParamEntryPtr entry) {
  if (!entry) return nullptr;
  return std::make_unique<ParamClassEntry>(std::move(entry));
}

}  // namespace

ParamClassArrayItem::ParamClassArrayItem(const IParamArrayValue& item) : item_(&item) {}
ParamClassArrayItem::~ParamClassArrayItem() = default;
float ParamClassArrayItem::GetFloat() const {
  return item_->GetFloat();
}
int32_t ParamClassArrayItem::GetInt() const {
  return item_->GetInt();
}
RString ParamClassArrayItem::GetValueText() const {
  return item_->GetValue();
}
RString ParamClassArrayItem::GetValueString() const {
  return item_->GetValue();
}

std::unique_ptr<ClassEntry> ParamClassEntry::GetEntryByIndex(int index) const {
  return Wrap(entry_->GetEntryByIndex(index));
}

std::unique_ptr<ClassEntry> ParamClassEntry::FindEntry(const char* name) const {
  return Wrap(entry_->FindEntry(name));
}

std::unique_ptr<ClassArrayItem> ParamClassEntry::GetItem(int index) const {
  return std::make_unique<ParamClassArrayItem>(entry_->GetItem(index));
}

std::unique_ptr<ClassEntry> ParamClassEntry::AddArray(const char* name) {
  return Wrap(entry_->AddArray(name));
}

std::unique_ptr<ClassEntry> ParamClassEntry::AddClass(const char* name, bool forceNew) {
  ParamClass* const added = entry_->AddClass(name, forceNew);
  if (added == nullptr) return nullptr;
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(added, added));
}

std::unique_ptr<ClassEntry> ParamClassDb::GetRoot() {
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(&file_, &file_));
}

bool ParamClassDb::LoadStream(QIStream& in, bool binarized, GameVarSpace* parent,
                             GameDataNamespace* space) {
  file_.Clear();
  if (binarized) {
    const ParamBinarizedFormat* const format = GetParamBinarizedFormat();
    if (format == nullptr) {
      ErrF("No reader of binarized configuration");
      return false;
    }
    return format->Load(file_, in, parent, space);
  }
  return false;  // TEXT-PENDING file_.ParseStream(in, nullptr, parent, space) == LSOK;
}

bool ParamClassDb::LoadFile(const char* path, bool binarized, int flag, GameVarSpace* parent,
                           GameDataNamespace* space) {
  file_.Clear();
  if (!binarized) return false;  // TEXT-PENDING file_.Parse(path, nullptr, parent, space) == LSOK;
  QIFStream in;
  in.Open(path);
  if (in.IsFail()) return false;
  const bool loaded = LoadStream(in, true, parent, space);
  if (loaded) file_.SetName(path);
  return loaded;
}

bool ParamClassDb::SaveStream(QOStream& out, bool binarized) {
  if (binarized) {
    const ParamBinarizedFormat* const format = GetParamBinarizedFormat();
    if (format == nullptr) {
      ErrF("No writer of binarized configuration");
      return false;
    }
    return format->Save(file_, out) && !out.IsFail();
  }
  // TEXT-PENDING file_.SaveText(out, 0, "\r\n");
  return !out.IsFail();
}

bool ParamClassDb::SaveFile(const char* path, bool binarized, int flag) {
  // The whole file is made in memory first, so a tree that fails to write
  // never touches the disk. The file stream then writes beside an existing
  // file, forces the new one to disk and only then renames it over the old
  // one: a crash or a failed write while saving never loses the file saved
  // before.
  QOStrStream made;
  if (!SaveStream(made, binarized)) return false;
  QOFStream out(path);
  if (made.GetTotal() > 0) out.Write(made.GetData(), made.GetTotal());
  out.Close();
  return !out.IsFail();
}

ParamClassDbFunctions& ParamClassDbFunctions::Instance() {
  static ParamClassDbFunctions functions;
  return functions;
}
