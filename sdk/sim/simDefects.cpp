/*
 * Converts sensor-defect settings to and from JSON and maps binning modes to and from their names.
 * Reading is strict: defectsFromJson refuses unknown fields first, then passes the numeric fields
 * through one range-checking helper and builds the noise table pair by pair. Faults it finds are
 * thrown while the result is still a local object, so a caller never sees half-read settings. The
 * field names in the writer, the set of known fields and the reads must stay in step.
 */
#include "simDefects.h"

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace kavrin_sim {

namespace {

// Only a missing key gives the fallback, which is not range-checked itself; a key that is present
// with null fails the number test and throws. Both limits are allowed values.
double number(const json& j, const char* key, double fallback, double lo, double hi)
{
    if (!j.contains(key))
        return fallback;
    const json& v = j.at(key);
    if (!v.is_number())
        throw std::runtime_error(std::string("defects: ") + key + " must be a number");
    const double x = v.get<double>();
    if (!std::isfinite(x) || x < lo || x > hi)
        throw std::runtime_error(std::string("defects: ") + key + " must lie between " + std::to_string(lo) + " and " +
                                 std::to_string(hi));
    return x;
}

}  // namespace

json defectsToJson(const SensorDefects& d)
{
    json table = json::array();
    for (const auto& [gain, noise] : d.readNoiseByGain)
        table.push_back(json::array({gain, noise}));
    return json {
        {"biasColumnSigmaAdu", d.biasColumnSigmaAdu},
        {"biasRowSigmaAdu", d.biasRowSigmaAdu},
        {"vignetting", d.vignetting},
        {"prnu", d.prnu},
        {"dustCount", d.dustCount},
        {"ampGlowE", d.ampGlowE},
        {"ampGlowRadiusPx", d.ampGlowRadiusPx},
        {"cosmicRatePerCm2S", d.cosmicRatePerCm2S},
        {"blooming", d.blooming},
        {"readNoiseByGain", table},
        {"adcBits", d.adcBits},
    };
}

SensorDefects defectsFromJson(const json& j)
{
    SensorDefects d;
    if (j.is_null())
        return d;
    if (!j.is_object())
        throw std::runtime_error("defects must be an object (or null for a perfect sensor)");
    // A misspelt field would otherwise leave its default in place unnoticed. A new field has to be
    // added here as well, or reading what defectsToJson writes would throw.
    static const std::set<std::string> fields {
        "biasColumnSigmaAdu", "biasRowSigmaAdu", "vignetting",      "prnu",
        "dustCount",          "ampGlowE",        "ampGlowRadiusPx", "cosmicRatePerCm2S",
        "blooming",           "readNoiseByGain", "adcBits"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!fields.count(it.key()))
            throw std::runtime_error("defects: unknown field \"" + it.key() + "\"");
    d.biasColumnSigmaAdu = number(j, "biasColumnSigmaAdu", 0, 0, 1000);
    d.biasRowSigmaAdu = number(j, "biasRowSigmaAdu", 0, 0, 1000);
    d.vignetting = number(j, "vignetting", 0, 0, 0.95);
    d.prnu = number(j, "prnu", 0, 0, 0.5);
    // The range check comes before the cast, so a negative or oversized number never reaches
    // uint32_t.
    d.dustCount = uint32_t(number(j, "dustCount", 0, 0, 1000));
    d.ampGlowE = number(j, "ampGlowE", 0, 0, 1e6);
    d.ampGlowRadiusPx = number(j, "ampGlowRadiusPx", 150, 1, 2000);
    d.cosmicRatePerCm2S = number(j, "cosmicRatePerCm2S", 0, 0, 1000);
    if (j.contains("blooming")) {
        if (!j.at("blooming").is_boolean())
            throw std::runtime_error("defects: blooming must be true or false");
        d.blooming = j.at("blooming").get<bool>();
    }
    // Null counts as absent here, unlike for the numeric fields, and leaves the table as
    // constructed.
    if (j.contains("readNoiseByGain") && !j.at("readNoiseByGain").is_null()) {
        const json& t = j.at("readNoiseByGain");
        if (!t.is_array())
            throw std::runtime_error("defects: readNoiseByGain is a list of [gain, electrons] pairs");
        for (const json& e : t) {
            if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number())
                throw std::runtime_error("defects: readNoiseByGain is a list of [gain, electrons] pairs");
            const double gain = e[0].get<double>(), noise = e[1].get<double>();
            if (!std::isfinite(gain) || !std::isfinite(noise) || noise < 0)
                throw std::runtime_error("defects: readNoiseByGain needs finite gains and noise of 0 or more");
            // Gains must rise strictly, so [[0, 3], [100, 2], [100, 1]] throws at the third pair;
            // the first pair has nothing to be compared with.
            if (!d.readNoiseByGain.empty() && !(gain > d.readNoiseByGain.back().first))
                throw std::runtime_error("defects: readNoiseByGain needs rising gains");
            d.readNoiseByGain.push_back({gain, noise});
        }
    }
    d.adcBits = int(number(j, "adcBits", 16, 8, 16));
    // The cast above drops a fraction, and comparing with the number read again finds it: 12.5
    // becomes 12, which differs from 12.5, and throws.
    if (double(d.adcBits) != number(j, "adcBits", 16, 8, 16))
        throw std::runtime_error("defects: adcBits must be a whole number from 8 to 16");
    return d;
}

const char* binningName(BinningMode m)
{
    switch (m) {
    case BinningMode::Charge: return "charge";
    case BinningMode::DigitalSum: return "sum";
    case BinningMode::DigitalAverage: return "average";
    }
    // Reached only with a value outside the enumerators.
    return "charge";
}

BinningMode binningFromName(const std::string& name)
{
    if (name == "charge")
        return BinningMode::Charge;
    if (name == "sum")
        return BinningMode::DigitalSum;
    if (name == "average")
        return BinningMode::DigitalAverage;
    throw std::runtime_error("binning must be charge, sum or average, not \"" + name + "\"");
}

}  // namespace kavrin_sim
