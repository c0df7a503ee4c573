/*
 * Holds a table of named options with callbacks, and walks the arguments once from left to right,
 * calling the matching callback as it goes. Callbacks therefore take effect in command-line order,
 * and those already run are not undone when a later argument fails. The same table, in
 * registration order, produces the usage text.
 */
#include "engine/app/CommandLine.h"

#include <sstream>

namespace engine {

void CommandLine::AddFlag(const std::string& name, const std::string& help,
                          std::function<void()> set) {
    _specs.push_back(Spec{name, "", help, std::move(set), {}});
}

void CommandLine::AddOption(const std::string& name, const std::string& valueName,
                            const std::string& help, Apply apply) {
    _specs.push_back(Spec{name, valueName, help, {}, std::move(apply)});
}

// With duplicate names the first registered wins. The pointer refers into _specs, so adding
// another option may invalidate it.
const CommandLine::Spec* CommandLine::Lookup(const std::string& name) const {
    for (auto& s : _specs) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) const {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args, error);
}

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) const {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const Spec* spec = Lookup(arg);
        if (!spec) {
            error = "unknown option " + arg;
            return false;
        }
        // A non-empty `flag` callback is what marks a flag, so AddFlag must be given a callable
        // one.
        if (spec->flag) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            spec->flag();
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = arg + " needs " + spec->valueName;
                return false;
            }
            // The next argument is taken whatever it looks like: "--scene --help" makes "--help"
            // the scene name.
            value = args[++i];
        }
        if (!spec->apply(value)) {
            error = "bad value for " + arg + ": '" + value + "'";
            return false;
        }
    }
    return true;
}

std::string CommandLine::Usage(const std::string& program) const {
    std::ostringstream out;
    out << "usage: " << program;
    for (auto& s : _specs)
        out << " [" << s.name << (s.valueName.empty() ? "" : " " + s.valueName) << "]";
    out << "\n";
    for (auto& s : _specs) {
        // Help starts at column 26: "  --seed N" is 10 characters and gets 16 spaces. A left part
        // of 26 or more gets a single space.
        std::string left = "  " + s.name + (s.valueName.empty() ? "" : " " + s.valueName);
        out << left << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << s.help << "\n";
    }
    return out.str();
}

}  // namespace engine
