/*
 * Host side of script compilation: paths are loaded into a parser, compiled into a module and, for
 * a root compile, followed by native binding and the link check. Root and child compiles share one
 * routine that sets up the compiler and, when listing is on, gathers bytecode text through a hook
 * and saves it. Process-wide atomic slots hold the registration functions and the global context,
 * so other layers plug in without this code depending on them. Registration functions have to be
 * set before the step that runs them: engine types are declared during construction, natives are
 * bound after a successful root compile.
 */
#include "src/script/host/quillon_script_context.h"

#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "src/script/compiler/script_compiler.h"
#include "src/script/classes/engine_types.h"
#include "src/script/classes/contact.h"
#include "src/script/host/parse_error_handler.h"
#include "src/script/vm/bytecode_listing.h"
#include "src/system/cparser.h"
#include "src/system/file_info.h"
#include "src/system/file_system.h"
#include "src/system/engine_log.h"
#include "src/system/static_buffer.h"

namespace zrn {

namespace {

// Indexed directly by the NativeRegistration value with no bounds check, so the array size has to
// grow together with the enum.
std::array<std::atomic<NativeRegistrationFunction>, 4> gRegistrations{};
// A plain pointer without ownership; the destructor of the context it names clears it.
std::atomic<QuillonScriptContext*> gGlobalContext{nullptr};
std::atomic<bool> gMissingEngineNativesReported{false};

// A name longer than two characters ending in ".c" or ".h".
bool IsSourceFileName(const char* name) {
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length <= 2) return false;
  return name[length - 2] == '.' && (name[length - 1] == 'c' || name[length - 1] == 'h');
}

// Collects every finished function's listing for the listing file.
struct ListingCollector {
  // The lister is handed this stream to write to, so the collector stays in place while a compile
  // runs. The stream is declared first and therefore outlives the lister.
  std::ostringstream text;
  std::unique_ptr<BytecodeListing> lister;

  static void Hook(void* user, const ScriptCompiler& compiler, const FunctionRecord& function,
                   const uint8_t* code, uint32_t size) {
    auto& self = *static_cast<ListingCollector*>(user);
    const Class* owner = nullptr;
    // A function record does not lead to its class here, so the class is found by comparing record
    // addresses across the module's class types. A free function matches none and is listed with a
    // null owner.
    for (VarType* type : compiler.Module()->Types()) {
      if (type->Kind() != kKindClass) continue;
      for (const FunctionRecord* method : type->Functions())
        if (method == &function) owner = static_cast<const Class*>(type);
    }
    self.lister->ListFunction(owner, function, code, size);
  }
};

void WriteListing(const std::string& name, const std::string& text) {
  FileSystem* const fileSystem = GetEngineFileSystem();
  if (fileSystem == nullptr || name.empty()) return;
  const std::string path = "$profile:" + name;
  // Directories are made only when the name itself has one. For "$profile:scripts/a.lst" the slash
  // is at 16, past the 9 characters of the prefix, so "$profile:scripts" is created;
  // "$profile:a.lst" has no slash and needs nothing.
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos && slash > std::strlen("$profile:"))
    fileSystem->MakeDirectories(path.substr(0, slash).c_str());
  // A failed write is only logged; the compile result does not depend on the listing.
  if (!fileSystem->SaveFile(path.c_str(), text.data(), static_cast<uint32_t>(text.size())))
    EngineLog(kLogWarning, kLogChannelScript, "Cannot write the script listing \"%s\"",
             path.c_str());
}

}  // namespace

// Replaces whatever the slot held; a null function empties it.
void SetNativeRegistration(NativeRegistration which, NativeRegistrationFunction function) {
  gRegistrations[static_cast<size_t>(which)].store(function);
}

void RunNativeRegistration(NativeRegistration which, QuillonScriptContext& context) {
  // The slot is read once into a local, so the pointer tested is the pointer called even if
  // another thread changes the slot in between.
  if (const NativeRegistrationFunction function = gRegistrations[static_cast<size_t>(which)].load())
    function(context);
}

