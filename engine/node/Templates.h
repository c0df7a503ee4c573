#pragma once
// Named templates: a function that builds a node subtree, registered once and
// instantiated under a parent as often as needed (the game's template pool
// sits on this).
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class Templates {
  public:
    // The builder fills `root`, a fresh node already named after the template
    // and placed under its parent.
    using Builder = std::function<void(Node& root)>;

    // Registering a name again replaces the builder.
    void Register(const std::string& name, Builder builder);
    bool Has(const std::string& name) const { return _builders.count(name) != 0; }
    // Every registered name, sorted (checks that walk all templates).
    std::vector<std::string> Names() const;
    // The new subtree's root, last among the parent's children; nullptr (and
    // nothing created) for an unknown name.
    Node* Instantiate(const std::string& name, Node& parent) const;

  private:
    std::unordered_map<std::string, Builder> _builders;
};

}  // namespace engine
