// Textures on the renderer's device: made through its device, registered
// while they hold device objects, and without a device refused as the
// server's null device refuses them.

#include "resources/textures/zrn_texture.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using RendererTextureDevice = RenderFixture;

// Creates 2D textures on the renderer and follows them through the device, the registry and the
// leak report. A texture with device objects goes to the front of the registry and leaves with its
// last reference. One still referenced when the renderer is destroyed is logged, and without a
// device creation gives a null reference.
TEST_F(RendererTextureDevice, TexturesWithDeviceObjectsJoinTheRegistry) {
  IRenderer& renderer = WithDevice();
  TextureRef texture = CreateTexture2D(renderer, ResourceName::FromName("grass"), 8, 4, 87,
                                       TEXFLAG_NO_MIPS, kTextureTypeDefault);
  ASSERT_NE(texture.Get(), nullptr);
  ASSERT_NE(texture->GetDeviceTexture(), nullptr);
  EXPECT_NE(texture->ShaderResourceView(), nullptr);
  ASSERT_EQ(Device().textures.size(), 1u);
  EXPECT_EQ(Device().textures[0]->made.width, 8u);
  EXPECT_EQ(Device().textures[0]->made.bindFlags, uint32_t{kGpuBindShaderResource});
  EXPECT_EQ(renderer.RegisteredResources().front(), texture.Get());
  // Assigning an empty TextureRef drops the only reference, which must unregister the texture at
  // once.
  texture = TextureRef();
  EXPECT_EQ(renderer.RegisteredResources().size(), 3u);  // the frame fences alone
}

TEST_F(RendererTextureDevice, ALeftTextureIsReportedUnderTextures) {
  IRenderer& renderer = WithDevice();
  // Detach takes the reference out of the TextureRef, so nothing releases it before
  // DestroyRenderer.
  Texture* const texture = CreateTexture2D(renderer, ResourceName::FromName("left"), 4, 4, 87,
                                           TEXFLAG_NO_MIPS, kTextureTypeDefault)
                               .Detach();
  ASSERT_NE(texture, nullptr);
  DestroyRenderer();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Textures: 1 items not released"}));
}

TEST_F(RendererTextureDevice, WithoutDeviceTexturesAreRefused) {
  IRenderer& renderer = WithoutDevice();
  EXPECT_FALSE(renderer.HasDevice());
  // The same name is asked for twice, so anything a first refusal left behind under it would show
  // in the second result.
  for (int i = 0; i < 2; ++i) {
    TextureRef texture = CreateTexture2D(renderer, ResourceName::FromName("grass"), 8, 4, 87,
                                         TEXFLAG_NO_MIPS, kTextureTypeDefault);
    EXPECT_EQ(texture.Get(), nullptr);
  }
  EXPECT_TRUE(renderer.RegisteredResources().empty());
  EXPECT_TRUE(renderer.IsDeviceThread());
}

}  // namespace
}  // namespace zrn::render_test
