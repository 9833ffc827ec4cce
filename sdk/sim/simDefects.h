#pragma once
// The sensor-defect fields of a camera profile in its JSON form ("defects",
// "binning", "serialWellE"), kept apart from the other profile fields.

#include <nlohmann/json_fwd.hpp>

#include "scene/scene.h"

namespace kavrin_sim {

nlohmann::json defectsToJson(const SensorDefects& d);
// Reads a "defects" object; a missing one (removed with null) is a perfect
// sensor. Throws std::runtime_error naming the fault.
SensorDefects defectsFromJson(const nlohmann::json& j);

const char* binningName(BinningMode m);
BinningMode binningFromName(const std::string& name);

}  // namespace kavrin_sim
