#pragma once
// Class streaming: a class read from a binarized file can be unloaded while
// nobody holds it, leaving a placeholder in its parent's member list, and is
// read back from its file the next time a lookup or a walk meets the
// placeholder. The file source below names the file and reads class bodies
// again; the unloading itself runs through ParamFile::ReleaseOneClass.

#include <cstdint>
#include <memory>

#include "config/param_class_owner.h"
#include "core/strings/rstring.h"

class ParamClass;
class ParamClassPlaceholder;
class ParamFile;
class QIFStreamB;
struct ParamFileContext;

// Classes of one binarized file, which can be read back class by class. The
// classes join the unload list of the file given (usually the configuration
// they end up in, which need not be the file that was loaded).
class ParamClassOwnerFilename final : public ParamClassOwner {
 public:
  ParamClassOwnerFilename(const char* owner, const char* path, ParamFile* file);
  ~ParamClassOwnerFilename() override;

  // A size below 1 is always ready; otherwise the range is asked for.
  bool RequestRegion(int32_t offset, uint32_t size) override;
  // Reads the class body at the class's source offset. A file whose header
  // is damaged or of an unsupported version is fatal.
  void Load(ParamClass& target) override;
  // The base-class name at the start of a stored body; newest version only
  // (false otherwise, the name left empty).
  bool ReadBaseName(RString& name, const ParamClassPlaceholder& placeholder) override;
  ParamFile* GetFile() const override { return file_; }
  RString GetSourceName() const override { return path_; }
  bool CanUnload() const override { return true; }
  // Only a header of the newest version is handed out: older files keep
  // their string table in the header.
  bool GetCachedHeader(ParamFileContext& context) const override;
  void SetCachedHeader(const ParamFileContext& context) override;

 private:
  ParamFile* const file_;
  const std::unique_ptr<QIFStreamB> stream_;
  const RString path_;
  int32_t cachedVersion_ = -1;
  bool cachedLoadAll_ = true;
  int32_t cachedVariablesOffset_ = 0;
};

// The unloading steps, on the member lists of the tree.
class ParamClassStreaming {
 public:
  // True when nothing outside the class's subtree holds the class or any
  // class nested in it (no lookup pair, no derived class elsewhere), so that
  // the subtree can be destroyed. extraLocks: locks on the class itself that
  // the caller holds and knows about.
  static bool IsDetachable(const ParamClass& entry, uint32_t extraLocks = 0);
  // Replaces the loaded member class at index with a placeholder and
  // destroys the class. Refused, with the class untouched, for a value or an
  // array, a class that cannot be read back, and a class still held.
  static bool UnloadMember(ParamClass& parent, int index);
  // Unloads every restorable member class that nothing outside holds,
  // repeating while a pass both unloaded and skipped classes (unloading
  // one may free another).
  static void UnloadNestedClasses(ParamClass& parent);
};
