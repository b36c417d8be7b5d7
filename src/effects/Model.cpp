// The wire-frame model: "%d"-style reading of the model file, the rotation, projection and lines.
#include "effects/Model.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "resources/BuiltIn.h"

#include <algorithm>
#include <cmath>

namespace vunt {

// Reads a wire-frame model from memory or a file and draws it turning. Both sources feed the same
// parser, ParseModelFrom, through a small byte interface, and SetWireModel stores the result in
// WireModel. Each frame DrawModelOn copies the untouched vertices into ModelWork, then turns,
// projects and joins them there. Starting from the stored vertices each time keeps rounding errors
// from building up between frames.
WireModelState WireModel;

void ResetWireModel() {
    WireModel = WireModelState{};
}

void ReleaseWireModel() {
    WireModel.Model = ModelShape{};
    WireModel.ModelWork = {};
}

namespace {

// 256 steps come to about 1.5708, a quarter turn.
constexpr double kRadiansPerStep = 0.006135921875;

// The bytes of a text held in memory.
class SpanBytes {
  public:
    explicit SpanBytes(std::span<const std::uint8_t> text) : text_(text) {}
    // The end is -1, which no byte value can equal, so it stops the space and digit loops alike.
    int Peek() const { return at_ < text_.size() ? text_[at_] : -1; }
    void Skip() { ++at_; }
    bool Failed() const { return false; }

  private:
    std::span<const std::uint8_t> text_;
    std::size_t at_ = 0;
};

// The bytes of a file, read a block at a time and no further than the numbers go, so a file of
// any size is read by what it holds; a read error ends them as the end of the file does.
class FileBytes {
  public:
    // The file is only borrowed; ReadModelFile opens and closes it.
    explicit FileBytes(std::FILE* file) : file_(file), block_(kBlock) {}
    int Peek() {
        // Both positions start at 0, so the first Peek already reads a block.
        if (at_ == held_ && !Fill()) return -1;
        return block_[at_];
    }
    // Call this only after a Peek that returned a byte: once at_ passes held_, the equality test
    // in Peek no longer sees the end of the block.
    void Skip() { ++at_; }
    bool Failed() const { return failed_; }

