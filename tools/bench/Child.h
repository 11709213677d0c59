// The bench runs each side of a frame figure in a fresh process of its own: llvmpipe reads
// LP_NUM_THREADS once, when its screen is made, and a process's CPU time then counts one
// renderer's threads only.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs this executable again with args (argv[1..]) and the environment it has, stderr shared;
// returns its standard output, or false with the reason when it could not run or did not exit 0.
bool RunSelf(const std::vector<std::string>& args, std::string* output, std::string* error);

}  // namespace bench
