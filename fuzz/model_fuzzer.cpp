// libFuzzer target for the model file reader: any text read as a model, then two frames drawn.
#include "display/Blit.h"
#include "effects/Model.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vunt::ModelShape model;
    if (!vunt::ParseModel({data, size}, model)) return 0;
    for (const vunt::ModelEdge& e : model.Edges) {
        // Both ends must index an existing vertex: with 3 vertices, 0 to 2 pass and 3 traps.
        if (e.a < 0 || e.b < 0 || static_cast<std::size_t>(e.a) >= model.Vertices.size() ||
            static_cast<std::size_t>(e.b) >= model.Vertices.size()) {
            __builtin_trap();
        }
    }
    // Static, so one surface serves every input of the process.
    static vunt::SurfaceSlot target = vunt::MakeSurface(320, 240);
    vunt::LinePen.color = 0x07E0;
    vunt::ResetWireModel();
    vunt::SetWireModel(std::move(model));
    // The casts keep the speeds modulo 256: a size of 40 gives 40, then 280 becomes 24 and 520
    // becomes 8.
    vunt::WireModel.SpinSpeedXY = static_cast<std::uint8_t>(size);
    vunt::WireModel.SpinSpeedYZ = static_cast<std::uint8_t>(size * 7);
    vunt::WireModel.SpinSpeedZX = static_cast<std::uint8_t>(size * 13);
    vunt::DrawModelOn(target.get());
    vunt::DrawModelOn(target.get());
    return 0;
}
