// The renderer's shaders: one object per key with a reference per answer,
// kinds choosing the class, device code from bytecode (none without a
// device), and teardown reporting only shaders someone still holds.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "src/render/zrn_rendshaders.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using ShaderObjects = RenderFixture;

// A lookup that finds a known key still adds a reference, so every GetShader answer needs its own
// Release. The kind belongs to the key: the same name asked as kind 4 gives a second object of
// another class.
TEST_F(ShaderObjects, OneObjectPerKeyWithAReferencePerAnswer) {
  IRenderer& renderer = WithoutDevice();
  KeyedShader* const first = renderer.GetShader("World/VS_Basic", 3, nullptr, 0);
  KeyedShader* const again = renderer.GetShader("world/vs_basic", 3, nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first->RefCount(), 3) << "the renderer's and two answers";
  KeyedShader* const pixel = renderer.GetShader("world/vs_basic", 4, nullptr, 0);
  EXPECT_NE(pixel, first);
  EXPECT_STREQ(pixel->GetClassName(), "PixelShader");

  // Sorting and dropping the repeat turns B=1, A=2, A=2 into A=2, B=1. Counts of 3 and 2 therefore
  // lead to the same shader.
  const std::array<ShaderKeyDefine, 3> unordered{{{"B", "1"}, {"A", "2"}, {"A", "2"}}};
  const std::array<ShaderKeyDefine, 2> ordered{{{"A", "2"}, {"B", "1"}}};
  KeyedShader* const withDefines = renderer.GetShader("ps", 4, unordered.data(), 3);
  EXPECT_EQ(renderer.GetShader("ps", 4, ordered.data(), 2), withDefines);
  // Five answers but three objects: vs_basic as kind 3, vs_basic as kind 4, and ps with its two
  // defines.
  EXPECT_EQ(renderer.ShaderCount(), 3u);
  // The list names withDefines twice because it was answered twice, and first and again are one
  // pointer. Five releases match the five answers and leave the renderer's own references.
  for (KeyedShader* shader : {first, again, pixel, withDefines, withDefines}) shader->Release();
}

TEST_F(ShaderObjects, KnownKeysAreFoundWhateverTheNameLengthAndWithoutAName) {
  IRenderer& renderer = WithoutDevice();
  // 6 + 300 = 306 characters, to show that a long name is neither cut nor kept out of the lookup.
  const std::string longName = "World/" + std::string(300, 'V');
  std::string lower = longName;
  // std::tolower is undefined for negative values other than EOF, so the char goes through
  // unsigned char first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const struct {
    const char* asked;
    const char* again;
  } cases[] = {{longName.c_str(), lower.c_str()}, {"", nullptr}, {"Ps_Color", "ps_color"}};
  const std::array<ShaderKeyDefine, 2> defines{{{"RT_CLEAR", nullptr}, {"MSAA", "4"}}};
  for (const auto& c : cases) {
    KeyedShader* const first = renderer.GetShader(c.asked, 4, defines.data(), 2);
    KeyedShader* const again = renderer.GetShader(c.again, 4, defines.data(), 2);
    EXPECT_EQ(first, again) << c.asked;
    // With a count of 1 just RT_CLEAR is read from the same array, which makes another key and
    // another object.
    EXPECT_NE(renderer.GetShader(c.again, 4, defines.data(), 1), first) << "fewer defines";
    for (KeyedShader* shader : {first, again}) shader->Release();
  }
  // Three distinct names times two define counts. A null name and an empty one count as one name.
  EXPECT_EQ(renderer.ShaderCount(), 6u);
}

TEST_F(ShaderObjects, KindsChooseTheClass) {
  IRenderer& renderer = WithoutDevice();
  const struct {
    int32_t kind;
    const char* name;
  } cases[] = {{1, "VertexShader"}, {3, "VertexShader"},  {2, "PixelShader"},
               {4, "PixelShader"},  {0, "ComputeShader"}, {5, "ComputeShader"}};
  for (const auto& c : cases) {
    // The name stays the same for all six kinds, so the class can depend on nothing but the kind.
    KeyedShader* const shader = renderer.GetShader("cs", c.kind, nullptr, 0);
    EXPECT_STREQ(shader->GetClassName(), c.name) << c.kind;
    shader->Release();
  }
}

TEST_F(ShaderObjects, BytecodeMakesDeviceCodeOnlyWithADevice) {
  const std::array<uint8_t, 4> code{1, 2, 3, 4};
  {
    IRenderer& server = WithoutDevice();
    KeyedShader* const shader = server.GetShader("vs", 3, nullptr, 0);
    // Without a device the bytecode is still accepted, so callers see success while DeviceObject
    // stays null. Empty bytecode is refused either way.
    EXPECT_TRUE(shader->CreateFromBytecode(code.data(), code.size()));
    EXPECT_EQ(shader->DeviceObject(), nullptr);
    EXPECT_FALSE(shader->CreateFromBytecode(nullptr, 0));
    shader->Release();
  }
  IRenderer& renderer = WithDevice();
  KeyedShader* const vertex = renderer.GetShader("vs", 3, nullptr, 0);
  KeyedShader* const pixel = renderer.GetShader("ps", 4, nullptr, 0);
  ASSERT_TRUE(vertex->CreateFromBytecode(code.data(), code.size()));
  ASSERT_TRUE(pixel->CreateFromBytecode(code.data(), code.size()));
  EXPECT_NE(vertex->DeviceObject(), nullptr);
  EXPECT_EQ(vertex->Bytecode().size(), 4u) << "kept for input layouts";
  EXPECT_TRUE(pixel->Bytecode().empty());
  // A refused call is not without effect: it has already dropped the device code made above, so
  // after a false the shader has none to bind.
  EXPECT_FALSE(vertex->CreateFromBytecode(nullptr, 0));
  EXPECT_EQ(vertex->DeviceObject(), nullptr) << "the old device code is let go first";
  vertex->Release();
  pixel->Release();
}

