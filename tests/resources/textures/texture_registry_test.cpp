/*
 * Follows textures through the manager's registry: look-up by name, sharing, caching after the
 * last reference, asynchronous loading, flushing and reloading when the detail level changes. A
 * request either loads at once or returns a texture that shows a placeholder until a later Update
 * finishes its load. The loader thread reads files on its own, but results are taken over in
 * Update, so the tests decide when a texture changes by calling FinishLoads or Update. Several
 * pause loading first, to count queued requests before the loader can take them.
 */
#include "resources/textures/texture_registry.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "resources/textures/texture_load.h"
#include "tests/resources/textures/texture_fixture.h"
#include "tests/src/render/recording_device.h"

namespace zrn {
namespace {

using render_test::RecordingDevice;
using texture_test::TextureLog;

// The device holder comes first among the bases so that device_ is ready when the manager receives
// its address and is destroyed after the manager and its textures.
class TextureRegistryTest : protected render_test::RecordingDeviceHolder,
                            public texture_test::TextureFilesTest {
 protected:
  TextureRegistryTest() : TextureFilesTest(&device_) {}
  TextureRegistry& Registry() { return manager_->Textures(); }
  RecordingDevice& Device() { return device_; }
};

// ---- placeholders and look-up ---------------------------------------------------------------

TEST_F(TextureRegistryTest, WithADeviceTheFourPlaceholdersHoldTheirPixel) {
  // Pixels are listed in blue, green, red, alpha order. The last row passes a type that has no
  // placeholder of its own and expects the same pixel as the default type.
  const struct {
    int32_t type;
    std::vector<unsigned char> bgra;
  } cases[] = {{kTextureTypeAlbedo, {127, 127, 127, 0}},
               {kTextureTypeNormal, {255, 127, 127, 255}},
               {kTextureTypeNormalDXT, {0, 127, 0, 127}},
               {kTextureTypeDefault, {0, 0, 0, 0}},
               {5, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    Texture* const placeholder = Registry().Placeholder(c.type);
    ASSERT_NE(placeholder, nullptr) << c.type;
    EXPECT_EQ(placeholder->Width(), 1u);
    EXPECT_EQ(placeholder->Format(), 87u);
    EXPECT_EQ(RecordingDevice::Of(*placeholder).Packed(0), c.bgra) << c.type;
  }
  EXPECT_STREQ(Registry().Placeholder(kTextureTypeNormalDXT)->Name().Name(),
               "NormalDXTMapPlaceHolder");
}

TEST_F(TextureRegistryTest, TwoRequestsForOneNameShareTheTexture) {
  TextureRef first = manager_->GetTexture("tex/a.dds", 0, kTextureTypeAlbedo);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->HasFlags(TEXFLAG_IMMUTABLE)) << "a file texture is immutable";
  EXPECT_EQ(first->Width(), 64u);
  EXPECT_EQ(first->MipCount(), 7u);
  TextureRef second = manager_->GetTexture("TEX/A.dds", 0, kTextureTypeAlbedo);
  EXPECT_EQ(second.Get(), first.Get()) << "names equal but for case name one texture";
  // One count for each of the two handles; the registry's own entry is not counted, which is how a
  // texture can be unreferenced and still registered.
  EXPECT_EQ(first->RefCount(), 2);
  EXPECT_EQ(manager_->GetStatistics().textures, 1u);

  // A plain pointer adds no reference. It stays valid after the resets only because the cache
  // keeps the texture; after FreeCached it serves merely as a key to look up.
  Texture* const raw = first.Get();
  const uint64_t size = raw->MemorySize();
  first.Reset();
  second.Reset();
  EXPECT_EQ(Registry().Count(), 1u) << "an unreferenced texture stays cached";
  EXPECT_EQ(Registry().UnreferencedBytes(), static_cast<int64_t>(size));
  TextureRef again = manager_->FindTexture(ResourceName::FromName("tex/a.dds"));
  EXPECT_EQ(again.Get(), raw);
  // Finding the texture takes its bytes out of the unreferenced total again, and the next Reset
  // puts them back for FreeCached to release.
  EXPECT_EQ(Registry().UnreferencedBytes(), 0);
  again.Reset();
  EXPECT_EQ(manager_->FreeCached(), size);
  EXPECT_EQ(Registry().Count(), 0u) << "freeing the cache drops it";
  EXPECT_FALSE(device_.resources.count(raw));
}

TEST_F(TextureRegistryTest, ANotCachedTextureGoesWithItsLastReference) {
  TextureRef texture = manager_->GetTexture("tex/a.dds", TEXFLAG_NOT_CACHED, kTextureTypeAlbedo);
  ASSERT_TRUE(texture);
  texture.Reset();
  EXPECT_EQ(Registry().Count(), 0u);
  EXPECT_EQ(Registry().UnreferencedBytes(), 0);
}

TEST_F(TextureRegistryTest, AnUnreferencedTextureReleasedOffTheDeviceThreadGoesToTheReleaseQueue) {
  TextureRef texture = manager_->GetTexture("tex/a.dds", TEXFLAG_NOT_CACHED, kTextureTypeAlbedo);
  // Makes the device report that the caller is on another thread, without starting one. The flag
  // is put back before the queue is emptied.
  device_.deviceThread = false;
  texture.Reset();
  device_.deviceThread = true;
  EXPECT_EQ(Registry().Count(), 0u) << "out of the map at once";
  ASSERT_EQ(device_.released.size(), 1u);
  // The queued texture has lost its link to the manager, so its later destruction does not go back
  // to a registry that has already dropped it.
  EXPECT_EQ(device_.released[0]->Manager(), nullptr);
  device_.released.clear();
}

TEST_F(TextureRegistryTest, BadNamesAndMissingFilesGiveNullAndRegisterNothing) {
  // In order: no extension, nothing before the extension, a parent folder inside the path, and an
  // absolute path. Clearing the log each time ties the one line to the name being tried.
  for (const char* name : {"noextension", ".dds", "tex/../a.dds", "/etc/a.dds"}) {
    TextureLog::Lines().clear();
    EXPECT_FALSE(manager_->GetTexture(name, 0, 0)) << name;
    EXPECT_EQ(log_.Count(std::string("Bad texture name '") + name + "'"), 1u) << name;
  }
  const std::string longName(1100, 'x');
  TextureLog::Lines().clear();
  EXPECT_FALSE(manager_->GetTexture((longName + ".dds").c_str(), 0, 0));
  ASSERT_EQ(TextureLog::Lines().size(), 1u);
  // One character less than the limit, since the buffer also holds the terminating null.
  EXPECT_EQ(TextureLog::Lines()[0].size(), TextureRegistry::kMaxLoggedName - 1)
      << "the line is cut to its buffer";
  TextureLog::Lines().clear();
  EXPECT_FALSE(manager_->GetTexture("tex/missing.dds", 0, 0));
  // A missing file is refused at the request itself, even an asynchronous one, and nothing is
  // logged. A file that exists but does not decode gets as far as a placeholder when it is asked
  // for asynchronously.
  EXPECT_FALSE(manager_->GetTexture("tex/missing.dds", TEXFLAG_ASYNC, 0));
  EXPECT_FALSE(manager_->GetTexture("tex/broken.dds", 0, 0)) << "a file that does not decode";
  EXPECT_TRUE(TextureLog::Lines().empty());
  // Registering a ready-made texture applies the name rules too, so being created elsewhere is no
  // way round them.
  for (const char* name : {"noextension", "../up.proc"}) {
    TextureRef made = CreateTexture(device_, ResourceName::FromName(name), 4, 4, 1, 1, 87, 0, 0);
    EXPECT_FALSE(manager_->RegisterTexture(*made)) << name;
  }
  TextureRef unnamed = CreateTexture(device_, {}, 4, 4, 1, 1, 87, 0, 0);
  EXPECT_FALSE(manager_->RegisterTexture(*unnamed));
  EXPECT_EQ(Registry().Count(), 0u);
}

// ---- asynchronous loads
// ---------------------------------------------------------------------------

TEST_F(TextureRegistryTest, ARequestFromAWorkerThreadShowsItsPlaceholderUntilItsLoadFinishes) {
  // launch::async forces a separate thread, and get() waits for it, so the request is complete
  // before the checks start. The flags passed are 0: the asynchronous flag seen below was added by
  // the manager.
  TextureRef texture = std::async(std::launch::async, [&] {
                         return manager_->GetTexture("tex/a.dds", 0, kTextureTypeNormal);
                       }).get();
  ASSERT_TRUE(texture);
  // This does not race with the loader thread, because a load is finished in Update, which has not
  // run yet.
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_PLACEHOLDER));
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_ASYNC)) << "asked for off the main thread";
  EXPECT_FALSE(texture->HasFlags(TEXFLAG_LOADED));
  // The texture borrows the placeholder's device texture instead of owning one, and the
  // placeholder is marked as lent.
  EXPECT_EQ(texture->GetDeviceTexture(),
            Registry().Placeholder(kTextureTypeNormal)->GetDeviceTexture());
  EXPECT_TRUE(Registry().Placeholder(kTextureTypeNormal)->HasFlags(TEXFLAG_LENT));
  EXPECT_EQ(Registry().FlushListCount(), 1u);
  FinishLoads();
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_LOADED));
  EXPECT_FALSE(texture->HasFlags(TEXFLAG_PLACEHOLDER));
  EXPECT_EQ(texture->Width(), 64u);
  EXPECT_EQ(texture->MipCount(), 7u);
  EXPECT_EQ(texture->Type(), kTextureTypeNormal);
  EXPECT_EQ(texture->RefCount(), 1) << "the request let go of it";
}

