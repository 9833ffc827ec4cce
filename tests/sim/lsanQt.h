#pragma once
// Include in exactly one source file of a test program.
//
// The offscreen Qt platform of the shared test main keeps its screen objects
// until exit, which LeakSanitizer reports as leaks of every test program.
// Naming Qt's modules here keeps leak checking on for everything else.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:libQt5Gui.so\n";
}
#endif
