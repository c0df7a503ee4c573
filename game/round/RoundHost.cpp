#include "game/round/RoundHost.h"
#include "game/round/RoundWidgets.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"

namespace quill {

namespace {
RoundHost* gCurrent = nullptr;
}

engine::Node* RoundHost::OpenPopup(const std::string& templateName, engine::Node& parent) {
    return MakeFromTemplate(templateName, parent);
}

RoundHost& RoundHost::Default() {
    static RoundHost host;
    return host;
}

RoundHost& RoundHost::Current() { return gCurrent ? *gCurrent : Default(); }

void RoundHost::SetCurrent(RoundHost* host) { gCurrent = host; }

}  // namespace quill
