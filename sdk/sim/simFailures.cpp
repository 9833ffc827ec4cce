/*
 * Parses a list of failure rules and decides, call by call, which named entries fail and with
 * which answer. parseFailSpec splits the text into items and then parts, checks names and values
 * against a table built from the program's own entry list, and hands over the rules only when the
 * whole list is good. FailInjector keeps those rules behind a mutex; configure swaps them, and
 * shouldFail advances the counter of the matching rule through failRuleHit. The counters live
 * inside the rules, so a new configuration starts them at zero.
 */
#include "simFailures.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kavrin.h"

namespace kavrin_sim {

namespace {

// The casts matter, because std::isspace is undefined for negative char values. A string of spaces
// alone gives an empty one, as b runs up to e.
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The result holds at least one part, even for an empty string, so parts[0] is valid in
// parseFailSpec. Empty parts are kept: "A,,B" gives "A", "" and "B".
std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        out.push_back(trim(s.substr(start, p == std::string::npos ? std::string::npos : p - start)));
        if (p == std::string::npos)
            return out;
        start = p + 1;
    }
}

bool parseCount(const std::string& s, uint64_t* out)
{
    // Eighteen digits stay below 10^18, so std::stoull cannot overflow. Signs are refused here
    // because std::stoull would accept them.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = std::stoull(s);
    return true;
}

// What an entry returns decides which answers an item may give it.
enum class ResultKind { Nothing, Unsigned32, Signed32, Unsigned16, Real, Handle };

// Has no body, so an entry whose return type lacks a specialization below stops the build instead
// of getting a wrong kind.
template <typename T>
constexpr ResultKind resultKind();
template <>
constexpr ResultKind resultKind<void>()
{
    return ResultKind::Nothing;
}
template <>
constexpr ResultKind resultKind<uint32_t>()
{
    return ResultKind::Unsigned32;
}
template <>
constexpr ResultKind resultKind<int32_t>()
{
    return ResultKind::Signed32;
}
template <>
constexpr ResultKind resultKind<uint16_t>()
{
    return ResultKind::Unsigned16;
}
template <>
constexpr ResultKind resultKind<double>()
{
    return ResultKind::Real;
}
template <>
constexpr ResultKind resultKind<KavrinHandle>()
{
    return ResultKind::Handle;
}

struct EntryResult {
    const char* name;
    ResultKind kind;
};

// Expands once for each entry in KAVRIN_ENTRIES, so the table follows that list without being
// edited by hand.
#define KAVRIN_SIM_ENTRY_RESULT(index, ret, name, params, args, fail) {#name, resultKind<ret>()},
const EntryResult kEntryResults[] = {KAVRIN_ENTRIES(KAVRIN_SIM_ENTRY_RESULT)};
#undef KAVRIN_SIM_ENTRY_RESULT

bool entryResult(const std::string& name, ResultKind* kind)
{
    for (const EntryResult& e : kEntryResults)
        if (name == e.name) {
            *kind = e.kind;
            return true;
        }
    return false;
}

// Decimal, or hexadecimal after 0x, up to `max`.
bool parseUnsigned(const std::string& s, uint64_t max, double* out)
{
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    // Sixteen hex digits just fill 64 bits, so std::stoull cannot overflow. A bare "0x" is not
    // taken as hexadecimal and then fails on the x.
    if (digits.empty() || digits.size() > 16 ||
        digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return false;
    const uint64_t v = std::stoull(digits, nullptr, hex ? 16 : 10);
    if (v > max)
        return false;
    *out = double(v);
    return true;
}

bool parseSigned32(const std::string& s, double* out)
{
    const bool negative = !s.empty() && s[0] == '-';
    double magnitude = 0;
    const std::string digits = negative ? s.substr(1) : s;
    // Hexadecimal is refused before parseUnsigned could accept it. The limit is one higher for
    // negative numbers: "-2147483648" passes, "2147483648" does not. A second minus sign fails as
    // a non-digit.
    if (digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0 ||
        !parseUnsigned(digits, negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX), &magnitude))
        return false;
    *out = negative ? -magnitude : magnitude;
    return true;
}