// Engine types are declared already here, which lets EntityClass() be available before the first
// compile if a registration sets it. The VM error handler is attached after that, once every
// member exists.
QuillonScriptContext::QuillonScriptContext(std::unique_ptr<IStaticBuffer> pool)
    : ScriptContext(std::move(pool)),
      contact_(std::make_unique<Contact>(nullptr)),
      vmErrorHandler_(*this),
      eventHandler_(*this) {
  RegisterEngineTypes();
  SetErrorHandler(&vmErrorHandler_);
}

QuillonScriptContext::~QuillonScriptContext() {
  // The base class outlives the members of this one, so the handler is detached before the member
  // it points to is destroyed.
  SetErrorHandler(nullptr);
  ForgetEngineTypes(*this);
  QuillonScriptContext* self = this;
  // Clears the global only if it still names this context; a context installed since then stays in
  // place.
  gGlobalContext.compare_exchange_strong(self, nullptr);
}

QuillonScriptContext* QuillonScriptContext::Global() {
  return gGlobalContext.load(std::memory_order_acquire);
}

void QuillonScriptContext::SetGlobal(QuillonScriptContext* context) {
  gGlobalContext.store(context, std::memory_order_release);
}

void* QuillonScriptContext::Alloc(size_t size, const void* copy, const char* file, int line) {
  // The limit itself is still allowed: 2147483648 bytes go to the allocator, one byte more does
  // not. Both a refused size and an allocator failure end in the same VM error and a null result.
  void* const block =
      size <= kLargestAllocation ? ScriptContext::Alloc(size, copy, file, line) : nullptr;
  if (block == nullptr) VMError("Out of memory!");
  return block;
}

void QuillonScriptContext::Free(void* block) {
  if (block == nullptr) {
    VMError("Attempt to free NULL pointer");
    return;
  }
  // Pooled strings live in the static pool and were never separate heap blocks, so they must not
  // reach the base Free.
  if (FindPooledString(static_cast<const char*>(block)) != nullptr) {
    VMError("Attempt to free pointer to static heap");
    return;
  }
  ScriptContext::Free(block);
}

bool QuillonScriptContext::DescribeInstance(Instance& instance, std::string& text) {
  const ScriptEntityAccess* const access = GetScriptEntityAccess();
  if (entityClass_ == nullptr || access == nullptr || instance.GetClass() == nullptr) return false;
  // The entity class itself is tested apart from the classes derived from it. On each false return
  // text is left as it was.
  if (instance.GetClass() != entityClass_ && !instance.GetClass()->IsInherited(entityClass_))
    return false;
  std::string name;
  int64_t id = 0;
  if (!access->Describe(instance, name, id)) return false;
  // snprintf bounds the line at 1023 characters, so a very long entity name is cut and takes the
  // id after it along.
  char line[1024];
  if (!name.empty()) {
    std::snprintf(line, sizeof line, "\nEntity name:'%s' id:%" PRId64 "\n", name.c_str(), id);
  } else {
    std::snprintf(line, sizeof line, "\nEntity id:%" PRId64 "\n", id);
  }
  text += line;
  return true;
}

void QuillonScriptContext::RegisterNatives() {
  ScriptContext::RegisterNatives();
  RunNativeRegistration(NativeRegistration::kCore, *this);
  // The engine natives lie above the script host: the composition root
  // installs them in the engine slot (a test may install others).
  if (gRegistrations[static_cast<size_t>(NativeRegistration::kEngine)].load() != nullptr) {
    RunNativeRegistration(NativeRegistration::kEngine, *this);
  } else if (!gMissingEngineNativesReported.exchange(true)) {
    // The exchange returns the previous value, so just the first context in the process to find
    // the slot empty logs this.
    EngineLog(kLogWarning, kLogChannelScript, "No engine natives are installed: none are bound");
  }
}

void QuillonScriptContext::RegisterEngineTypes() {
  if (engineTypesDeclared_) return;
  // Set before the declarations run, so a registration that calls back into this method returns at
  // once and declares nothing twice.
  engineTypesDeclared_ = true;
  DeclareEngineTypes(*this);
  RunNativeRegistration(NativeRegistration::kEngineTypes, *this);
}

