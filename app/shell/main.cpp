/*
 * Returns the result of Startup::run() as the process exit code.
 */
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    return lumelo::Startup::run(argc, argv);
}
