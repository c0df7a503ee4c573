/*
 * Keeps the open popups listed in the order they started, so the back button goes to the last one,
 * and takes each off the list when it closes or is destroyed.
 */
#include "game/ui/TarnPopup.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace quill {

engine::Node* TarnPopup::Instantiate(const std::string& templateName, engine::Node& parent) {
    engine::World* world = parent.GetWorld();
    if (!world || !world->GetTemplates().Has(templateName)) {
        engine::LogError("TarnPopup: no template ", templateName);
        return nullptr;
    }
    return world->GetTemplates().Instantiate(templateName, parent);
}

void TarnPopup::BackButtonPressed() {
    if (listPopup.empty()) return;
    listPopup.back()->OnBackButtonPressed();
}

void TarnPopup::Start() {
    engine::Node& node = GetNode();
    node.SetScale(1);
    node.SetPosition({0, 0});
    if (engine::Node* parent = node.Parent()) node.SetSize(parent->Size());
    // A popup closed before it started has already been through Leave, so listing it now would
    // leave it there.
    if (!_isClosed) listPopup.push_back(this);
}

void TarnPopup::Leave() {
    _isClosed = true;
    auto it = std::find(listPopup.begin(), listPopup.end(), this);
    if (it != listPopup.end()) listPopup.erase(it);
}

void TarnPopup::OnDestroy() {
    Leave();
}

void TarnPopup::Close() {
    if (_isClosed) return;
    // Leaving first means onClose sees the list without this popup, and a Close called from inside
    // it returns at once.
    Leave();
    if (onClose) onClose();
    GetNode().SetActive(false);
    GetNode().Destroy();
}

}  // namespace quill
