// quillmoor-sim: the balancing simulator for operators (--help).
#include <cstdio>
#include <string>
#include <vector>

#include "sim/SimRun.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quill::sim::RunSim(args, stdout, stderr);
}
