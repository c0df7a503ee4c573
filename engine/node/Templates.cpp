/*
 * Maps names to builder functions and runs the chosen one on a fresh child node.
 */
#include "engine/node/Templates.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/node/Node.h"

namespace engine {

void Templates::Register(const std::string& name, Builder builder) {
    _builders[name] = std::move(builder);
}

std::vector<std::string> Templates::Names() const {
    std::vector<std::string> names;
    names.reserve(_builders.size());
    // The map has no fixed order, hence the sort.
    for (const auto& [name, builder] : _builders) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

Node* Templates::Instantiate(const std::string& name, Node& parent) const {
    auto it = _builders.find(name);
    if (it == _builders.end()) {
        LogError("no template named '", name, "'");
        return nullptr;
    }
    // Joined to the tree before the builder runs, so components added there wake with their parent
    // already set.
    Node* root = parent.CreateChild(name);
    it->second(*root);
    return root;
}

}  // namespace engine