bool parseReal(const std::string& s, double* out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be used up, so "1.5x" fails. "nan" and "inf", which strtod accepts, and
    // an overflow such as "1e999" fail the finite test.
    if (!end || *end != 0 || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// The answer an item gives its entry, checked against what the entry returns.
bool parseValue(const std::string& entry, const std::string& text, double* out, std::string* why)
{
    ResultKind kind;
    if (!entryResult(entry, &kind)) {
        *why = "no entry " + entry + " whose answer could be set";
        return false;
    }
    bool ok = false;
    switch (kind) {
    case ResultKind::Nothing: *why = entry + " returns nothing"; return false;
    case ResultKind::Handle: *why = entry + " returns a handle"; return false;
    case ResultKind::Unsigned32:
        ok = parseUnsigned(text, UINT32_MAX, out);
        *why = "the answer of " + entry + " is an unsigned 32-bit number";
        break;
    case ResultKind::Signed32:
        ok = parseSigned32(text, out);
        *why = "the answer of " + entry + " is a signed 32-bit number";
        break;
    case ResultKind::Unsigned16:
        ok = parseUnsigned(text, UINT16_MAX, out);
        *why = "the answer of " + entry + " is an unsigned 16-bit number";
        break;
    case ResultKind::Real:
        ok = parseReal(text, out);
        *why = "the answer of " + entry + " is a finite number";
        break;
    }
    if (ok)
        why->clear();
    return ok;
}

// "after 3 calls" (or "after 1 call") is written as it is read.
std::string withoutCallsWord(const std::string& count)
{
    for (const std::string word : {"calls", "call"}) {
        const size_t n = count.size(), w = word.size();
        // Needs a space before the word: "3 calls" gives "3", while "3calls" comes back unchanged
        // and parseCount then refuses it.
        if (n > w && count.compare(n - w, w, word) == 0 && std::isspace(static_cast<unsigned char>(count[n - w - 1])))
            return trim(count.substr(0, n - w));
    }
    return count;
}

bool validName(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

}  // namespace

// Writes *rules only on success; error may be null. A blank list succeeds with no rules.
bool parseFailSpec(const std::string& spec, std::map<std::string, FailRule>* rules, std::string* error)
{
    std::map<std::string, FailRule> out;
    if (!trim(spec).empty()) {
        for (const std::string& item : split(spec, ',')) {
            if (item.empty())
                continue;
            std::vector<std::string> parts = split(item, ':');
            FailRule rule;
            std::string why;
            // Only the first part is searched, so the sign in "after=2" is left alone.
            // "Name=5:after=2:3" gives value 5, passFirst 2 and failCount 3.
            const size_t eq = parts[0].find('=');
            if (eq != std::string::npos) {
                const std::string value = trim(parts[0].substr(eq + 1));
                parts[0] = trim(parts[0].substr(0, eq));
                rule.hasValue = true;
                if (validName(parts[0]) && !parseValue(parts[0], value, &rule.value, &why)) {
                    if (error)
                        *error = "failure item \"" + item + "\": " + why;
                    return false;
                }
            }
            bool ok = validName(parts[0]) && parts.size() <= 3;
            if (ok && parts.size() >= 2) {
                const std::string& p1 = parts[1];
                if (p1.compare(0, 5, "after") == 0) {
                    std::string n = trim(p1.substr(5));
                    if (!n.empty() && n[0] == '=')
                        n = trim(n.substr(1));
                    ok = parseCount(withoutCallsWord(n), &rule.passFirst);
                    if (ok && parts.size() == 3)
                        ok = parseCount(parts[2], &rule.failCount);
                } else {
                    ok = parts.size() == 2 && parseCount(p1, &rule.failCount);
                }
            }
            if (!ok) {
                if (error)
                    *error = "malformed failure item \"" + item + "\"";
                return false;
            }
            // A misspelt name would otherwise inject nothing without a word.
            ResultKind kind;
            if (!entryResult(parts[0], &kind)) {
                if (error)
                    *error = "failure item \"" + item + "\": no entry " + parts[0];
                return false;
            }
            // A later item would silently replace the earlier one.
            if (out.count(parts[0])) {
                if (error)
                    *error = "failure item \"" + item + "\": the list names " + parts[0] + " twice";
                return false;
            }
            out[parts[0]] = rule;
        }
    }
    *rules = std::move(out);
    return true;
}

bool failRuleHit(FailRule& rule)
{
    const uint64_t n = ++rule.calls;  // 1-based number of this call
    if (n <= rule.passFirst)
        return false;
    // With passFirst 2 and failCount 3, calls 3 to 5 fail and call 6 works, as 6 - 2 exceeds 3.
    // The subtraction cannot wrap, because a smaller n has returned above.
    return rule.failCount == UINT64_MAX || n - rule.passFirst <= rule.failCount;
}

bool FailInjector::configure(const std::string& spec, std::string* error)
{
    std::map<std::string, FailRule> rules;
    const bool ok = parseFailSpec(spec, &rules, error);
    // Parsing is done before locking, so shouldFail waits only for the swap. After a parse failure
    // the local map is still empty, so the earlier rules go too.
    std::lock_guard<std::mutex> lock(mutex_);
    rules_ = std::move(rules);
    // A malformed list is not remembered, so the next initialisation reports it again.
    spec_ = ok ? spec : std::string();
    return ok;
}

std::string FailInjector::spec()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return spec_;
}

FailDecision FailInjector::shouldFail(const char* entry)
{
    FailDecision d;
    // Counting and deciding happen under one lock, so simultaneous calls get distinct numbers.
    std::lock_guard<std::mutex> lock(mutex_);
    if (rules_.empty())
        return d;
    auto it = rules_.find(entry);
    // failRuleHit counts the call, so it must run just once here; entries without a rule are not
    // counted.
    if (it == rules_.end() || !failRuleHit(it->second))
        return d;
    d.fail = true;
    d.hasValue = it->second.hasValue;
    d.value = it->second.value;
    return d;
}

}  // namespace kavrin_sim
