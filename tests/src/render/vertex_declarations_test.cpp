// Vertex declarations: element offsets and strides, equal declarations
// registering once, layouts made on first use with a vertex shader; the
// texel packers and the sorted pointer search.

#include <cstring>

#include "src/render/zrn_rendshaders.h"
#include "src/render/zrn_rendtexelpack.h"
#include "src/render/zrn_rendvertexdecl.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// Builds the two-element declaration that most cases start from, and tests what is done with it:
// hashing, comparison, registration under an id and the making of an input layout. ComputeHash
// comes after the last AddElement, since the hash is a sum over the elements and equality looks at
// it. The registry cases go through a renderer with or without a device, whereas the texel packer
// and pointer search cases need no renderer at all.
VertexDeclaration PositionAndColour(uint32_t colourIndex) {
  VertexDeclaration declaration;
  declaration.AddElement(0, 6, 0, 0, 0);
  declaration.AddElement(0, 28, 4, colourIndex, 0);
  declaration.ComputeHash();
  return declaration;
}

TEST(VertexDeclarations, ElementsTakeTheStreamsRunningOffset) {
  const VertexDeclaration declaration = PositionAndColour(0);
  EXPECT_EQ(declaration.Elements()[0].offset, 0u);
  // The first element takes 12 bytes and the second 4, hence an offset of 12 here and a stride of
  // 16.
  EXPECT_EQ(declaration.Elements()[1].offset, 12u);
  EXPECT_EQ(declaration.Stride(0), 16u);
  EXPECT_EQ(declaration.Elements()[2].stream, VertexElement::kEnd);
  // The hash is a plain sum, 38 here, so different declarations can share one and a match must be
  // confirmed element by element.
  EXPECT_EQ(declaration.Hash(), 0u + 6 + 0 + 0 + 28 + 4 + 0);

  VertexDeclaration full;
  for (uint32_t i = 0; i < 15; ++i) EXPECT_TRUE(full.AddElement(0, 28, 5, i, 0)) << i;
  EXPECT_FALSE(full.AddElement(0, 28, 5, 15, 0)) << "the end marker keeps its entry";
  EXPECT_EQ(full.ElementCount(), 15u);
  EXPECT_FALSE(full.AddElement(4, 28, 5, 0, 0)) << "four streams";
}

TEST(VertexDeclarations, EqualityLooksAtHashStridesAndElements) {
  VertexDeclaration otherStream;
  otherStream.AddElement(1, 6, 0, 0, 0);
  otherStream.AddElement(1, 28, 4, 0, 0);
  otherStream.ComputeHash();
  VertexDeclaration perInstance;
  // Differs from the base only in the last argument, which the hash leaves out; the hashes and
  // strides agree, and only the comparison of the elements can tell the two apart.
  perInstance.AddElement(0, 6, 0, 0, 1);
  perInstance.AddElement(0, 28, 4, 0, 0);
  perInstance.ComputeHash();
  const struct {
    const char* name;
    VertexDeclaration other;
    bool equal;
  } cases[] = {
      {"same", PositionAndColour(0), true},
      {"usage index", PositionAndColour(1), false},
      {"stream", otherStream, false},
      {"method (not hashed)", perInstance, false},
  };
  const VertexDeclaration base = PositionAndColour(0);
  for (const auto& c : cases) EXPECT_EQ(Equals(base, c.other), c.equal) << c.name;
}

using VertexDeclarationRegistry = RenderFixture;

TEST_F(VertexDeclarationRegistry, AnEqualDeclarationRegistersOnce) {
  IRenderer& renderer = WithoutDevice();
  const VertexDeclaration first = PositionAndColour(0);
  EXPECT_EQ(renderer.RegisterVertexDeclaration(&first), 1);
  // Registering an equal declaration gives back the first id instead of using up a new one, so the
  // next distinct declaration gets 2.
  EXPECT_EQ(renderer.RegisterVertexDeclaration(&first), 1);
  const VertexDeclaration second = PositionAndColour(1);
  EXPECT_EQ(renderer.RegisterVertexDeclaration(&second), 2);
  EXPECT_EQ(renderer.RegisterVertexDeclaration(nullptr), -1);
  EXPECT_EQ(renderer.VertexDeclarations().InputLayout(1, nullptr), nullptr) << "no device";
}

TEST_F(VertexDeclarationRegistry, TheLayoutIsMadeOnceForTheFirstVertexShader) {
  IRenderer& renderer = WithDevice();
  const VertexDeclaration declaration = PositionAndColour(0);
  const int32_t id = renderer.RegisterVertexDeclaration(&declaration);
  VertexDeclarationList& list = renderer.VertexDeclarations();
  // Asked before any shader is there, to show that the null answer is not kept: the same id gives
  // a layout as soon as a shader comes with it.
  EXPECT_EQ(list.InputLayout(id, nullptr), nullptr) << "no shader, no layout";
  const RenderShader shader({1, 2, 3}, nullptr);
  const size_t before = Device().states.size();
  GpuState* const layout = list.InputLayout(id, &shader);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(list.InputLayout(id, &shader), layout);
  // Two requests added one device state, so the second was answered from the declaration.
  EXPECT_EQ(Device().states.size(), before + 1);
  EXPECT_EQ(list.InputLayout(id + 1, &shader), nullptr) << "an id never given";
  list.Find(id)->ReleaseLayout();
  EXPECT_NE(list.InputLayout(id, &shader), layout) << "made again after a release";
}

