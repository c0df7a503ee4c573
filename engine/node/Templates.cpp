#include "engine/node/Templates.h"

#include "engine/log/Log.h"
#include "engine/node/Node.h"

namespace engine {

void Templates::Register(const std::string& name, Builder builder) {
    _builders[name] = std::move(builder);
}

Node* Templates::Instantiate(const std::string& name, Node& parent) const {
    auto it = _builders.find(name);
    if (it == _builders.end()) {
        LogError("no template named '", name, "'");
        return nullptr;
    }
    Node* root = parent.CreateChild(name);
    it->second(*root);
    return root;
}

}  // namespace engine
