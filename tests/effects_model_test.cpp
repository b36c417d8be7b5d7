// The wire-frame model: the model file reader, the built-in model, the turn and the projection.
#include "display/Blit.h"
#include "effects/Model.h"
#include "support/Golden.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vunt {
namespace {

// Returns the shape even when the reading fails, so that the caller can check what a failed read
// leaves behind.
ModelShape Parse(const std::string& text, bool& ok) {
    ModelShape m;
    ok = ParseModel({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, m);
    return m;
}

TEST(ParseModel, NumbersCountsAndEdges) {
    using V = std::vector<ModelVertex>;
    using E = std::vector<ModelEdge>;
    // Numbers are cut to 16 bits before they are used: 65537 becomes 1 and 40000 becomes 40000 -
    // 65536 = -25536. The cut comes before the range check on edges, so with two vertices the pair
    // 65536 1 is kept as 0 1, while 0 2 and -1 0 are dropped.
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        V vertices;
        E edges;
    } cases[] = {
        {"plain", "2 1 2 3 4 5 6 1 0 1", true, V{{1, 2, 3}, {4, 5, 6}}, E{{0, 1}}},
        {"white space of every kind and signs", "\t2\r\n-1 +2 -0\v\f7 -8 9\n 1\n1 0 trailing", true,
         V{{-1, 2, 0}, {7, -8, 9}}, E{{1, 0}}},
        {"low 16 bits kept", "1 65537 -65537 40000 0", true, V{{1, -1, -25536}}, E{}},
        {"count of 65537 is 1", "65537 1 1 1 0", true, V{{1, 1, 1}}, E{}},
        {"no vertices, no edges", "0 0", true, V{}, E{}},
        {"edges outside the vertices dropped", "2 0 0 0 1 1 1 4 0 2 -1 0 1 1 65536 1", true,
         V{{0, 0, 0}, {1, 1, 1}}, E{{1, 1}, {0, 1}}},
        {"empty", "", false, {}, {}},
        {"too few vertex numbers", "2 1 2 3 4 5", false, {}, {}},
        {"no edge count", "1 1 2 3", false, {}, {}},
        {"too few edge numbers", "2 0 0 0 1 1 1 2 0 1 1", false, {}, {}},
        {"a sign without digits", "1 1 2 - 3 0", false, {}, {}},
        {"a word stops the reading", "1 1 2 x3 0", false, {}, {}},
        {"a count of -1 announces 65535 vertices", "-1 1 2 3", false, {}, {}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const ModelShape m = Parse(c.text, ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        // The failing rows expect empty lists, so vertices read before the text ran short must not
        // be left in the shape.
        EXPECT_EQ(m.Vertices, c.vertices) << c.what;
        EXPECT_EQ(m.Edges, c.edges) << c.what;
    }
}

TEST(BuiltInModel, TwoOutlinesAndTheirEdges) {
    const std::int16_t outline[12][2] = {{-48, -64}, {-30, -64}, {0, -18},  {30, -64},
                                         {50, -64},  {8, -4},    {49, 64},  {34, 64},
                                         {2, 12},    {-34, 64},  {-54, 64}, {-10, -4}};
    std::vector<ModelVertex> vertices;
    std::vector<ModelEdge> edges;
    // The outline at z = 10 takes vertices 0 to 11 and the one at z = -10 takes 12 to 23, the
    // numbering that the edges below rely on.
    for (std::int16_t z : {10, -10})
        for (const auto& p : outline) vertices.push_back({p[0], p[1], z});
    // Ring 0 runs round the first outline, ring 1 joins each point to its twin 12 places on, and
    // ring 2 runs round the second outline, 36 edges in all. The remainder closes a ring: in ring
    // 2, i = 11 gives the edge 23 to 12.
    for (int ring : {0, 1, 2})
        for (int i = 0; i < 12; ++i) {
            const auto a = static_cast<std::int16_t>(ring == 2 ? 12 + i : i);
            const auto b = static_cast<std::int16_t>(ring == 0   ? (i + 1) % 12
                                                     : ring == 1 ? i + 12
                                                                 : 12 + (i + 1) % 12);
            edges.push_back({a, b});
        }
    const ModelShape m = BuiltInModel();
    // The vectors are compared element by element, so the order of vertices and edges counts too.
    EXPECT_EQ(m.Vertices, vertices);
    EXPECT_EQ(m.Edges, edges);
}

TEST(LoadWireModel, FilesAndFallBacks) {
    const auto folder = FreshTestFolder("model");
    // Writes the file and returns its path, so a table row can create its own input. Binary mode
    // keeps the bytes as given.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    };
    // Thirty vertices in a row along x and one edge from the first to the last, more than the
    // built-in model's 24.
    std::string many = "30";
    for (int i = 0; i < 30; ++i) {
        many += ' ';
        many += std::to_string(i);
        many += " 0 0";
    }
    many += " 1 0 29";
    struct Case {
        const char* what;
        std::string path;
        std::size_t vertices, edges;
    } cases[] = {
        {"default", "default", 24, 36},
        {"missing file", (folder / "none.txt").string(), 24, 36},
        {"a folder", folder.string(), 24, 36},
        {"short of numbers", write("short.txt", "3 1 1 1"), 24, 36},
        {"a triangle", write("tri.txt", "3 0 0 0 10 0 0 0 10 0 3 0 1 1 2 2 0"), 3, 3},
        {"more than 24 vertices", write("many.txt", many), 30, 1},
        {"a triangle after 17 MiB of blanks",
         write("far.txt", std::string(17u << 20, ' ') + "3 0 0 0 10 0 0 0 10 0 3 0 1 1 2 2 0"), 3,
         3},
        {"a triangle followed by 17 MiB of anything",
         write("tail.txt", "3 0 0 0 10 0 0 0 10 0 3 0 1 1 2 2 0 " + std::string(17u << 20, 'x')), 3,
         3},
    };
    // Rows that fall back expect the built-in model's 24 vertices and 36 edges. The reset keeps a
    // load that does nothing from passing on the model of the row before.
    for (const Case& c : cases) {
        ResetWireModel();
        LoadWireModel(c.path);
        EXPECT_EQ(WireModel.Model.Vertices.size(), c.vertices) << c.what;
        // The work list holds one turned and projected point per vertex, so its size has to follow
        // the model.
        EXPECT_EQ(WireModel.ModelWork.size(), c.vertices) << c.what;
        EXPECT_EQ(WireModel.Model.Edges.size(), c.edges) << c.what;
    }
}

// Draws frames of the built-in model with the given speeds and returns the last picture.
SurfaceSlot ModelFrames(int frames, std::uint8_t xy, std::uint8_t yz, std::uint8_t zx) {
    // The model, its speeds and angles are shared state, so each call starts from a reset.
    // EachAxisTurns depends on it when it expects an angle of exactly frames times speed.
    ResetWireModel();
    SetWireModel(BuiltInModel());
    WireModel.SpinSpeedXY = xy;
    WireModel.SpinSpeedYZ = yz;
    WireModel.SpinSpeedZX = zx;
    LinePen.color = PackColor(0, 63, 0);
    SurfaceSlot s = MakeSurface(320, 240);
    for (int i = 0; i < frames; ++i) {
        // Cleared before each draw, so only the lines of the last frame are left in the picture.
        FillSurface(s.get(), 0);
        DrawModelOn(s.get());
    }
    return s;
}

TEST(DrawModel, FaceOnAtSpinZero) {
    SurfaceSlot s = ModelFrames(3, 0, 0, 0);
    // The front outline at z = 10 projects with d = 1010, the back one with d = 990.
    for (int i = 0; i < 24; ++i) {
        const ModelVertex v = WireModel.Model.Vertices[i];
        // The vertex (-48, -64, 10) gives d = 1010, x = 160 - 47 = 113 and y = 120 + 63 = 183. The
        // division drops the fraction towards zero, and y is subtracted because screen rows count
        // downwards.
        const int d = v.z + 1000;
        EXPECT_EQ(WireModel.ModelWork[i],
                  (ModelVertex{static_cast<std::int16_t>(160 + v.x * 1000 / d),
                               static_cast<std::int16_t>(120 - v.y * 1000 / d), v.z}))
            << i;
    }
    EXPECT_EQ(WireModel.SpinAngleXY, 0);
    ExpectMatchesGolden(*s, "effects_model_still", PixelLayout{});
}

TEST(DrawModel, EachAxisTurns) {
    struct Case {
        const char* golden;
        int frames;
        std::uint8_t xy, yz, zx;
    } cases[] = {
        {"effects_model_xy", 16, 8, 0, 0},
        {"effects_model_yz", 16, 0, 8, 0},
        {"effects_model_zx", 16, 0, 0, 8},
        {"effects_model_all", 40, 3, 5, 7},
    };
    for (const Case& c : cases) {
        SurfaceSlot s = ModelFrames(c.frames, c.xy, c.yz, c.zx);
        // Sixteen frames at speed 8 give 128. Only the XY angle is checked by number; the other
        // two axes show in the golden pictures.
        EXPECT_EQ(WireModel.SpinAngleXY, c.frames * c.xy) << c.golden;
        ExpectMatchesGolden(*s, c.golden, PixelLayout{});
    }
}

TEST(DrawModel, ProjectionEdges) {
    // A vertex that turns to z = -1000 keeps its turned x and y as its screen position; one behind
    // the viewer flips through the centre; the angles turn with no vertices at all.
    ResetWireModel();
    // The first vertex makes the divisor z + 1000 zero. The second makes it -500, so 100 * 1000 /
    // -500 = -200 puts x at -40, and y lands at 220 in the same way.
    SetWireModel({{{7, 9, -1000}, {100, 50, -1500}}, {}});
    SurfaceSlot s = MakeSurface(320, 240);
    DrawModelOn(s.get());
    EXPECT_EQ(WireModel.ModelWork[0], (ModelVertex{7, 9, -1000}));
    EXPECT_EQ(WireModel.ModelWork[1], (ModelVertex{160 - 200, 120 + 100, -1500}));
    ResetWireModel();
    SetWireModel({});
    WireModel.SpinSpeedXY = 200;
    // The angle wraps at 16 bits: 65500 + 200 = 65700, and 65700 - 65536 = 164.
    WireModel.SpinAngleXY = 65500;
    DrawModelOn(s.get());
    EXPECT_EQ(WireModel.SpinAngleXY, 164);
}

} // namespace
} // namespace vunt
