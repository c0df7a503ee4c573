#pragma once
// A small "--name value" / "--flag" parser that the engine and the game each
// add their options to. Parsing fails (with a message) on unknown options,
// missing values and values an option rejects.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class CommandLine {
  public:
    // Accepts the text and answers whether it is valid.
    using Apply = std::function<bool(const std::string& value)>;

    void AddFlag(const std::string& name, const std::string& help, std::function<void()> set);
    void AddOption(const std::string& name, const std::string& valueName, const std::string& help,
                   Apply apply);

    // argv[0] is the program and is skipped. False with `error` set on a bad line.
    bool Parse(int argc, const char* const* argv, std::string& error) const;
    bool Parse(const std::vector<std::string>& args, std::string& error) const;
    std::string Usage(const std::string& program) const;

  private:
    struct Spec {
        std::string name, valueName, help;
        std::function<void()> flag;
        Apply apply;
    };
    const Spec* Lookup(const std::string& name) const;
    std::vector<Spec> _specs;
};

}  // namespace engine