  private:
    static constexpr std::size_t kBlock = 65536;
    bool Fill() {
        if (failed_) return false;
        held_ = std::fread(block_.data(), 1, kBlock, file_);
        at_ = 0;
        // Bytes that arrived before the error are still handed out; the flag stops the next Fill.
        failed_ = std::ferror(file_) != 0;
        return held_ > 0;
    }
    std::FILE* file_;
    std::vector<std::uint8_t> block_;
    std::size_t at_ = 0, held_ = 0;
    bool failed_ = false;
};

// Numbers of a text as "%d" reads them one after another; a failed read fails all later ones.
template <class Bytes> class NumberReader {
  public:
    explicit NumberReader(Bytes& bytes) : bytes_(bytes) {}

    bool Next(std::uint16_t& value) {
        if (failed_) return false;
        while (IsSpace(bytes_.Peek())) bytes_.Skip();
        bool negative = false;
        // The digits must follow the sign at once, so "- 5" is a failed read.
        if (bytes_.Peek() == '+' || bytes_.Peek() == '-') {
            negative = bytes_.Peek() == '-';
            bytes_.Skip();
        }
        bool digits = false;
        std::uint16_t v = 0;
        for (int c = bytes_.Peek(); c >= '0' && c <= '9'; c = bytes_.Peek()) {
            // Wraps modulo 65536 at each digit: 70000 ends as 4464.
            v = static_cast<std::uint16_t>(v * 10u + static_cast<unsigned>(c - '0'));
            digits = true;
            bytes_.Skip();
        }
        failed_ = !digits;
        // "-5" becomes 65531, which the signed overload turns back into -5.
        value = negative ? static_cast<std::uint16_t>(0u - v) : v;
        return digits;
    }
    bool Next(std::int16_t& value) {
        std::uint16_t v = 0;
        if (!Next(v)) return false;
        value = static_cast<std::int16_t>(v);
        return true;
    }

  private:
    static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    Bytes& bytes_;
    bool failed_ = false;
};

template <class Bytes> bool ParseModelFrom(Bytes& bytes, ModelShape& out) {
    // Emptied first and filled only on success, so a failed parse leaves an empty shape and never
    // half a model.
    out = ModelShape{};
    NumberReader<Bytes> numbers(bytes);
    std::uint16_t vertexCount = 0, edgeCount = 0;
    if (!numbers.Next(vertexCount)) return false;
    ModelShape m;
    // The count has 16 bits, which limits this to 65535 vertices whatever the text says.
    m.Vertices.resize(vertexCount);
    for (ModelVertex& v : m.Vertices) {
        if (!numbers.Next(v.x) || !numbers.Next(v.y) || !numbers.Next(v.z)) return false;
    }
    if (!numbers.Next(edgeCount)) return false;
    m.Edges.reserve(edgeCount);
    for (std::uint16_t i = 0; i < edgeCount; ++i) {
        ModelEdge e;
        if (!numbers.Next(e.a) || !numbers.Next(e.b)) return false;
        // The ends are signed, so 40000 reads as -25536 and is dropped. The pair has been read by
        // then, which keeps the following edges in step.
        if (e.a >= 0 && e.a < vertexCount && e.b >= 0 && e.b < vertexCount) m.Edges.push_back(e);
    }
    // A read error may have cut the last number short, "123" to "12" for instance, so the model is
    // refused even though every number was found.
    if (bytes.Failed()) return false;
    out = std::move(m);
    return true;
}

// The model file at path; false when it cannot be read or is short of numbers.
bool ReadModelFile(const std::string& path, ModelShape& out) {
    std::FILE* file = OpenReadFile(path);
    if (file == nullptr) return false;
    FileBytes bytes(file);
    const bool ok = ParseModelFrom(bytes, out);
    std::fclose(file);
    return ok;
}

std::int16_t Truncate16(double value) {
    // Going through 32 bits keeps the low 16 bits of a value too large for the result: 40000.7
    // becomes -25536. Fractions are cut towards zero.
    return static_cast<std::int16_t>(static_cast<std::int32_t>(value));
}

struct SpinTrig {
    double s1, c1, s2, c2, s3, c3;
};

SpinTrig SpinTrigOf(const WireModelState& m) {
    const double a1 = m.SpinAngleXY * kRadiansPerStep, a2 = m.SpinAngleYZ * kRadiansPerStep,
                 a3 = m.SpinAngleZX * kRadiansPerStep;
    return {std::sin(a1), std::cos(a1), std::sin(a2), std::cos(a2), std::sin(a3), std::cos(a3)};
}

// Turns in the XY, YZ and ZX planes in that order, each turn using the result of the one before.
// The locals keep both inputs of a turn intact until its two results are computed. With only the
// XY angle set, to 128 steps, (100, 0, 0) becomes (70, 70, 0).
void RotateVertex(ModelVertex& v, const SpinTrig& t) {
    const std::int16_t x1 = Truncate16(v.x * t.c1 - v.y * t.s1);
    const std::int16_t y1 = Truncate16(v.x * t.s1 + v.y * t.c1);
    const std::int16_t y2 = Truncate16(y1 * t.c2 - v.z * t.s2);
    const std::int16_t z1 = Truncate16(y1 * t.s2 + v.z * t.c2);
    v.z = Truncate16(z1 * t.c3 - x1 * t.s3);
    v.x = Truncate16(x1 * t.c3 + z1 * t.s3);
    v.y = y2;
}

void ProjectVertex(ModelVertex& v) {
    const int d = v.z + 1000;
    // A vertex level with the viewer would divide by zero.
    if (d == 0) return;
    const auto x = static_cast<std::int16_t>(v.x * 1000 / d);
    const auto y = static_cast<std::int16_t>(v.y * 1000 / d);
    // The centre of the 320 by 240 screen is (160, 120), and y is subtracted because screen rows
    // count downwards. The vertex (100, 50, 1000) has d = 2000 and lands on (210, 95).
    v.x = static_cast<std::int16_t>(160 + x);
    v.y = static_cast<std::int16_t>(120 - y);
}

} // namespace

ModelShape BuiltInModel() {
    ModelShape m;
    ParseModel(BuiltInResource("model", 125), m);
    return m;
}

bool ParseModel(std::span<const std::uint8_t> text, ModelShape& out) {
    SpanBytes bytes(text);
    return ParseModelFrom(bytes, out);
}

void ApplyModelSettings(const Settings& settings) {
    const std::string& name = settings.PolygonFile;
    // "default" is passed on unchanged because LoadWireModel compares against that exact word; a
    // program path would not match it.
    LoadWireModel(name == "default" ? name : ProgramPath(name));
    WireModel.SpinSpeedXY = static_cast<std::uint8_t>(settings.SpinSpeedXY);
    WireModel.SpinSpeedYZ = static_cast<std::uint8_t>(settings.SpinSpeedYZ);
    WireModel.SpinSpeedZX = static_cast<std::uint8_t>(settings.SpinSpeedZX);
}

void SetWireModel(ModelShape model) {
    WireModel.Model = std::move(model);
    // Sized from the stored model, since the parameter has just been moved from.
    WireModel.ModelWork.assign(WireModel.Model.Vertices.size(), ModelVertex{});
}

void LoadWireModel(const std::string& path) {
    ModelShape model;
    // The comparison comes first, so no file is opened for "default".
    if (path == "default" || !ReadModelFile(path, model)) model = BuiltInModel();
    SetWireModel(std::move(model));
}

void DrawModel() {
    DrawModelOn(Display.BackBuffer.get());
}

void DrawModelOn(Surface* target) {
    WireModelState& m = WireModel;
    // The copy below needs room for every vertex, and this holds even if the model was changed
    // without SetWireModel.
    if (m.ModelWork.size() != m.Model.Vertices.size()) m.ModelWork.resize(m.Model.Vertices.size());
    std::copy(m.Model.Vertices.begin(), m.Model.Vertices.end(), m.ModelWork.begin());
    // The angle wraps at 65536, which is 64 whole turns, so the model does not visibly jump. A
    // speed of 4 makes one turn in 256 frames.
    m.SpinAngleXY = static_cast<std::uint16_t>(m.SpinAngleXY + m.SpinSpeedXY);
    m.SpinAngleYZ = static_cast<std::uint16_t>(m.SpinAngleYZ + m.SpinSpeedYZ);
    m.SpinAngleZX = static_cast<std::uint16_t>(m.SpinAngleZX + m.SpinSpeedZX);
    const SpinTrig trig = SpinTrigOf(m);
    for (ModelVertex& v : m.ModelWork) {
        RotateVertex(v, trig);
        ProjectVertex(v);
    }
    const auto count = static_cast<std::int32_t>(m.ModelWork.size());
    for (const ModelEdge& e : m.Model.Edges) {
        // SetWireModel accepts shapes that did not pass through the parser, so the ends are
        // checked again before they index ModelWork.
        if (e.a < 0 || e.b < 0 || e.a >= count || e.b >= count) continue;
        const ModelVertex& p = m.ModelWork[e.a];
        const ModelVertex& q = m.ModelWork[e.b];
        DrawLine(target, p.x, p.y, q.x, q.y);
    }
}

} // namespace vunt
