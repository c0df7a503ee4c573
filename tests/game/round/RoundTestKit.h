/*
 * Gives the round tests a shared fixture. RecordingHost answers the round's calls to the shell by
 * logging them with the game time, and RoundFixture owns a world, a preference store and that
 * host, and installs them as the globals the round code looks up. A test adjusts the room through
 * Room(), calls Open() to create the scene, then steps the clock with RunUntil and asks the host
 * what happened and when.
 */
#pragma once
// A round scene in a world of its own, driven frame by frame at 60 fps with
// a host that records what the round asked of the shell.
#include <string>
#include <vector>

#include "common/util/Random.h"
#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/net/GameData.h"
#include "game/round/GameScene.h"
#include "game/round/RoundHost.h"
#include "tests/engine/TestWorld.h"

namespace quill::roundtest {

class RecordingHost : public RoundHost {
  public:
    struct Entry {
        double at;
        std::string what;
    };
    explicit RecordingHost(engine::World& w) : _world(w) {}

    engine::Node* OpenPopup(const std::string& name, engine::Node& parent) override {
        Log("popup " + name);
        // The base class still opens the popup, so the round gets its node back; the other
        // overrides log and do nothing else.
        return RoundHost::OpenPopup(name, parent);
    }
    void DismissPopups() override { Log("dismiss"); }
    void PlayVoice(const std::string& name, float) override { Log("voice " + name); }
    void PlayVoiceC(const std::string& name, float) override { Log("voicec " + name); }
    void PlayEffect(const std::string& name, float) override { Log("effect " + name); }
    void ShowTopBar(bool shown) override { Log(shown ? "topbar on" : "topbar off"); }
    void ReportRoomPlayed(int id) override { Log("played " + std::to_string(id)); }

    // When `what` was first asked for, in seconds of game time; -1 if never.
    double FirstAt(const std::string& what) const {
        // Entries are appended as time passes, so the first match is the earliest.
        for (const Entry& e : log)
            if (e.what == what) return e.at;
        return -1;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const Entry& e : log) n += e.what == what;
        return n;
    }
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        // Searching backwards from position 0 can match only at the very start, so "voice " does
        // not count a "voicec " entry.
        for (const Entry& e : log) n += e.what.rfind(prefix, 0) == 0;
        return n;
    }

    std::vector<Entry> log;

  private:
    void Log(std::string what) { log.push_back({_world.GetClock().GameTime(), std::move(what)}); }
    engine::World& _world;
};

class RoundFixture {
  public:
    RoundFixture() : host(world) {
        // The old instance goes first and the store is set next, so that the Instance() calls
        // below work with this fixture's preferences.
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        RoundHost::SetCurrent(&host);
        Random::Seed(2024);
        ThemeModel room;
        room.id = 10020;
        room.daubExp = 5;
        room.bingoTicket = 10;
        room.bingoCoin = 100;
        room.winMultiplier = {3.0f, 2.0f, 1.5f};
        room.itemCoin = 7;
        room.playerMin = room.playerMax = 10;
        room.playerPower = 1000;
        room.playerMiss = 999;  // opponents never claim unless a test says so
        GameData::Instance().currentTheme = room;
        GameData::Instance().cardCount = 1;
    }
    ~RoundFixture() {
        // Both globals point at members of this fixture and have to be cleared before those
        // members are destroyed.
        RoundHost::SetCurrent(nullptr);
        GameData::SetPreferenceStore(nullptr);
    }

    // Returns the live theme, so changes take effect in the running round; currentTheme must hold
    // a room.
    ThemeModel& Room() { return *GameData::Instance().currentTheme; }

    GameScene& Open() {
        engine::Node* node = world.SceneLayer().CreateChild("Scene_Game");
        scene = node->AddComponent<GameScene>();
        // One frame runs before the scene is handed out, so callers get it after its first update.
        enginetest::Frame(world);
        return *scene;
    }
    // Runs until the game clock reaches t seconds.
    void RunUntil(double t) {
        while (world.GetClock().GameTime() + 1e-9 < t) enginetest::Frame(world);
    }
    double Now() { return world.GetClock().GameTime(); }

    // Declared before host, which keeps a reference to it: the world is built first and destroyed
    // last.
    engine::World world;
    engine::MemoryPreferenceStore prefs;
    RecordingHost host;
    GameScene* scene = nullptr;
};

}  // namespace quill::roundtest
