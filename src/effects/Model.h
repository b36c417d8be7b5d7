// The spinning wire-frame model: the model file reader, the built-in model and DrawModel.
#pragma once

#include "display/Surface.h"
#include "settings/SettingsFields.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vunt {

struct ModelVertex {
    std::int16_t x = 0, y = 0, z = 0;
    bool operator==(const ModelVertex&) const = default;
};
struct ModelEdge {
    std::int16_t a = 0, b = 0; // 0-based vertex indices
    bool operator==(const ModelEdge&) const = default;
};

// A model: vertices (x right, y up, z away from the viewer) and the edges joining them.
struct ModelShape {
    std::vector<ModelVertex> Vertices;
    std::vector<ModelEdge> Edges;
};

// The model of the run, its work array and its spin. Lifetime: the whole process; the loading
// pass loads the model and sets the speeds, DrawModel turns the angles every frame it runs.
struct WireModelState {
    ModelShape Model;
    std::vector<ModelVertex> ModelWork; // one entry per vertex, transformed in place each frame
    std::uint16_t SpinAngleXY = 0, SpinAngleYZ = 0, SpinAngleZX = 0; // 1/1024 turns
    std::uint8_t SpinSpeedXY = 0, SpinSpeedYZ = 0, SpinSpeedZX = 0;
};
extern WireModelState WireModel;
void ResetWireModel();
// Frees the model and its work array (Shutdown); the angles stay.
void ReleaseWireModel();

// The built-in model (the model file among the built-in assets): two twelve-corner outlines at
// z = 10 and z = -10 and their 36 edges.
ModelShape BuiltInModel();

// Reads a model file's text: V, V triples, E, E pairs, each number as "%d" reads it (white space
// skipped, optional sign, digits) keeping its low 16 bits. False when the text holds fewer numbers
// than its counts announce. Edges whose ends fall outside the vertices are dropped.
bool ParseModel(std::span<const std::uint8_t> text, ModelShape& out);

// Loads WireModel from path ("default": the built-in model); a file that cannot be read or is
// short of numbers gives the built-in model. A file of any size is read only as far as its
// numbers go. Sizes the work array from the model.
void LoadWireModel(const std::string& path);
// The loading pass's values: PolygonFile (a bare name in the program folder) and the three
// SpinSpeed settings, each cut to its low 8 bits.
void ApplyModelSettings(const Settings& settings);
// Makes model the run's model and sizes the work array for it.
void SetWireModel(ModelShape model);

// One frame of the model drawn onto target with LinePen: the angles advance, the vertices turn
// in three planes and are projected from a viewer 1000 units in front of the centre.
void DrawModelOn(Surface* target);
// DrawModelOn the BackBuffer: the frame step of ComposeFrame while "3D Polygon" is set.
void DrawModel();

} // namespace vunt
