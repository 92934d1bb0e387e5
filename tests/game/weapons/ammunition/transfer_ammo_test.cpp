// The portable form of cartridge lists: encoding against a default
// ammunition, decoding back with its refusals, the network's comparison
// and the three stored forms.

#include "game/weapons/ammunition/transfer_ammo.h"

#include <gtest/gtest.h>

#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/value_pack.h"
#include "config/class_db.h"
#include "tests/entities/entity_support.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"

namespace transfer_ammo_test {

// A loading archive over what a save archive wrote.
std::unique_ptr<ParamArchiveLoadEntry> LoadSaved(const ParamArchive& saved) {
  // The loading archive refers to the class tree inside the saved one; no copy is made here, so
  // the tests keep the save archive alive while they read.
  ParamClass& root = entities_test::SavedRoot(saved);
  return std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
}

// The tests share one rule for the index of a cartridge: 0 is the default ammunition, 1 and up
// count into the list of names starting from one, and -1 is no ammunition. Round is the default
// wherever one is passed, so its name need not be stored.
class TransferAmmoTest : public ammo_fixture::AmmoBankTest {
 protected:
  TransferAmmoTest() { UseAmmo(); }
  AutoArray<Cartridge> List(const std::vector<Cartridge>& cartridges) {
    AutoArray<Cartridge> list;
    for (const Cartridge& cartridge : cartridges) list.Add(cartridge);
    return list;
  }
  // Counts the reports of refused indices, so a test can tell a refusal from a cartridge that
  // simply has no ammunition.
  int DecodeLines() const {
    int lines = 0;
    for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) {
      if (text.find("unable to decode cartridge") != std::string::npos) ++lines;
    }
    return lines;
  }
};

