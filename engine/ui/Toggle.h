#pragma once
// An on/off control: clicking flips it; its checkmark node shows while on.
// In a group, turning one on turns the others off.
#include <functional>
#include <vector>

#include "engine/input/PointerHandlers.h"
#include "engine/node/Component.h"
#include "engine/node/NodeHandle.h"

namespace engine {

class ToggleGroup;

class Toggle : public Component, public PointerClickHandler {
  public:
    NodeHandle checkmark;  // shown while on
    bool interactable = true;
    std::vector<std::function<void(bool)>> onValueChanged;

    bool IsOn() const { return _on; }
    // Notifies listeners when the value changes.
    void SetIsOn(bool on);
    // Sets the value without telling anyone (restoring saved settings).
    void SetIsOnWithoutNotify(bool on);

    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return _group; }

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData&) override;

  private:
    void ShowCheckmark();
    bool _on = false;
    ToggleGroup* _group = nullptr;
};

class ToggleGroup : public Component {
  public:
    // With false, the one that is on cannot be turned off by clicking it.
    bool allowSwitchOff = false;

    void Register(Toggle* t);
    void Unregister(Toggle* t);
    // Turns the others off.
    void NotifyOn(Toggle* on);
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff();
    void OnDestroy() override;

  private:
    std::vector<Toggle*> _toggles;
};

}  // namespace engine