// A stream that claims more than it delivers, or far more than a shader.
class ClaimingStream final : public CInputStream {
 public:
  // The two numbers are independent: Remaining answers the claim, while each Read gives at most
  // the delivered amount.
  ClaimingStream(uint64_t claimed, uint32_t delivered) : claimed_(claimed), delivered_(delivered) {}
  bool IsOpen() const override { return true; }
  uint64_t Seek(uint64_t position) override { return position; }
  uint64_t Tell() const override { return 0; }
  void Close() override {}
  uint32_t Read(void* destination, uint64_t count) override {
    // The minimum is taken in 64 bits before narrowing. It can't exceed delivered_, so the cast
    // loses nothing even for a count past 32 bits.
    const uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(count, delivered_));
    std::memset(destination, 0xAB, bytes);
    return bytes;
  }
  uint64_t Remaining() const override { return claimed_; }
  uint64_t Skip(uint64_t count) override { return 0; }

 private:
  uint64_t claimed_;
  uint32_t delivered_;
};

TEST_F(ShaderObjects, StreamsGiveBytecodeWithinTheirBound) {
  IRenderer& renderer = WithDevice();
  KeyedShader* const shader = renderer.GetShader("vs", 3, nullptr, 0);
  const std::array<uint8_t, 6> code{9, 8, 7, 6, 5, 4};
  CBufferInputStream whole(code.data(), code.size());
  ASSERT_TRUE(shader->LoadFromStream(whole));
  EXPECT_TRUE(std::equal(code.begin(), code.end(), shader->Bytecode().begin()));
  EXPECT_NE(shader->DeviceObject(), nullptr);

  CBufferInputStream closed;
  ClaimingStream huge(uint64_t{1} << 40, 16);  // never allocated
  // The read gives 10 of the 100 bytes claimed, and a short read must fail the load instead of
  // leaving a truncated shader.
  ClaimingStream short_(100, 10);
  // The bound is inclusive: a claim of exactly kMaxStreamBytes loads, one byte more is refused.
  ClaimingStream atTheBound(KeyedShader::kMaxStreamBytes, 1u << 24);
  // The delivery limit is doubled here so that the claim, not a short read, is what gets this
  // stream refused.
  ClaimingStream pastTheBound(KeyedShader::kMaxStreamBytes + 1, 1u << 25);
  EXPECT_FALSE(shader->LoadFromStream(closed));
  EXPECT_FALSE(shader->LoadFromStream(huge));
  EXPECT_FALSE(shader->LoadFromStream(short_));
  EXPECT_FALSE(shader->LoadFromStream(pastTheBound));
  // Run last on the same shader, this also shows that four refused loads don't keep a later one
  // from working.
  EXPECT_TRUE(shader->LoadFromStream(atTheBound));
  EXPECT_EQ(shader->Bytecode().size(), KeyedShader::kMaxStreamBytes);
  shader->Release();
}

TEST_F(ShaderObjects, NestedLoadingBatchesChooseTheSourceFolderOnce) {
  IRenderer& renderer = WithoutDevice();
  EXPECT_TRUE(renderer.ShaderSourceFolder().empty());
  renderer.BeginShaderLoading();
  renderer.BeginShaderLoading();
  EXPECT_EQ(renderer.ShaderLoadingDepth(), 2);
  renderer.EndShaderLoading();
  renderer.EndShaderLoading();
  renderer.ReloadShaders(nullptr);
  EXPECT_EQ(renderer.ShaderSourceFolder(), "system/shaders/");
  // Two nested openings and a reload all need the folder, yet the line is logged once because the
  // first choice is kept.
  EXPECT_EQ(Count("Using relative source directory for shader sources (system/shaders/)"), 1u);
  // The depth stops at 0. At -1 the next opening would merely bring it back to 0 and would not
  // count as an open batch.
  renderer.EndShaderLoading();
  EXPECT_EQ(renderer.ShaderLoadingDepth(), 0) << "an unmatched closing";
}

TEST_F(ShaderObjects, TeardownReportsOnlyTheShadersStillHeld) {
  IRenderer& renderer = WithoutDevice();
  // Giving the answer back at once leaves the renderer's reference alone, so this shader must not
  // show up in the count.
  renderer.GetShader("released", 3, nullptr, 0)->Release();
  renderer.GetShader("held", 3, nullptr, 0);  // held past the renderer
  DestroyRenderer();
  // One, not two: the released vertex shader is left out. The check below finds no such line for
  // pixel shaders, as none was made.
  EXPECT_EQ(Count("VertexShaders: 1 items not released"), 1u);
  EXPECT_EQ(Count("PixelShaders: 1 items not released"), 0u);
}

}  // namespace
}  // namespace zrn::render_test
