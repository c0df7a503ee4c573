#pragma once
// The whole simulator run behind main: read the content, play, write the
// reports, judge the warnings. Answers the exit code.
#include <cstdio>
#include <string>
#include <vector>

namespace quill::sim {

// out and err take the terminal's text (the table, the progress bar).
int RunSim(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The shipped content beside the program: <exe folder>/../assets/content/game.json.
std::string ShippedContent();

}  // namespace quill::sim
