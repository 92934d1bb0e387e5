#pragma once
// The engine's script context: the machine's context with what the engine
// needs to host scripts. It declares the engine types once, binds the
// natives after a successful root compile, guards script memory with VM
// errors, answers VM errors without a display, names the entity behind
// `this` in error reports, routes entity events to script methods and
// compiles source files and directories read through the engine file system.

#include <cstdint>
#include <memory>
#include <string>

#include "src/script/host/entity_events.h"
#include "src/script/host/packet_adapters.h"
#include "src/script/host/vm_error_handler.h"
#include "src/script/vm/script_context.h"

namespace zrn {

class CParseErrorHandler;
class CParser;
class Contact;

// Registrations that later layers fill; each is empty until one is set.
enum class NativeRegistration : int {
  kCore = 0,      // additions to the core natives
  kEngine = 1,    // the engine natives (installed by the composition root)
  kPhysics = 2,   // additions to the physics natives, bound in their step
  kEngineTypes = 3,  // the engine's script classes, globals and enums
};
using NativeRegistrationFunction = void (*)(class QuillonScriptContext& context);
void SetNativeRegistration(NativeRegistration which, NativeRegistrationFunction function);
// Runs the registration set for which, if any.
void RunNativeRegistration(NativeRegistration which, QuillonScriptContext& context);

// The text pool size of a module that does not say otherwise.
inline constexpr uint32_t kDefaultScriptMemorySize = 0x100000;

class QuillonScriptContext : public ScriptContext {
 public:
  // Allocations above this size answer "Out of memory!" without asking the
  // allocator: no script value comes near it, and a size near the top of
  // the address range would wrap in the block header arithmetic.
  static constexpr size_t kLargestAllocation = size_t{1} << 31;
  static constexpr int kDefaultCompileOption = 10;

  explicit QuillonScriptContext(std::unique_ptr<IStaticBuffer> pool);
  ~QuillonScriptContext() override;

  void* Alloc(size_t size, const void* copy, const char* file, int line) override;
  void Free(void* block) override;
  bool DescribeInstance(Instance& instance, std::string& text) override;

  // The core natives, then the engine natives (which bind the physics
  // natives in their middle).
  void RegisterNatives() override;
  // Declares the engine's script types; does nothing after the first call.
  void RegisterEngineTypes();
  bool EngineTypesDeclared() const { return engineTypesDeclared_; }
  // The script class of entities; null until the engine types declare it.
  Class* EntityClass() const { return entityClass_; }
  void SetEntityClass(Class* cls) { entityClass_ = cls; }

  // The one contact the physics layer fills before it reports a contact to
  // scripts; the physics natives give it the script class "Contact".
  Contact& EngineContact() { return *contact_; }

  QuillonVMErrorHandler& VMErrorHandler() { return vmErrorHandler_; }
  DefaultEntityEventHandler& EntityEventHandler() { return eventHandler_; }
  PacketOutputAdapter& PacketOutput() { return packetOutput_; }
  PacketInputAdapter& PacketInput() { return packetInput_; }

  // Compiles the paths (source files and directories) into the context
  // itself, then binds the natives; with checkLinks an unbound native used
  // by the scripts fails the compile. Errors go to handler, else to a local
  // EParseErrorHandler.
  bool Compile(const char* const* paths, int32_t count, bool checkLinks,
               CParseErrorHandler* handler);
  // Compiles the paths into target, which sees its parent modules; an empty
  // token stream gives an empty module. With includeFilter, every #include
  // path must pass it.
  bool CompileChildModule(const char* const* paths, int32_t count, ScriptModule& target,
                          bool checkLinks, CParseErrorHandler* handler,
                          bool (*includeFilter)(const char* path) = nullptr);
  bool CompileFileModule(const char* path, ScriptModule& target, bool checkLinks,
                         CParseErrorHandler* handler,
                         bool (*includeFilter)(const char* path) = nullptr);

  // A bytecode listing of each compile, written below "$profile:" beside the
  // first path's name with the extension "lst".
  void SetListing(bool on) { listing_ = on; }
  bool Listing() const { return listing_; }
  // The compiler's optimisation level.
  void SetCompileOption(int32_t option) { compileOption_ = option; }
  int32_t CompileOption() const { return compileOption_; }

  // The engine's global script context, or null.
  static QuillonScriptContext* Global();
  static void SetGlobal(QuillonScriptContext* context);

 private:
  bool CompileInto(CParser& parser, ScriptModule& target, const char* firstPath);

  bool engineTypesDeclared_ = false;
  Class* entityClass_ = nullptr;
  std::unique_ptr<Contact> contact_;
  QuillonVMErrorHandler vmErrorHandler_;
  PacketOutputAdapter packetOutput_;
  PacketInputAdapter packetInput_;
  DefaultEntityEventHandler eventHandler_;
  bool listing_ = false;
  int32_t compileOption_ = kDefaultCompileOption;
};

// Adds one path to the parser's token stream: a name longer than two
// characters ending in ".c" or ".h" is one file that starts the stream
// afresh; anything else is a directory whose ".c" and ".h" files are added
// depth first in the file system's order. A missing directory adds nothing
// and is no error; a file that cannot be read is. sourceId is -1 at the top.
bool LoadSourcePath(CParser& parser, const char* path, int32_t sourceId);

}  // namespace zrn