TEST_F(TextureRegistryTest, FinishedLoadsTakeTheImagesMipAndFaceFlags) {
  TextureRef one = manager_->GetTexture("tex/one.dds", TEXFLAG_ASYNC, kTextureTypeAlbedo);
  TextureRef cube =
      manager_->GetTexture("tex/cube.dds", TEXFLAG_ASYNC | TEXFLAG_CUBE, kTextureTypeAlbedo);
  ASSERT_TRUE(one);
  ASSERT_TRUE(cube);
  EXPECT_TRUE(cube->HasFlags(TEXFLAG_PLACEHOLDER))
      << "no colour textures: a texture without device objects";
  EXPECT_EQ(cube->GetDeviceTexture(), nullptr);
  FinishLoads();
  // The file has a single level, so the no-mips flag comes from the loaded image; the request did
  // not ask for it.
  EXPECT_TRUE(one->HasFlags(TEXFLAG_NO_MIPS | TEXFLAG_LOADED));
  EXPECT_TRUE(cube->HasFlags(TEXFLAG_CUBE));
  EXPECT_TRUE(cube->HasFlags(TEXFLAG_LOADED));
  EXPECT_EQ(cube->Slices(), 6u);
  // 6 faces of 4 levels, 8, 4, 2 and 1.
  EXPECT_EQ(RecordingDevice::Of(*cube).SubresourceCount(), 24u);

  // Frees the name, so the next request builds a new texture instead of finding this one. The
  // handle keeps the old texture alive for the comparison.
  manager_->UnregisterTexture(*cube);
  TextureRef now = manager_->GetTexture("tex/cube.dds", 0, kTextureTypeAlbedo);
  ASSERT_TRUE(now) << "a cube file loads at once too";
  EXPECT_NE(now.Get(), cube.Get());
  EXPECT_TRUE(now->HasFlags(TEXFLAG_CUBE | TEXFLAG_IMMUTABLE));
  // Face 5, mip 3 is the last subresource, a single pixel, so an error in stepping through the
  // faces or levels would show here.
  EXPECT_EQ(RecordingDevice::Of(*now).Packed(now->SubresourceIndex(5, 3)),
            RecordingDevice::Of(*cube).Packed(cube->SubresourceIndex(5, 3)));
}

