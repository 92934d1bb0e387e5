// Arbitrary bytes loaded as the saved members of an instance whose class has
// a member of every kind: loading must fail or succeed cleanly, never write
// past a member's storage, and allocate no more than the input could justify.
#include <cstddef>
#include <cstdint>

#include "core/diagnostics.h"
#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/script/vm/script_context.h"
#include "src/system/serialize_adapters.h"
#include "src/system/static_buffer.h"

namespace member_deserialize_fuzz {

namespace {

struct Fixture {
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
  zrn::Class* cls = context.RootClass()->CreateDerivedClass(context, "Fuzzed", 0);

  void Add(zrn::VarType* type, uint32_t flags, uint16_t count, const char* name) {
    zrn::Variable* variable =
        context.NewVariable(type, flags | zrn::kVarMember, count, false, name);
    if (count > 1) variable->flags |= zrn::kVarStaticArray;
    cls->AddVariable(static_cast<zrn::MemberVariable*>(variable));
  }

  Fixture() {
    SetLogsSilenced(true);
    cls->SetPoolLimit(1);
    Add(context.IntType(), 0, 1, "i");
    Add(context.FloatType(), 0, 1, "f");
    Add(context.StringType(), 0, 1, "s");
    Add(context.StringType(), 0, 3, "sa");
    Add(context.VectorType(), 0, 2, "v");
    Add(context.IntType(), 0, 4, "ia");
    Add(context.BoolType(), 0, 1, "b");
    Add(context.RootClass(), 0, 1, "c");
    Add(context.ArrayTemplate(), 0, 1, "managed");
    Add(context.FuncType(), 0, 1, "fn");
    Add(context.TypenameType(), 0, 1, "t");
    Add(context.IntType(), zrn::kVarStatic | zrn::kVarConst, 1, "k");
  }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(member_deserialize_fuzz, TestOneInput)(const uint8_t* data,
                                                                      size_t size) {
  static Fixture fixture;
  zrn::Instance* instance = fixture.context.CreateClassInstance(*fixture.cls, false);
  zrn::CBufferInputStream stream(data, size);
  zrn::SerializeInputAdapter in(stream);
  instance->Deserialize(in);
  instance->Release();
  return 0;
}

}  // namespace member_deserialize_fuzz
