/*
 * Checks what copying and releasing do to each kind of script value. Scalars are copied by their
 * size, vectors by component, static arrays by reference. A class reference is either plain, a
 * bare Instance pointer, or strong, a counted WeakPtrTracker, and a copy converts between the two
 * forms as the variables' types and flags demand. Tracker counts and live instance counts show
 * whether each reference taken is given back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/src/script/vm/script_fixture.h"

namespace zrn {
namespace {

// A managed class whose instances carry a weak-pointer base.
class ManagedTestClass : public Class {
 public:
  using Class::Class;
  // Builds the object in memory supplied by the caller, so the instance size given to the class
  // must cover a whole ManagedInstance; the fixture passes its sizeof.
  Instance* ConstructInstance(void* memory) override { return new (memory) ManagedInstance(this); }
};

struct ValueFixture : ContextFixture {
  ManagedTestClass* managed = nullptr;
  Class* plain = context.RootClass()->CreateDerivedClass(context, "Plain", 0);

  ValueFixture() {
    // Constructed by hand because the class object itself must be a ManagedTestClass for its
    // ConstructInstance override to be used. The managed flag is set before the type is
    // registered.
    managed =
        new ManagedTestClass(context.Pool().Intern("Managed"), &context, context.NextTypeIndex(),
                             context.RootClass(), sizeof(ManagedInstance));
    managed->AddFlags(kTypeManaged);
    context.AddType(managed);
  }

  Variable* Var(VarType* type, uint32_t flags = 0) {
    return context.NewVariable(type, flags, 1, true, "v");
  }
};

TEST_F(ValueFixture, ScalarKindsCopyTheirValueSize) {
  struct Case {
    VarType* type;
    uint64_t value;
    uint64_t expected;
  };
  // The upper halves of the int and bool values are filled with junk that must not arrive: only
  // four bytes are copied, so 0xAAAAAAAA00000007 ends up as 7. The function and typename values
  // are pointer-sized and must arrive whole.
  const Case cases[] = {
      {context.IntType(), 0xAAAAAAAA00000007ull, 7},
      {context.BoolType(), 0x1111111100000001ull, 1},
      {context.FuncType(), 0x0123456789ABCDEFull, 0x0123456789ABCDEFull},
      {context.TypenameType(), 0x00007FFF12345678ull, 0x00007FFF12345678ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->Name());
    Variable* source = Var(c.type);
    Variable* destination = Var(c.type);
    source->value.raw = c.value;
    context.CopyVariable(*source, *destination);
    EXPECT_EQ(destination->value.raw, c.expected);
  }
  Variable* from = Var(context.FloatType());
  Variable* to = Var(context.FloatType());
  from->value.f = 1.5f;
  context.CopyVariable(*from, *to);
  EXPECT_EQ(to->value.f, 1.5f);
}

TEST_F(ValueFixture, VectorCopiesComponentsArrayPassesByReference) {
  Variable* source = Var(context.VectorType());
  Variable* destination = Var(context.VectorType());
  static_cast<float*>(source->value.p)[1] = 4.0f;
  // Remembered to show that the copy writes into the destination's own storage; copying the
  // pointer would make both variables share one vector.
  void* destinationStorage = destination->value.p;
  context.CopyVariable(*source, *destination);
  EXPECT_EQ(destination->value.p, destinationStorage);
  EXPECT_EQ(static_cast<float*>(destinationStorage)[1], 4.0f);

  Variable* ints = context.NewVariable(context.IntType(), kVarStaticArray, 4, true, "a");
  Variable* alias = context.NewVariable(context.IntType(), kVarStaticArray, 4, true, "b");
  context.CopyVariable(*ints, *alias);
  EXPECT_EQ(alias->value.p, ints->value.p);
}

TEST_F(ValueFixture, ClassReferencesCountTrackersAcrossPlainAndStrong) {
  auto* target = static_cast<ManagedInstance*>(context.CreateClassInstance(*managed, false));
  Variable* plainRef = Var(managed, kVarOwned);  // owned: plain even though managed
  Variable* strongA = Var(managed);
  Variable* strongB = Var(managed);
  Variable* plainBack = Var(plain);
  // `value.p` is a void pointer, so the cast to Instance must come first: with several base
  // classes, the address of the base can differ from that of the whole object.
  plainRef->value.p = static_cast<Instance*>(target);

  context.CopyVariable(*plainRef, *strongA);  // plain -> strong
  WeakPtrTracker* tracker = target->Tracker();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(strongA->value.p, tracker);
  EXPECT_EQ(tracker->Count(), 2);  // the instance's own and strongA's

  context.CopyVariable(*strongA, *strongB);  // strong -> strong
  EXPECT_EQ(tracker->Count(), 3);
  // Source and destination hold the same tracker here, so the reference added for the new value
  // and the one dropped for the old must cancel out.
  context.CopyVariable(*strongB, *strongB);  // self copy keeps the count
  EXPECT_EQ(tracker->Count(), 3);

  context.CopyVariable(*strongA, *plainBack);  // strong -> plain
  EXPECT_EQ(plainBack->value.p, static_cast<Instance*>(target));

  Variable* plainCopy = Var(plain);
  context.CopyVariable(*plainBack, *plainCopy);  // plain -> plain
  EXPECT_EQ(plainCopy->value.p, plainBack->value.p);

  // "this" holds a plain pointer even when typed with a managed class.
  context.This()->type = managed->TypeWord();
  context.This()->value.p = static_cast<Instance*>(target);
  context.CopyVariable(*context.This(), *plainCopy);
  EXPECT_EQ(plainCopy->value.p, static_cast<Instance*>(target));

  // The count goes from 3 to 4 here. The dying instance gives up its own reference (3), then
  // strongA and strongB theirs (1), and the final Release drops the last one.
  tracker->AddRef();  // keep it readable after the instance dies
  target->Release();
  EXPECT_EQ(tracker->Target(), nullptr);
  // strongA still holds the tracker, but its target is gone, so the plain copy becomes null
  // instead of a dangling address.
  context.CopyVariable(*strongA, *plainBack);
  EXPECT_EQ(plainBack->value.p, nullptr);
  VarType::ReleaseValue(*strongA, nullptr);
  VarType::ReleaseValue(*strongB, nullptr);
  EXPECT_EQ(strongA->value.p, nullptr);
  EXPECT_EQ(tracker->Count(), 1);
  tracker->Release();
}

TEST_F(ValueFixture, AutoptrMemberReleasesItsTarget) {
  Class* holder = context.RootClass()->CreateDerivedClass(context, "Holder", 0);
  Member(*holder, plain, kVarAutoptr, 1, "owned");
  Member(*holder, managed, kVarAutoptr, 1, "ownedManaged");
  Instance* owner = context.CreateClassInstance(*holder, false);
  Instance* child = context.CreateClassInstance(*plain, false);
  Instance* managedChild = context.CreateClassInstance(*managed, false);
  *static_cast<Instance**>(owner->FindVarPtr("owned")) = child;
  // A stack variable typed with the plain class, so its value is read as a bare Instance pointer
  // although the object is managed. The copy therefore has to convert it for the managed member.
  Variable source;
  source.type = plain->TypeWord();
  source.module = &context;
  source.value.p = managedChild;
  context.CopyValue(&source.value, source, owner->FindVarPtr("ownedManaged"),
                    *holder->FindVariable("ownedManaged"));
  // The owner and its two children. Releasing the owner alone must bring this to 0, through the
  // plain member and the managed one alike.
  EXPECT_EQ(context.LiveInstanceCount(), 3u);
  owner->Release();
  EXPECT_EQ(context.LiveInstanceCount(), 0u);
  EXPECT_EQ(plain->LiveCount(), 0u);
  EXPECT_EQ(managed->LiveCount(), 0u);
}

}  // namespace
}  // namespace zrn
