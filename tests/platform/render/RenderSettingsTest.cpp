// Quality levels, screen capture requests, materials and renderers.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/render/HeadlessRender.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

TEST(Quality, LevelsZeroToTwoAreTakenOthersRefusedWithALogLine) {
    TestWorld w;
    EXPECT_EQ(QualitySettings::qualityLevel(), 2);
    struct Case {
        int level;
        int after;
        bool refused;
    };
    // The cases share one world, so each refused level must leave the one set before it: -1 keeps
    // 0, 3 keeps 1 and 99 keeps 2.
    const Case cases[] = {{0, 0, false}, {-1, 0, true}, {1, 1, false},
                          {3, 1, true},  {2, 2, false}, {99, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Cleared for each case so that a line logged by an earlier one cannot answer for this
        // one.
        platform::Log::clear();
        QualitySettings::setQualityLevel(c.level);
        EXPECT_EQ(QualitySettings::qualityLevel(), c.after);
        // Checks both ways: a refused level logs its line, and an accepted one does not.
        EXPECT_EQ(w.logged("there is no quality level " + std::to_string(c.level)), c.refused);
    }
    const auto& changes = engine::headlessRender(w.world())->qualityChanges();
    // Only the accepted levels 0, 1 and 2 reach the renderer; the three refused ones leave no
    // record.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].expensive);
    EXPECT_EQ(QualitySettings::levelName(1), "Medium");
}

TEST(Capture, RequestsAreRecordedWithThePictureSize) {
    TestWorld w;
    // Four frames first, so that the frame recorded with the capture can be told from a default of
    // 0.
    w.frames(4);
    EXPECT_TRUE(ScreenCapture::captureScreenshot("ScreenShot-1280X720-0.png", 3));
    // Without a factor the picture has the size of the screen, as a super-size of 1.
    EXPECT_TRUE(ScreenCapture::captureScreenshot("shots/second.png"));
    const auto& c = engine::headlessRender(w.world())->captures();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].fileName, "ScreenShot-1280X720-0.png");
    EXPECT_EQ(c[0].superSize, 3);
    // The screen is 1280x720, so a factor of 3 gives 3840x2160.
    EXPECT_EQ(c[0].width, 3840);
    EXPECT_EQ(c[0].height, 2160);
    EXPECT_EQ(c[0].frame, 4u);
    EXPECT_EQ(c[1].superSize, 1);
    EXPECT_EQ(c[1].width, 1280);
    // The largest factor that keeps the picture within 32768 pixels a side.
    EXPECT_TRUE(ScreenCapture::captureScreenshot("big.png", 25));
    // 25 * 1280 = 32000 still fits, while 26 * 1280 = 33280 does not. The reference c shows the
    // new request without being fetched again.
    EXPECT_EQ(c.back().width, 32000);
}

TEST(Capture, NamesThatWouldLeaveTheDataFolderAreRefused) {
    TestWorld w;
    // Covers absolute and home paths, drive letters, both kinds of slash, and names that denote a
    // folder rather than a file. "shots/../../x.png" goes down one folder and up two, so looking
    // at the start of the name is not enough.
    for (const char* bad : {"", "/tmp/x.png", "../x.png", "shots/../../x.png", "a/..", "..", "~/x.png",
                            "C:\\x.png", "shots\\..\\..\\x.png", "shots/", "."}) {
        SCOPED_TRACE(bad);
        platform::Log::clear();
        EXPECT_FALSE(ScreenCapture::captureScreenshot(bad, 1));
        EXPECT_TRUE(w.logged("ScreenCapture: refused the file name"));
    }
    EXPECT_FALSE(ScreenCapture::captureScreenshot("ok.png", 0));
    EXPECT_TRUE(w.logged("refused the super-size factor 0"));
    // A factor whose picture no front end could hold (or whose size overflows) is refused too.
    for (int huge : {26, 1000000, 2147483647}) {
        SCOPED_TRACE(huge);
        platform::Log::clear();
        EXPECT_FALSE(ScreenCapture::captureScreenshot("ok.png", huge));
        EXPECT_TRUE(w.logged("refused the super-size factor " + std::to_string(huge)));
    }
    // Refused requests leave no trace in the renderer, whether the name or the factor was at
    // fault.
    EXPECT_TRUE(engine::headlessRender(w.world())->captures().empty());
    // Dots inside names are fine.
    EXPECT_TRUE(ScreenCapture::staysInDataFolder("a..b.png"));
    // A leading "./" stays in the same folder, unlike "." alone, which is refused above because it
    // names no file.
    EXPECT_TRUE(ScreenCapture::staysInDataFolder("./shots/x.png"));
}