TEST_F(TextureRegistryTest, AtDetailLevelOneALoadSkipsOneMipMore) {
  // Set before the request, since the skipped mip is decided while the file is being loaded.
  SetDetail(1);
  TextureRef texture = manager_->GetTexture("tex/a.dds", TEXFLAG_ASYNC, kTextureTypeAlbedo);
  // A borrowed pointer, good only while the load is pending. That is why the wait below polls the
  // statistics and does not call Update, which would finish the request.
  auto* const request = static_cast<LoadTextureResource*>(texture->PendingLoad());
  ASSERT_NE(request, nullptr);
  // The loader thread's read is done before the frame that finishes it.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (manager_->GetStatistics().finishedRequests == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  ASSERT_GT(manager_->GetStatistics().finishedRequests, 0u) << "the loader thread never read the file";
  ASSERT_EQ(texture->PendingLoad(), request);
  EXPECT_EQ(request->SkippedMips(), 1u);
  FinishLoads();
  // The 64 pixel level is skipped: of 7 levels the 6 from 32 down to 1 remain.
  EXPECT_EQ(texture->Width(), 32u);
  EXPECT_EQ(texture->MipCount(), 6u);
}

TEST_F(TextureRegistryTest, AFailedLoadKeepsThePlaceholder) {
  TextureRef texture = manager_->GetTexture("tex/broken.dds", TEXFLAG_ASYNC, kTextureTypeAlbedo);
  ASSERT_TRUE(texture);
  FinishLoads();
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_PLACEHOLDER));
  EXPECT_FALSE(texture->HasFlags(TEXFLAG_LOADED));
  EXPECT_EQ(log_.Count("Failed to load 'tex/broken.dds'"), 1u);
  // Touch normally queues a load for a texture that shows its placeholder; after a failure it must
  // not, or each use would read the file again.
  texture->Touch(0);
  EXPECT_EQ(texture->PendingLoad(), nullptr) << "a failed file is not asked for again on every use";
}

