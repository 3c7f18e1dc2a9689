// Every file under assets/ that the catalog, the built-in missions and the screens name is there after
// set-up, and reads: pictures through the image decoder, models through the mesh loader, fonts through
// the TrueType reader. A missing one only shows at run time as a log line every frame and a bare body.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "files/report_html.h"
#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/templates.h"
#include "render/image/image_decode.h"
#include "render/model/mesh_asset.h"
#include "screens/composer/composer_run.h"
#include "screens/launcher/launcher_globe.h"
#include "screens/launcher/launcher_window.h"
#include "tests/platform/scoped_environment.h"
#include "ui/font_metrics.h"
#include "workspace/overlays/view_labels.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>

using namespace tavrin;

namespace {

enum class Kind { Image, Model, Font, Text };

// Path -> what it must hold, and who named it first (for the failure message).
struct Named { Kind kind; std::string by; };
using AssetList = std::map<std::string, Named>;

void Add(AssetList& list, const char* path, Kind kind, const std::string& by) {
    if (path != nullptr && path[0] != '\0') list.emplace(path, Named{kind, by});
}

Kind KindOfPath(const std::string& path) {
    const std::string ending = std::filesystem::path(path).extension().string();
    if (ending == ".glb" || ending == ".stl" || ending == ".vqmodel") return Kind::Model;
    return Kind::Image;
}

void AddBodyDescription(AssetList& list, const mission::BodyDescription& body, const std::string& by) {
    for (const char* texture : {body.albedoTexture, body.normalTexture, body.specularTexture, body.nightTexture,
                                body.cloudTexture, body.displacementTexture})
        Add(list, texture, Kind::Image, by);
    Add(list, body.modelPath, Kind::Model, by);
}

AssetList NamedAssets(const mission::CalendarTime& date) {
    AssetList list;
    for (const mission::CatalogEntry& entry : mission::BodyCatalog())
        AddBodyDescription(list, entry.body, std::string("catalog row ") + entry.id);

    const auto& templates = mission::ScenarioTemplateTable();
    for (size_t i = 0; i < templates.size(); ++i) {
        const engine::scene::SimulationScene scene = mission::BuildTemplateMission(static_cast<int32_t>(i), date);
        for (const engine::scene::SceneBody& body : scene.bodies) {
            const std::string by = std::string("mission ") + templates[i].id + ", body " + body.name;
            for (const engine::scene::ScenePath& slot : body.textures)
                if (slot.present) Add(list, slot.path, Kind::Image, by);
            if (body.model.present) Add(list, body.model.path, KindOfPath(body.model.path), by);
        }
    }

    Add(list, app::kWindowIconPath, Kind::Image, "window icon");
    for (const char* logo : screens::kLauncherLogoPaths) Add(list, logo, Kind::Image, "launcher logo");
    Add(list, screens::kGlobeDayMapPath, Kind::Image, "launcher globe");
    Add(list, screens::kGlobeNightMapPath, Kind::Image, "launcher globe");
    Add(list, screens::composer::kCrewCapsuleModel, Kind::Model, "composer");
    for (const char* wordmark : workspace::kWordmarkPaths) Add(list, wordmark, Kind::Image, "wordmark");
    Add(list, files::kReportLayoutPath, Kind::Text, "mission report");
    Add(list, files::kReportLogoPath, Kind::Image, "mission report");
    // Each font list ends in fall-backs for other layouts ("../"); the set-up installs the rest.
    const std::pair<const char* const*, int> fontLists[] = {{ui::kRegularFontCandidates, 3},
                                                             {ui::kBoldFontCandidates, 3},
                                                             {ui::kMonoFontCandidates, 3},
                                                             {ui::kIconFontCandidates, 2}};
    for (const auto& [candidates, count] : fontLists)
        for (int i = 0; i < count; ++i)
            if (std::string(candidates[i]).rfind("../", 0) != 0) Add(list, candidates[i], Kind::Font, "fonts");
    return list;
}

std::vector<unsigned char> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Empty when the file reads as its kind, else why not.
std::string CheckAsset(const std::string& path, Kind kind) {
    if (!std::filesystem::is_regular_file(path)) return "no such file (run tools/setup.sh)";
    switch (kind) {
        case Kind::Image: {
            render::RgbaImage image;
            if (!render::DecodeImageFile(path.c_str(), image)) return "does not decode as an image";
            if (image.width < 1 || image.height < 1) return "decodes to an empty image";
            return "";
        }
        case Kind::Model: {
            render::MeshData mesh;
            if (!render::LoadMeshAsset(path, mesh)) return "does not load as a model";
            if (mesh.submeshes.empty()) return "holds no triangles";
            for (const render::MeshImage& embedded : mesh.images) {
                render::RgbaImage image;
                if (!embedded.bytes.empty() &&
                    !render::DecodeImageMemory(embedded.bytes.data(), embedded.bytes.size(), image))
                    return "carries a picture that does not decode";
            }
            return "";
        }
        case Kind::Font: {
            const std::vector<unsigned char> bytes = ReadWhole(path);
            stbtt_fontinfo info;
            const int offset = bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
            if (offset < 0 || !stbtt_InitFont(&info, bytes.data(), offset)) return "is not a font";
            // A letter, or for the icon font the rocket icon.
            const int probe = path.find("fa-solid") != std::string::npos ? 0xF135 : 'A';
            if (stbtt_FindGlyphIndex(&info, probe) == 0) return "lacks an everyday glyph";
            return "";
        }
        case Kind::Text:
            return ReadWhole(path).empty() ? "is empty" : "";
    }
    return "unknown kind";
}

TEST(RuntimeAssets, EveryNamedFileExistsAndReads) {
    // Dated missions place the Sun and Moon by date; any fixed date builds the same bodies.
    const mission::CalendarTime date{2026, 3, 20, 12, 0, 0, 0.0};
    const AssetList assets = NamedAssets(date);

    // The walk found what it should: every kind, and the launch site's own height map.
    int counts[4] = {};
    for (const auto& [path, named] : assets) counts[static_cast<int>(named.kind)] += 1;
    EXPECT_GE(counts[static_cast<int>(Kind::Image)], 15);
    EXPECT_GE(counts[static_cast<int>(Kind::Model)], 4);
    EXPECT_GE(counts[static_cast<int>(Kind::Font)], 5);
    EXPECT_EQ(counts[static_cast<int>(Kind::Text)], 1);
    EXPECT_TRUE(assets.count("assets/textures/earth/earthbump10k.jpg"));

    for (const auto& [path, named] : assets) {
        const std::string problem = CheckAsset(path, named.kind);
        EXPECT_EQ(problem, "") << path << " (named by " << named.by << ")";
    }
}

// The check itself tells a missing, a damaged and a good file apart.
TEST(RuntimeAssets, CheckTellsBadFilesApart) {
    const tavrin::platform::testing::ScratchFolder scratch("tavrin_runtime_assets");
    const std::filesystem::path& folder = scratch.Path();
    const std::string junk = (folder / "junk.png").string();
    std::ofstream(junk, std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
    const std::string junkModel = (folder / "junk.glb").string();
    std::ofstream(junkModel, std::ios::binary) << "glTF";
    struct Case { std::string path; Kind kind; bool good; };
    const Case kCases[] = {
        {(folder / "missing.jpg").string(), Kind::Image, false},
        {junk, Kind::Image, false},
        {junkModel, Kind::Model, false},
        {junk, Kind::Font, false},
        {folder.string(), Kind::Text, false},  // a folder is not a file
        {app::kWindowIconPath, Kind::Image, true},
        {app::kWindowIconPath, Kind::Model, false},
    };
    for (const Case& c : kCases) EXPECT_EQ(CheckAsset(c.path, c.kind).empty(), c.good) << c.path;
}

}  // namespace
