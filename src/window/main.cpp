// The process entry: the start-up of app/ with the main window.
#include <memory>

#include "app/startup.h"
#include "window/tarvo.h"

int main(int argc, char* argv[])
{
    return runProgram(argc, argv, [] { return std::make_unique<TARVO>(); });
}