TEST_F(TextureRegistryTest, AFlushedTextureTouchedTwiceIsQueuedOnce) {
  TextureRef texture = manager_->GetTexture("tex/a.dds", TEXFLAG_ASYNC, kTextureTypeAlbedo);
  FinishLoads();
  ASSERT_TRUE(texture->HasFlags(TEXFLAG_LOADED));
  const uint64_t size = texture->MemorySize();
  // FlushDevice returns the bytes it gave up. The second call returns 0 because the placeholder's
  // memory does not belong to this texture.
  EXPECT_EQ(texture->FlushDevice(), size);
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_PLACEHOLDER));
  EXPECT_FALSE(texture->HasFlags(TEXFLAG_LOADED));
  EXPECT_EQ(texture->Width(), 1u) << "the placeholder is shown";
  EXPECT_EQ(texture->FlushDevice(), 0u) << "a placeholder is not flushed";

  // With loading paused the request stays in the queue, so the count of 1 after two touches is
  // certain and does not depend on how fast the loader is.
  manager_->PauseLoading();
  texture->Touch(0);
  texture->Touch(0);
  EXPECT_EQ(manager_->GetQueuedTextureRequestCount(), 1u);
  manager_->ResumeLoading();
  FinishLoads();
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_LOADED));
  EXPECT_EQ(texture->Width(), 64u);
  texture->Touch(0);
  EXPECT_EQ(manager_->GetQueuedTextureRequestCount(), 0u) << "a loaded texture is not queued";
}

