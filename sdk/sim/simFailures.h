#pragma once
// Failure injection: KAVRIN_SIM_FAIL names entries that then answer with their
// failure value, so that every failure path of a caller can be driven.
//
//   Name            every call fails
//   Name:N          the first N calls fail, later ones work
//   Name:after=N    the first N calls work, every later one fails (also
//                   written "after N", "after N calls", "after=N calls")
//   Name:after=N:M  the first N calls work, the next M fail, later ones work
//
// Any of these may give the answer of the failing calls after the name,
// "Name=VALUE" or "Name=VALUE:after=N": a number that fits the entry's result
// (unsigned 32 bits, decimal or 0x hex; ScanKAVRIN signed; a decimal number
// for the entries that return a double). Entries that return a handle or
// nothing take no value. Without one, a failing call gives the entry's own
// failure value.
//
// Items are separated by commas; spaces around them are ignored. One entry
// named by two items makes the list malformed.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace kavrin_sim {

struct FailRule {
    uint64_t passFirst = 0;           // calls that work before failing starts
    uint64_t failCount = UINT64_MAX;  // calls that fail after that (UINT64_MAX: all)
    uint64_t calls = 0;               // calls seen so far
    bool hasValue = false;            // the failing calls answer `value`, not the failure value
    double value = 0;                 // holds every 32-bit integer exactly
};

// What a counted call is to do.
struct FailDecision {
    bool fail = false;
    bool hasValue = false;
    double value = 0;
};

// Parses a failure list; false with a reason when an item is malformed.
bool parseFailSpec(const std::string& spec, std::map<std::string, FailRule>* rules, std::string* error);

// Counts one call of a rule and tells whether this call fails.
bool failRuleHit(FailRule& rule);

class FailInjector {
public:
    // Replaces the rules (counters start again). A malformed list leaves no rules.
    bool configure(const std::string& spec, std::string* error);
    std::string spec();
    // Counts the call and tells whether it is to fail, and with which answer.
    FailDecision shouldFail(const char* entry);

private:
    std::mutex mutex_;
    std::string spec_;
    std::map<std::string, FailRule> rules_;
};

}  // namespace kavrin_sim