TEST_F(VertexDeclarationRegistry, TheRenderersApplyBindsARegisteredDeclarationsLayout) {
  IRenderer& renderer = WithDevice();
  const VertexDeclaration declaration = PositionAndColour(0);
  const RenderShader shader({1, 2, 3}, nullptr);
  RenderState state;
  state.Reset(0);
  state.declaration = renderer.RegisterVertexDeclaration(&declaration);
  state.vertexShader = &shader;
  state.dirty = kStateDirtyDeclaration;
  EXPECT_EQ(renderer.ApplyState(0, 4, 0, state), 0);
  EXPECT_EQ(Device().CallCount("IASetInputLayout"), 1u);
  EXPECT_EQ(state.dirty, 0u);

  IRenderer& server = WithoutDevice();
  // Marked again because the first apply cleared the flag; otherwise the check below could not
  // tell a skipped apply from a finished one.
  state.dirty = kStateDirtyDeclaration;
  EXPECT_EQ(server.ApplyState(0, 4, 0, state), 0);
  EXPECT_EQ(state.dirty, uint32_t{kStateDirtyDeclaration}) << "nothing applied without a context";
}

TEST(TexelPackers, ChannelsBecomePackedFields) {
  const float floats[4] = {1, 0.5f, 0, 1};
  const uint16_t halves[4] = {0xFFFF, 0x8000, 0, 0x8000};
  const uint8_t bytes[4] = {255, 128, 0, 255};
  // Fractions are cut, not rounded: 0.5 * 63 = 31.5 gives 31, which at bit 5 is 0x3E0, and with
  // red's 0xF800 makes 0xFBE0. A byte of 128 is scaled, 128 * 63 / 255 = 31, but a 16 bit 0x8000
  // gives its top six bits, 32, hence 0xFC00.
  const struct {
    uint32_t layout;
    uint32_t destination;
    const void* source;
    uint32_t expected;
  } cases[] = {
      {0, 7, floats, 0xFBE0},     {0, 10, floats, 0xFDE0}, {0, 2, floats, 0xFFFF7F00},
      {0, 0, floats, 0xFFFF7FFF}, {1, 7, halves, 0xFC00},  {1, 10, halves, 0xFE00},
      {2, 7, bytes, 0xFBE0},      {2, 11, bytes, 0xFF70},  {2, 12, bytes, 0xFF},
      {2, 4, bytes, 0},
  };
  for (const auto& c : cases) {
    // Zeroed for each row, as some packers write only one or two bytes and all four are compared.
    uint8_t out[4] = {};
    ASSERT_NE(TexelPackTable[c.layout][c.destination], nullptr);
    TexelPackTable[c.layout][c.destination](out, c.source, 1);
    uint32_t packed = 0;
    std::memcpy(&packed, out, 4);
    EXPECT_EQ(packed, c.expected) << c.layout << " to " << c.destination;
  }
  // A pair without a packer has a null entry, which must be tested for before the call.
  EXPECT_EQ(TexelPackTable[1][0], nullptr);
  EXPECT_EQ(TexelPackTable[0][14], nullptr);
  // Out of range floats clamp instead of overflowing their field.
  const float loud[4] = {7, -3, 0, 0};
  uint16_t packed = 0;
  TexelPackTable[0][7](&packed, loud, 1);
  // 7 counts as 1 and fills red's five bits, -3 counts as 0; green and blue stay clear.
  EXPECT_EQ(packed, 0xF800);
}

TEST(SortedPointers, FoundByBinarySearchOrMinusOne) {
  // The pointers come from one array, so their order is defined; element 2 is left out to give a
  // miss that lies between two entries.
  int values[4] = {};
  const void* const sorted[] = {&values[0], &values[1], &values[3]};
  EXPECT_EQ(FindSortedPointer(sorted, 3, &values[1]), 1);
  // The answer is the index in the list, 2, and not the position in values.
  EXPECT_EQ(FindSortedPointer(sorted, 3, &values[3]), 2);
  EXPECT_EQ(FindSortedPointer(sorted, 3, &values[2]), -1);
  EXPECT_EQ(FindSortedPointer(sorted, 0, &values[0]), -1);
  // The pointer does stand at index 2, but the count of 2 ends the search before it.
  EXPECT_EQ(FindSortedPointer(sorted, 2, &values[3]), -1) << "past the last";
}

}  // namespace
}  // namespace zrn::render_test
