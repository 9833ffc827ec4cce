#include "simFailures.h"

#include <cctype>
#include <vector>

namespace kavrin_sim {

namespace {

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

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
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = std::stoull(s);
    return true;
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

bool parseFailSpec(const std::string& spec, std::map<std::string, FailRule>* rules, std::string* error)
{
    std::map<std::string, FailRule> out;
    if (!trim(spec).empty()) {
        for (const std::string& item : split(spec, ',')) {
            if (item.empty())
                continue;
            std::vector<std::string> parts = split(item, ':');
            FailRule rule;
            bool ok = validName(parts[0]) && parts.size() <= 3;
            if (ok && parts.size() >= 2) {
                const std::string& p1 = parts[1];
                if (p1.compare(0, 5, "after") == 0) {
                    std::string n = trim(p1.substr(5));
                    if (!n.empty() && n[0] == '=')
                        n = trim(n.substr(1));
                    ok = parseCount(n, &rule.passFirst);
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
    return rule.failCount == UINT64_MAX || n - rule.passFirst <= rule.failCount;
}

bool FailInjector::configure(const std::string& spec, std::string* error)
{
    std::map<std::string, FailRule> rules;
    const bool ok = parseFailSpec(spec, &rules, error);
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

bool FailInjector::shouldFail(const char* entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (rules_.empty())
        return false;
    auto it = rules_.find(entry);
    return it != rules_.end() && failRuleHit(it->second);
}

}  // namespace kavrin_sim