bool QuillonScriptContext::CompileInto(CParser& parser, ScriptModule& target,
                                       const char* firstPath) {
  ScriptCompiler compiler;
  compiler.Init();
  compiler.SetOptimisationLevel(compileOption_);
  compiler.SetListing(listing_);
  ListingCollector listing;
  const std::string listingName =
      listing_ && firstPath != nullptr ? BytecodeListing::ListingName(firstPath) : std::string();
  if (!listingName.empty()) {
    listing.lister = std::make_unique<BytecodeListing>(listing.text, target);
    compiler.SetListingHook(&ListingCollector::Hook, &listing);
  }
  const bool compiled = compiler.CompileModule(parser, *this, target);
  // Written whether or not the compile succeeded, so after a failure the listing still holds the
  // functions finished before it.
  if (!listingName.empty()) WriteListing(listingName, listing.text.str());
  return compiled;
}

bool QuillonScriptContext::Compile(const char* const* paths, int32_t count, bool checkLinks,
                                   CParseErrorHandler* handler) {
  CParser parser;
  EParseErrorHandler localHandler;
  parser.SetErrorHandler(handler != nullptr ? handler : &localHandler);
  for (int32_t i = 0; i < count; ++i) {
    // A root compile fails when the parser has no lines after a path. CompileChildModule leaves
    // this test out, which is how an empty child module is possible.
    if (!LoadSourcePath(parser, paths[i], -1) || parser.LineCount() == 0) return false;
  }
  RegisterEngineTypes();
  if (!CompileInto(parser, *this, count > 0 ? paths[0] : nullptr)) return false;
  // Binding waits for the compile because natives attach to methods the scripts declare, and it
  // precedes the link check, which would otherwise find them unbound.
  RegisterNatives();
  return !checkLinks || CheckLinks(&parser);
}

bool QuillonScriptContext::CompileChildModule(const char* const* paths, int32_t count,
                                              ScriptModule& target, bool checkLinks,
                                              CParseErrorHandler* handler,
                                              bool (*includeFilter)(const char* path)) {
  CParser parser;
  if (handler != nullptr) parser.SetErrorHandler(handler);
  // Set before any path is loaded, so the filter is in force from the first file on. Unlike
  // Compile, this method installs no handler of its own when none is given and binds no natives.
  parser.SetIncludeFilter(includeFilter);
  for (int32_t i = 0; i < count; ++i) {
    if (!LoadSourcePath(parser, paths[i], -1)) return false;
  }
  if (!CompileInto(parser, target, count > 0 ? paths[0] : nullptr)) return false;
  return !checkLinks || target.CheckLinks(&parser);
}

bool QuillonScriptContext::CompileFileModule(const char* path, ScriptModule& target,
                                             bool checkLinks, CParseErrorHandler* handler,
                                             bool (*includeFilter)(const char* path)) {
  // The parameter's own address serves as a one-element path array; it is valid for the length of
  // the call.
  return CompileChildModule(&path, 1, target, checkLinks, handler, includeFilter);
}

bool LoadSourcePath(CParser& parser, const char* path, int32_t sourceId) {
  // The true flag restarts the stream for a path named directly, while files met in a directory
  // walk are appended with false.
  if (IsSourceFileName(path)) return parser.AddFile(path, true) == 0;
  FileSystem* const fileSystem = GetEngineFileSystem();
  if (fileSystem == nullptr) return true;
  const std::string base = path != nullptr ? path : "";
  const std::string pattern = base + "/*";
  FindData data;
  VFindFile* const search = fileSystem->FindFile(pattern.c_str(), data, kFindIncludeArchives,
                                                 sourceId);
  if (search == nullptr) return true;
  bool ok = true;
  do {
    // An entry "a.c" found under "scripts" becomes "scripts/a.c"; with a null path the entry name
    // stands alone.
    const std::string full = path != nullptr ? base + "/" + data.name : data.name;
    if ((data.attributes & kFileAttributeDirectory) != 0) {
      // The search does not say which mount it found the entry in, so the
      // directory is searched in the same mounts as its parent.
      ok = LoadSourcePath(parser, full.c_str(), sourceId);
    } else if (IsSourceFileName(data.name.c_str())) {
      ok = parser.AddFile(full.c_str(), false) == 0;
    }
  } while (ok && search->FindNext(data));
  // A failed file or subdirectory ends the loop through ok instead of returning, so the search is
  // closed on that path too.
  search->Close();
  return ok;
}

}  // namespace zrn