TEST_F(TextureRegistryTest, FlushBytesFlushesListedTexturesUnusedForMoreThanAFrame) {
  TextureRef texture = manager_->GetTexture("tex/a.dds", TEXFLAG_ASYNC, kTextureTypeAlbedo);
  FinishLoads();
  const uint64_t size = texture->MemorySize();
  // The size is enough to ask for this texture, so the 0 comes from its recent use and not from
  // the amount.
  EXPECT_EQ(manager_->FlushBytes(size), 0u) << "used in this frame";
  // Nothing touches the texture during these frames, so it grows old enough to be flushed.
  for (int frame = 0; frame < 3; ++frame) manager_->NextFrame();
  EXPECT_EQ(manager_->FlushBytes(size), size);
  EXPECT_TRUE(texture->HasFlags(TEXFLAG_PLACEHOLDER));
}

// ---- detail reloads
// ---------------------------------------------------------------------------------

TEST_F(TextureRegistryTest, ADetailChangeReloadsFileTexturesButProceduralAndSingleMipOnes) {
  TextureRef now = manager_->GetTexture("tex/a.dds", 0, kTextureTypeAlbedo);
  TextureRef later = manager_->GetTexture("tex/b.dds", TEXFLAG_ASYNC, kTextureTypeAlbedo);
  TextureRef single = manager_->GetTexture("tex/one.dds", 0, kTextureTypeAlbedo);
  // A mip count of 0 gives this texture a full chain, so it is the procedural flag that spares it
  // from the reload, not a lack of mips.
  TextureRef procedural = CreateTexture(device_, ResourceName::FromName("gen/noise.proc"), 4, 4, 1,
                                        0, 87, TEXFLAG_PROCEDURAL, kTextureTypeProcedural);
  ASSERT_TRUE(manager_->RegisterTexture(*procedural));
  // The asynchronous texture must be loaded before the change; otherwise its placeholder below
  // would prove nothing.
  FinishLoads();
  ASSERT_TRUE(later->HasFlags(TEXFLAG_LOADED));

  // Changing the level only marks the textures; the reload itself happens in the next Update.
  ASSERT_TRUE(SetDetail(1));
  EXPECT_TRUE(now->HasFlags(TEXFLAG_RELOAD));
  EXPECT_FALSE(single->HasFlags(TEXFLAG_RELOAD));
  EXPECT_FALSE(procedural->HasFlags(TEXFLAG_RELOAD));
  // Paused so that the asynchronous reload stays queued and can be seen with its placeholder. The
  // texture loaded at once is reloaded inside Update all the same.
  manager_->PauseLoading();
  manager_->Update(GetPerformanceTicks(), 0.0);
  EXPECT_EQ(now->Width(), 32u) << "reloaded at once, one mip skipped";
  EXPECT_FALSE(now->HasFlags(TEXFLAG_RELOAD));
  EXPECT_TRUE(later->HasFlags(TEXFLAG_PLACEHOLDER)) << "an asynchronous one shows its placeholder";
  EXPECT_TRUE(later->HasFlags(TEXFLAG_ASYNC));
  EXPECT_EQ(manager_->GetQueuedTextureRequestCount(), 1u);
  EXPECT_EQ(single->Width(), 8u);
  EXPECT_EQ(procedural->Width(), 4u);
  manager_->ResumeLoading();
  FinishLoads();
  EXPECT_EQ(later->Width(), 32u);
  EXPECT_TRUE(later->HasFlags(TEXFLAG_LOADED));

  // A reload would replace the device texture, so an unchanged pointer shows that none took place.
  DeviceTexture* const shown = now->GetDeviceTexture();
  ASSERT_TRUE(SetDetail(1));
  manager_->Update(GetPerformanceTicks(), 0.0);
  EXPECT_EQ(now->GetDeviceTexture(), shown) << "the same level again reloads nothing";
  EXPECT_EQ(manager_->GetQueuedTextureRequestCount(), 0u);
  ASSERT_TRUE(SetDetail(0));
}

}  // namespace
}  // namespace zrn
