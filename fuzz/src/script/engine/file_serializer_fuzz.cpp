// Arbitrary bytes as a "FileSerializer" file, read back item by item: ints,
// floats, vectors and strings in an order the first byte picks, then an
// instance with members of every primitive kind. Every read must stop at
// the end of the file without reading past it or allocating for a forged
// string length.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "src/script/engine/file_script_serializer.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_path_rule.h"
#include "src/system/file_system_posix.h"
#include "src/system/static_buffer.h"

namespace file_serializer_fuzz {

namespace {

using namespace zrn;

struct Fixture {
  std::filesystem::path folder;
  IFileSystemPosix fileSystem{false};
  ScriptContext context{CreateStaticBuffer(1 << 18, false)};
  Class* record = nullptr;
  // One variable for every input: the context's pool is not given back.
  Variable* variable = nullptr;

  Fixture() {
    folder = std::filesystem::temp_directory_path() /
             ("file_serializer_fuzz_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    fileSystem.AddPath(folder.string().c_str(), 1, "profile", 1900, 0);
    SetEngineFileSystem(&fileSystem);
    record = context.RootClass()->CreateDerivedClass(context, context.CanonicalName("Record"), 0);
    Add(context.IntType(), "a");
    Add(context.FloatType(), "f");
    Add(context.VectorType(), "v");
    Add(context.StringType(), "s");
    variable = context.NewVariable(record, 0, 1, true, "v");
  }
  void Add(VarType* type, const char* name) {
    Variable* variable = context.NewVariable(type, kVarMember, 1, false, name);
    if (type->Kind() == kKindVector) variable->flags |= kVarStaticArray;
    record->AddVariable(static_cast<MemberVariable*>(variable));
  }
};

Fixture& TheFixture() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(file_serializer_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  Fixture& fixture = TheFixture();
  {
    std::ofstream out(fixture.folder / "input.bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  API::FileScriptSerializer serializer(nullptr);
  if (serializer.Open("$profile:input.bin", kScriptFileRead) == 0) return 0;
  const uint8_t order = size > 0 ? data[0] : 0;
  for (int step = 0; step < 64; ++step) {
    bool ok = false;
    switch ((order >> (step % 4 * 2)) & 3) {
      case 0: {
        int32_t value = 0;
        ok = serializer.ReadInt(&value);
        break;
      }
      case 1: {
        float value = 0;
        ok = serializer.ReadFloat(&value);
        break;
      }
      case 2: {
        float xyz[3];
        ok = serializer.ReadVector(xyz);
        break;
      }
      default: {
        std::string text;
        ok = serializer.ReadString(text);
        if (ok && text.size() > size) __builtin_trap();
        break;
      }
    }
    if (!ok) break;
  }
  serializer.Open("$profile:input.bin", kScriptFileRead);
  Variable* const variable = fixture.variable;
  if (serializer.ReadValue(&variable->value, *variable) && variable->value.p != nullptr)
    static_cast<Instance*>(variable->value.p)->Release();
  variable->value.p = nullptr;
  return 0;
}

}  // namespace file_serializer_fuzz