TEST_F(TransferAmmoTest, EncodesAgainstTheDefaultAmmunition) {
  const ObjectType* const round = Ammo("Round");
  struct Case {
    const char* what;
    std::vector<Cartridge> cartridges;
    std::vector<const char*> types;
    std::vector<int32_t> indices;
  };
  std::vector<Cartridge> full(30, Round("Round", 0.0f));
  // In the second row Other is the first name met and gets 1, its repeat reuses 1, and Third gets
  // 2. Thirty default cartridges need no names at all, just thirty zeros.
  const Case cases[] = {
      {"all default", full, {}, std::vector<int32_t>(30, 0)},
      {"X, X, Y", {Round("Other", 0.0f), Round("Other", 0.5f), Round("Third", 1.0f)}, {"Other", "Third"}, {1, 1, 2}},
      {"default given explicitly", {Cartridge{0.2f, Ref<ObjectType>(Ammo("Round"))}}, {}, {0}},
      {"no ammunition", {Cartridge{-1.0f, Ref<ObjectType>()}, Round("Other", 0.0f)}, {"Other"}, {-1, 1}},
      {"empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TransferAmmo form(round, List(c.cartridges));
    ASSERT_EQ(form.types.Size(), static_cast<int>(c.types.size()));
    for (size_t k = 0; k < c.types.size(); ++k) EXPECT_STREQ(form.types[static_cast<int>(k)].CStr(), c.types[k]);
    ASSERT_EQ(form.info.Size(), static_cast<int>(c.indices.size()));
    for (size_t i = 0; i < c.indices.size(); ++i) {
      EXPECT_EQ(form.info[static_cast<int>(i)].index, c.indices[i]);
      EXPECT_EQ(form.info[static_cast<int>(i)].damage, c.cartridges[i].value);
    }
    AutoArray<Cartridge> back;
    form.Decode(round, back, &bank_);
    ASSERT_EQ(back.Size(), static_cast<int>(c.cartridges.size()));
    for (size_t i = 0; i < c.cartridges.size(); ++i) {
      // Pointers can be compared because decoding asks the same bank, which gives one type per
      // name.
      EXPECT_EQ(back[static_cast<int>(i)].ammo.Get(), c.cartridges[i].ammo.Get());
      EXPECT_EQ(back[static_cast<int>(i)].value, c.cartridges[i].value);
    }
    EXPECT_TRUE(TransferAmmo::Matches(round, back, form.types, form.info));
  }
}

TEST_F(TransferAmmoTest, DecodingRefusesIndicesBeyondTheNames) {
  TransferAmmo form;
  form.types.Add("Other");
  form.types.Add("Third");
  // Two names allow indices from -1 to 2, so 3 and -2 are refused. Each still fills its place with
  // no ammunition and a value of -1, which keeps the count at three and the later cartridges in
  // position.
  form.info.Add(TransferAmmoInfo(3, 0.0f));
  form.info.Add(TransferAmmoInfo(-2, 0.0f));
  form.info.Add(TransferAmmoInfo(2, 0.25f));
  AutoArray<Cartridge> back;
  form.Decode(Ammo("Round"), back, &bank_);
  ASSERT_EQ(back.Size(), 3);
  EXPECT_EQ(DecodeLines(), 2);
  EXPECT_EQ(back[0].ammo.Get(), nullptr);
  EXPECT_EQ(back[0].value, -1.0f);
  EXPECT_EQ(back[1].ammo.Get(), nullptr);
  EXPECT_EQ(back[2].ammo.Get(), Ammo("Third"));
  EXPECT_EQ(back[2].value, 0.25f);
}

TEST_F(TransferAmmoTest, NamesThatAreNoAmmunitionDecodeWithoutAmmunition) {
  TransferAmmo form;
  // Crate is a type but no ammunition, and Gone does not exist. Both indices are in range, so the
  // cartridges come back without ammunition and without the report a bad index causes.
  form.types.Add("Crate");
  form.types.Add("Gone");
  form.info.Add(TransferAmmoInfo(1, 0.0f));
  form.info.Add(TransferAmmoInfo(2, 0.0f));
  AutoArray<Cartridge> back;
  form.Decode(Ammo("Round"), back, &bank_);
  ASSERT_EQ(back.Size(), 2);
  EXPECT_EQ(back[0].ammo.Get(), nullptr);
  EXPECT_EQ(back[1].ammo.Get(), nullptr);
  EXPECT_EQ(DecodeLines(), 0);
}

TEST_F(TransferAmmoTest, MatchesWithinTheDamageTolerance) {
  const ObjectType* const round = Ammo("Round");
  struct Case {
    float held;
    float sent;
    bool matches;
  };
  // A difference of 0.0009 counts as equal and one of 0.002 does not, so small rounding on the way
  // does not look like a change.
  const Case cases[] = {{0.1000f, 0.1009f, true}, {0.100f, 0.102f, false}, {0.5f, 0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    const AutoArray<Cartridge> list = List({Round("Round", c.held)});
    AutoArray<TransferAmmoInfo> info;
    info.Add(TransferAmmoInfo(0, c.sent));
    EXPECT_EQ(TransferAmmo::Matches(round, list, {}, info), c.matches);
  }
  // Another length, another name, an index past the names.
  const AutoArray<Cartridge> other = List({Round("Other", 0.0f)});
  AutoArray<RString> names;
  names.Add("Third");
  AutoArray<TransferAmmoInfo> one;
  one.Add(TransferAmmoInfo(1, 0.0f));
  // Index 1 means Third while the list holds Other. Index 2 then points past the single name, and
  // must give a plain mismatch instead of reading beyond the array.
  EXPECT_FALSE(TransferAmmo::Matches(round, other, names, one));
  one[0].index = 2;
  EXPECT_FALSE(TransferAmmo::Matches(round, other, names, one));
  EXPECT_FALSE(TransferAmmo::Matches(round, List({}), names, one));
  EXPECT_TRUE(TransferAmmo::Matches(round, List({}), {}, {}));
}

TEST_F(TransferAmmoTest, FormsFromOutsideAreHeldToTheirCaps) {
  TransferAmmo form;
  // The cap itself is still accepted; the one element added next is what goes over it.
  form.info.Resize(TransferAmmo::kMaxCartridges);
  EXPECT_TRUE(form.IsAcceptable());
  form.info.Add(TransferAmmoInfo(0, 0.0f));
  EXPECT_FALSE(form.IsAcceptable());

  TransferAmmo names;
  names.types.Add("Other");
  names.types.Add("Third");
  names.info.Add(TransferAmmoInfo(1, 0.0f));
  const char* why = nullptr;
  // Two names for one cartridge cannot both be in use, so the form is refused and a reason is
  // given. A second cartridge makes it acceptable, until the names repeat each other.
  EXPECT_FALSE(names.IsAcceptable(&why));
  EXPECT_NE(why, nullptr);
  names.info.Add(TransferAmmoInfo(2, 0.0f));
  EXPECT_TRUE(names.IsAcceptable());
  names.types[1] = "Other";
  EXPECT_FALSE(names.IsAcceptable());
}

TEST_F(TransferAmmoTest, DefaultsAreEmptyArrays) {
  TransferAmmo form;
  EXPECT_TRUE(form.IsDefault());
  form.types.Add("Other");
  form.info.Add(TransferAmmoInfo(1, 0.5f));
  EXPECT_FALSE(form.IsDefault());
  form.LoadDefaults();
  EXPECT_TRUE(form.IsDefault());
  TransferAmmoInfo info(2, 0.5f);
  info.LoadDefaults();
  EXPECT_TRUE(info.IsDefault());
  EXPECT_EQ(info.damage, -1.0f);
}

// Two names, a default cartridge, a spent one without ammunition.
TransferAmmo Sample() {
  TransferAmmo form;
  form.types.Add("Other");
  form.types.Add("Third");
  form.info.Add(TransferAmmoInfo(1, 0.25f));
  form.info.Add(TransferAmmoInfo(-1, 0.5f));
  form.info.Add(TransferAmmoInfo(0, 0.0f));
  form.info.Add(TransferAmmoInfo(2, 1.0f));
  return form;
}

void ExpectSame(const TransferAmmo& a, const TransferAmmo& b) {
  ASSERT_EQ(a.types.Size(), b.types.Size());
  // The size check above leaves this function on a mismatch, so the loop cannot index past the
  // shorter array.
  for (int k = 0; k < a.types.Size(); ++k) EXPECT_STREQ(a.types[k].CStr(), b.types[k].CStr());
  ASSERT_EQ(a.info.Size(), b.info.Size());
  for (int i = 0; i < a.info.Size(); ++i) {
    EXPECT_EQ(a.info[i].index, b.info[i].index) << i;
    EXPECT_NEAR(a.info[i].damage, b.info[i].damage, 1e-4f) << i;
  }
}

TEST_F(TransferAmmoTest, TheArchiveFormLeavesOutDefaultElements) {
  TransferAmmo saved = Sample();
  ParamArchiveSave save(1);
  ASSERT_EQ(save.SerializeObject("ammoInfo", saved, 1), LSOK);
  ParamArchive info;
  const auto root = LoadSaved(save);
  ParamArchive ammo;
  ASSERT_TRUE(root->OpenSubclass("ammoInfo", ammo));
  ASSERT_TRUE(ammo.OpenSubclass("info", info));
  EXPECT_TRUE(info.Exists("Item0"));
  // Item1 has index -1 and damage 0.5, yet it is left out: having no ammunition is enough to count
  // as default. Its damage is therefore lost and loads back as -1.
  EXPECT_FALSE(info.Exists("Item1"));
  ammo.CloseSubclass(info);
  root->CloseSubclass(ammo);

  TransferAmmo loaded;
  ASSERT_EQ(root->SerializeObject("ammoInfo", loaded, 1), LSOK);
  TransferAmmo expected = Sample();
  // The element without ammunition comes back as the defaults.
  expected.info[1].LoadDefaults();
  ExpectSame(loaded, expected);

  // An empty form writes neither entry and loads back empty.
  TransferAmmo empty;
  ParamArchiveSave none(1);
  ASSERT_EQ(none.SerializeObject("ammoInfo", empty, 1), LSOK);
  const auto back = LoadSaved(none);
  // The target starts out filled, so the check proves that absent entries empty the arrays and do
  // not leave the old contents in place.
  TransferAmmo read = Sample();
  ASSERT_EQ(back->SerializeObject("ammoInfo", read, 1), LSOK);
  EXPECT_TRUE(read.IsDefault());
}

TEST_F(TransferAmmoTest, TheValueAndStreamFormsRoundTrip) {
  const TransferAmmo saved = Sample();
  {
    ValuePackWriter out;
    saved.WriteValuePack(out);
    ValuePackReader in(out.Data(), out.Size());
    TransferAmmo read;
    ASSERT_TRUE(read.ReadValuePack(in));
    ExpectSame(read, saved);
  }
  {
    ValuePackWriter out;
    saved.WriteBin(out);
    QOStrStream stream;
    SerializeBinStream writer(stream);
    // SerializeBin works in both directions and may change its object, so the constant sample is
    // copied first.
    TransferAmmo copy = saved;
    copy.SerializeBin(writer);
    ASSERT_EQ(static_cast<size_t>(stream.Tell()), out.Size());
    // The two writers must agree byte for byte, because either reader may meet what the other
    // wrote. Both are then run over the same bytes.
    EXPECT_EQ(std::memcmp(stream.GetData(), out.Data(), out.Size()), 0);

    ValuePackReader in(out.Data(), out.Size());
    TransferAmmo read;
    ASSERT_TRUE(read.ReadBin(in));
    ExpectSame(read, saved);
    QIStrStream input(out.Data(), static_cast<int32_t>(out.Size()));
    SerializeBinStream reader(input);
    TransferAmmo streamed;
    streamed.SerializeBin(reader);
    EXPECT_EQ(reader.GetError(), LSOK);
    ExpectSame(streamed, saved);
  }
}

TEST_F(TransferAmmoTest, MalformedStoredFormsAreRefused) {
  {
    ValuePackWriter out;
    out.WriteInt(5);  // no container
    ValuePackReader in(out.Data(), out.Size());
    TransferAmmo read;
    EXPECT_FALSE(read.ReadValuePack(in));
  }
  struct Case {
    const char* what;
    int32_t count;
    int32_t names;
  };
  // The count comes first in the stored form and is refused when negative or above the cap. The
  // last row promises three cartridges and ends there, so reading the first one fails.
  const Case cases[] = {{"negative count", -1, 0}, {"above the cap", TransferAmmo::kMaxCartridges + 1, 0},
                        {"more names than cartridges", 1, 2}, {"cut short", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValuePackWriter out;
    out.WriteRawInt32(c.count);
    // This row is written in full: one cartridge, a name count of 2, and two names of a letter and
    // its terminating zero. No data is missing, so what is refused is having more names than
    // cartridges.
    if (c.count == 1) {
      out.WriteRawInt32(0);
      out.WriteRawFloat(0.0f);
      out.WriteRawInt32(c.names);
      out.WriteRawBytes("A", 2);
      out.WriteRawBytes("B", 2);
    }
    ValuePackReader in(out.Data(), out.Size());
    TransferAmmo read;
    EXPECT_FALSE(read.ReadBin(in));
  }
}

TEST_F(TransferAmmoTest, TheMessageArraysCarryIndexAndDamage) {
  const TransferAmmo saved = Sample();
  NetworkStringArray types;
  NetworkTransferAmmoInfoArray info;
  saved.ToMessage(types, info);
  ASSERT_EQ(info.Size(), 4);
  // In the message element, count carries the index and value the damage. The fourth cartridge is
  // of Third, the second name, hence 2.
  EXPECT_EQ(info[3].count, 2);
  EXPECT_EQ(info[0].value, 0.25f);
  TransferAmmo back;
  back.FromMessage(types, info);
  ExpectSame(back, saved);
}

}  // namespace transfer_ammo_test