// Hair has a texture and a tint, Plain has neither. The content is shared, so a test can go on
// looking at it after the world that used it is gone.
std::shared_ptr<engine::Content> looks() {
    auto c = engine::Content::empty(testing_support::sourcePath("tests/fixtures"));
    c->loadAssets(engine::yaml::parse(R"(
textures: [hair_0, hair_1]
materials:
  - {name: Hair, mainTexture: hair_0, color: [1, 0.5, 0.5, 1]}
  - {name: Plain}
)",
                                      "assets.yaml"));
    return c;
}

TEST(Materials, MainTexturesChangeForEveryRendererAndComeBackWithTheNextWorld) {
    auto content = looks();
    auto material = [&](const char* name) {
        // The test passed to findAsset accepts only objects of the wanted type, which is what
        // makes the static_cast valid.
        return static_cast<Material*>(
            content->findAsset(name, [](Object* o) { return dynamic_cast<Material*>(o) != nullptr; }));
    };
    auto texture = [&](const char* name) {
        return static_cast<Texture*>(
            content->findAsset(name, [](Object* o) { return dynamic_cast<Texture*>(o) != nullptr; }));
    };
    ASSERT_TRUE(material("Hair"));
    EXPECT_EQ(material("Hair")->mainTexture.get(), texture("hair_0"));
    EXPECT_FLOAT_EQ(material("Hair")->color.g, 0.5f);
    EXPECT_FALSE(material("Plain")->mainTexture);
    {
        // The inner block ends this world before the last checks, while content keeps the
        // materials alive.
        TestWorld w{content};
        w.loadYaml(R"(
scene: T
objects:
  - name: Head
    components: [Renderer: {materials: [Hair], shape: Sphere, size: [0.3, 0.3, 0.3]}]
  - name: Body
    components: [Renderer: {materials: [Plain, Hair]}]
)");
        Renderer& head = *w->resolvePath("Head")->getComponent<Renderer>();
        Renderer& body = *w->resolvePath("Body")->getComponent<Renderer>();
        EXPECT_EQ(head.shape, RenderShape::Sphere);
        EXPECT_EQ(body.shape, RenderShape::Box);
        // Changes the material itself. Both renderers refer to the one Hair, so neither has to be
        // told.
        material("Hair")->setMainTexture(texture("hair_1"));
        EXPECT_EQ(head.material()->mainTexture.get(), texture("hair_1"));
        EXPECT_EQ(body.materials[1]->mainTexture.get(), texture("hair_1"));
        // Written straight to the field, not through the setter; this change has to be undone as
        // well.
        material("Plain")->mainTexture = texture("hair_0");
        material("Hair")->setColor(Color::red());
        // Hair is shared, but being switched off belongs to the renderer, so Body stays visible.
        head.setEnabled(false);
        EXPECT_FALSE(head.isVisible());
        EXPECT_TRUE(body.isVisible());
    }
    // Asked of the same content once the world has ended: the loaded texture and tint are back,
    // and Plain has no texture again.
    EXPECT_EQ(material("Hair")->mainTexture.get(), texture("hair_0"));
    EXPECT_FLOAT_EQ(material("Hair")->color.g, 0.5f);
    EXPECT_FALSE(material("Plain")->mainTexture);
}

TEST(Materials, ContentNamingAMissingTextureOrANegativeSizeIsRefused) {
    auto c = engine::Content::empty(testing_support::sourcePath("tests/fixtures"));
    // Bad assets throw while they are loaded, whereas a bad scene, as below, comes back as an
    // error text.
    EXPECT_THROW(
        c->loadAssets(engine::yaml::parse("materials: [{name: M, mainTexture: nothing}]", "assets.yaml")),
        engine::yaml::Error);
    TestWorld w;
    auto err =
        w.tryLoadYaml("scene: T\nobjects:\n  - name: R\n    components: [Renderer: {size: [1, -1, 1]}]\n");
    ASSERT_TRUE(err);
    // The text must name the offending field, so that whoever wrote the content can find it.
    EXPECT_NE(err->find("size"), std::string::npos) << *err;
    err = w.tryLoadYaml("scene: T\nobjects:\n  - name: R\n    components: [Renderer: {shape: Cone}]\n");
    EXPECT_TRUE(err);
}

}  // namespace
