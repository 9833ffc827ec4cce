#pragma once
// Binding of the camera SDK (libkavrin.so), loaded at run time.
//
// The 87 entry points are resolved by name, in the fixed order of
// KAVRIN_ENTRIES, into one table reachable through `cameraSdk`. The program
// never calls through that table directly: every call goes through the
// functions of namespace `sdk` below, which yield the failure value of the
// entry's kind when the library, the entry or the table is unavailable.
//
// The table can be released while other threads call (writeLog, the download
// and live threads): the pointer is swapped atomically and the release waits
// until the calls in flight have returned.

#include <QLibrary>
#include <QString>

#include <atomic>

#include "kavrin.h"

enum class SdkEntry : int {
#define KAVRIN_ENTRY_ENUM(index, ret, name, params, args, fail) name = index,
    KAVRIN_ENTRIES(KAVRIN_ENTRY_ENUM)
#undef KAVRIN_ENTRY_ENUM
};

class CameraSdk {
public:
    // Loads the library (see sdkLibraryPath) and resolves the entries.
    // libraryPath overrides the search (tests load fake libraries this way).
    explicit CameraSdk(const QString& libraryPath = QString());
    ~CameraSdk();
    CameraSdk(const CameraSdk&) = delete;
    CameraSdk& operator=(const CameraSdk&) = delete;

    bool isLoaded() const { return loaded_; }
    void* entry(SdkEntry e) const { return entries_[int(e)]; }
    bool has(SdkEntry e) const { return entries_[int(e)] != nullptr; }

    static const char* const entryNames[KAVRIN_ENTRY_COUNT];

#define KAVRIN_ENTRY_TYPE(index, ret, name, params, args, fail) using name##_fn = ret(*) params;
    KAVRIN_ENTRIES(KAVRIN_ENTRY_TYPE)
#undef KAVRIN_ENTRY_TYPE

private:
    void* entries_[KAVRIN_ENTRY_COUNT] = {};
    bool loaded_ = false;
};

// The library object; its file name is set when the table is made.
extern QLibrary sdkLibrary;
// The one table; null before the main window makes it and after it is released.
extern std::atomic<CameraSdk*> cameraSdk;

// Where the library is looked for: the application folder first, then the
// platform's library search.
QString sdkLibraryPath();

// Makes the table (replacing none: call only while cameraSdk is null).
void createCameraSdk(const QString& libraryPath = QString());
// Empties cameraSdk, waits for the calls in flight (at most timeoutMs; a table
// still in use after that is left loaded rather than unloaded under a caller),
// unloads the library and frees the table.
void releaseCameraSdk(int timeoutMs = 10000);
// InitKAVRINResource failed: critical log line, then release.
void sdkInitFailed();

// True while the table exists and has the entry.
bool sdkHas(SdkEntry e);
// Number of SDK calls in progress (for tests).
int sdkCallsInFlight();

// Safe calls, one per entry, same names and arguments as the SDK.
namespace sdk {
#define KAVRIN_ENTRY_WRAPPER_DECL(index, ret, name, params, args, fail) ret name params;
KAVRIN_ENTRIES(KAVRIN_ENTRY_WRAPPER_DECL)
#undef KAVRIN_ENTRY_WRAPPER_DECL
}  // namespace sdk
