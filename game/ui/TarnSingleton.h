#pragma once
// Base of every long-lived service component: one instance per type, reached
// through Instance() and made on first use, living in the world's service
// layer so it survives scene changes.
//
// Instance() looks for, in order: the instance already set; a T in the loaded
// scenes (which then moves to the service layer); the template
// "TarnSingleton/<type name>" in the world's templates; else a new node named
// after the type carrying a bare T.
//
// A second T that wakes while one is the instance (a scene carrying its own
// copy) has its node destroyed at once and never runs Init(). The instance is
// cleared when its component goes (at the latest when the world is torn down
// at quit).
#include <string>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Component.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/ui/TypeName.h"

namespace quill {

template <class T>
class TarnSingleton : public engine::Component {
  public:
    // The service of the running app's world.
    static T& Instance() {
        if (_instance) return *_instance;
        engine::App* app = engine::App::Current();
        if (!app) {
            // No app, no world to live in: a programming error in a tool.
            engine::LogError("TarnSingleton: no running app for ", TypeName<T>());
            std::abort();
        }
        return Instance(app->GetWorld());
    }

    // The service of this world (tests and tools drive a bare world).
    static T& Instance(engine::World& world) {
        if (_instance) return *_instance;
        if (T* found = world.Root().GetComponentInChildren<T>()) {
            found->KeepAcross();
            if (!_instance) _instance = found;
            return *_instance;
        }
        const std::string templateName = "TarnSingleton/" + TypeName<T>();
        if (world.GetTemplates().Has(templateName)) {
            engine::Node* node =
                world.GetTemplates().Instantiate(templateName, world.ServiceLayer());
            if (node && !_instance) node->template AddComponent<T>();
            if (_instance) return *_instance;
            if (node) node->Destroy();
            engine::LogError("TarnSingleton: template ", templateName, " made no ", TypeName<T>());
        }
        engine::Node* node = world.ServiceLayer().CreateChild(TypeName<T>());
        node->template AddComponent<T>();
        return *_instance;
    }

    // The instance when there is one, without making it.
    static T* Existing() { return _instance; }

    // Does nothing: calling it through Instance() makes the service exist.
    void Touch() {}

    void Awake() final {
        if (_instance && _instance != this) {
            engine::Node& node = GetNode();
            node.SetActive(false);
            node.Destroy();
            return;
        }
        _instance = static_cast<T*>(this);
        KeepAcross();
        Init();
    }

    void OnDestroy() final {
        if (_instance != this) return;
        OnApplicationQuit();
        _instance = nullptr;
    }

    ~TarnSingleton() override {
        if (_instance == this) _instance = nullptr;
    }

  protected:
    // The service's creation step; runs once, on the instance only.
    virtual void Init() {}
    // Runs when the instance goes: the world is torn down at quit.
    virtual void OnApplicationQuit() {}

  private:
    void KeepAcross() {
        engine::Node& node = GetNode();
        engine::World* world = node.GetWorld();
        if (!world || !node.Parent() || node.Parent() == &world->ServiceLayer()) return;
        node.SetParentKeepWorld(&world->ServiceLayer());
    }

    static inline T* _instance = nullptr;
};

}  // namespace quill
