#pragma once
// A lobby in a world of its own, driven frame by frame at 60 fps, with a
// host that records what the lobby asked of the app, a table-driven HTTP
// client behind the request channel, and four rooms opened at levels 1, 5,
// 10 and 20 for a level-10 player whose bonuses are all still waiting.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "common/wire/ApiRequest.h"
#include "engine/input/EventSystem.h"
#include "engine/input/InputEvent.h"
#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/ui/Animator.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/LobbyLayout.h"
#include "game/lobby/LobbyScene.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/net/TarnWWW.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/TarnPopup.h"
#include "tests/engine/TestWorld.h"
#include "tests/game/net/FakeHttpClient.h"

namespace quill::lobbytest {

class RecordingHost : public LobbyHost {
  public:
    struct Entry {
        double at;  // real seconds
        std::string what;
    };
    explicit RecordingHost(engine::World& w) : _world(w) {}

    // Popups of other subsystems this test's build "has".
    std::vector<std::string> available;
    std::map<std::string, std::function<void()>> done;  // by popup name, the last opened
    RemoteValues remote;
    // Read the remote values as a shipped lobby does, from ConfigManager.
    bool remoteFromConfig = false;
    bool mobile = false;
    bool videoLoaded = false;
    std::function<void()> onAdLoaded;
    PurchaseHandler purchase;
    std::vector<Entry> log;

    bool OpenPopup(const std::string& name, engine::Node&, std::function<void()> d,
                   int arg) override {
        Log("ask " + name + (arg ? " " + std::to_string(arg) : ""));
        if (std::find(available.begin(), available.end(), name) == available.end()) return false;
        Log("popup " + name);
        done[name] = std::move(d);
        return true;
    }
    // Closes a popup opened through the host, as its own close would.
    void Finish(const std::string& name) {
        auto f = std::move(done[name]);
        done.erase(name);
        if (f) f();
    }
    RemoteValues Remote() const override { return remoteFromConfig ? LobbyHost::Remote() : remote; }
    bool IsMobile() const override { return mobile; }
    bool IsRewardVideoLoaded() const override { return videoLoaded; }
    void LobbyActive(std::function<void()> f) override {
        Log("active");
        onAdLoaded = std::move(f);
    }
    void LobbyInactive() override {
        Log("inactive");
        onAdLoaded = nullptr;
    }
    void ReportLevel(int level) override { Log("level " + std::to_string(level)); }
    void LoadPicture(engine::Node&, const std::string& url) override { Log("picture " + url); }
    std::string LocalizedPrice(const std::string&) const override { return price; }
    void PerformIAP(const std::string& id, PurchaseHandler h) override {
        Log("iap " + id);
        purchase = std::move(h);
    }
    void ConsumeProduct(const std::string& id) override { Log("consume " + id); }
    void FadeScene(const std::string& name) override { Log("fade " + name); }
    void LoadScene(const std::string& name) override { Log("load " + name); }
    void PlayLobbyMusic() override { Log("music Lobby"); }
    void PlayEffect(const std::string& name, float delay) override {
        Log("effect " + name +
            (delay > 0 ? " +" + std::to_string(static_cast<int>(delay * 1000)) + "ms" : ""));
    }
    void PlayEffectLoops(const std::string& name, int loops, float interval, float delay) override {
        Log("loops " + name + " " + std::to_string(loops) + "x" +
            std::to_string(static_cast<int>(interval * 1000)) + "ms+" +
            std::to_string(static_cast<int>(delay * 1000)));
    }

    std::string price;

    double FirstAt(const std::string& what) const {
        for (const Entry& e : log)
            if (e.what == what) return e.at;
        return -1;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const Entry& e : log) n += e.what == what;
        return n;
    }

  private:
    void Log(std::string what) { log.push_back({_world.GetClock().RealTime(), std::move(what)}); }
    engine::World& _world;
};

inline DateTime In(double seconds) {
    return UtcNow() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

class LobbyFixture {
  public:
    static constexpr const char* BASE = "https://quill.test";

    LobbyFixture() : host(world), _serverUrl(Define::ServerUrl()) {
        engine::Log::SetStderr(false);
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        LobbyHost::SetCurrent(&host);
        TarnWWW::Instance().SetHttpClient(&http);
        TarnWWW::Instance().SetSessionTokenSource([] { return std::string(); });
        Define::SetServerUrl(BASE);
        Random::Seed(2024);
        RegisterLobbyTemplates(world.GetTemplates());
        Static::lobbyCount = 0;
        prefs.SetInt("tutorial", 1);
        GameData& data = GameData::Instance();
        data.user.userId = "42";
        data.user.level = 10;
        data.user.tutorial = 1;
        data.user.ticket = 50;
        const int levels[] = {1, 5, 10, 20};
        for (int i = 0; i < 4; ++i) {
            ThemeModel room;
            room.id = 10010 + 10 * i;
            room.openLevel = levels[i];
            room.daubExp = 5 + i;
            room.bingoCoin = 1500 * (i + 1);
            room.bingoTicket = 3 + i;
            data.normalThemes.push_back(room);
        }
        data.bonusTime.levelBonusTime = data.bonusTime.wheelBonusTime =
            data.bonusTime.calendarBonusTime = In(3600);
        // No inbox answer unless a test gives one: the request fails quietly.
    }
    ~LobbyFixture() {
        LobbyHost::SetCurrent(nullptr);
        TarnWWW::Instance().SetHttpClient(nullptr);
        TarnWWW::Instance().SetSessionTokenSource(nullptr);
        Define::SetServerUrl(_serverUrl);
        Static::lobbyCount = 0;
        GameData::SetPreferenceStore(nullptr);
    }

    GameData& Data() { return GameData::Instance(); }

    void Answer(const std::string& path, const std::string& body, long status = 200) {
        http.answers[std::string(BASE) + path] = testing::FakeHttpClient::Answer(status, body);
    }
    // The JSON text of the last request sent to path; "" if none.
    std::string Sent(const std::string& path) const {
        for (auto it = http.sent.rbegin(); it != http.sent.rend(); ++it) {
            if (it->url != std::string(BASE) + path) continue;
            for (const auto& [name, value] : it->fields) {
                if (name != "params") continue;
                auto decoded = TarnMisc::DecodeBase64(value);
                return decoded ? decoded.Value() : "";
            }
        }
        return "";
    }
    int SentCount(const std::string& path) const {
        int n = 0;
        for (const auto& s : http.sent) n += s.url == std::string(BASE) + path;
        return n;
    }

    LobbyScene& OpenLobby() {
        engine::Node* root = world.SceneLayer().CreateChild("Scene_Lobby");
        BuildLobbyScene(*root);
        lobby = root->GetComponent<LobbyScene>();
        Frame();
        return *lobby;
    }
    engine::Node* PopupLayer() { return lobby ? lobby->uiPopup : &world.SceneLayer(); }

    // One frame; answers that came in are handed out at its start.
    void Frame() {
        http.Pump();
        enginetest::Frame(world);
    }
    void RunFor(double seconds) {
        const double end = world.GetClock().RealTime() + seconds;
        while (world.GetClock().RealTime() + 1e-9 < end) Frame();
    }
    double Now() { return world.GetClock().RealTime(); }
    // Prizes fly to the top bar before its counter plays its earn animation:
    // runs until that animation shows on `layer` (any layer when -1), a few
    // seconds at most, and answers its state.
    std::string RunUntilEarnAnimation(int layer = -1, double maxSeconds = 3) {
        const double end = Now() + maxSeconds;
        for (;;) {
            engine::Animator* anim = UserDisplay::Instance(world).anim;
            for (int l = 0; anim && l < 4; ++l) {
                if ((layer < 0 || l == layer) && !anim->CurrentState(l).empty())
                    return anim->CurrentState(l);
            }
            if (Now() >= end) return "";
            Frame();
        }
    }

    template <class T>
    T* Top() const {
        return TarnPopup::listPopup.empty() ? nullptr
                                            : dynamic_cast<T*>(TarnPopup::listPopup.back());
    }

    // Window pixels of the 1136 x 640 reference screen -> world units.
    static engine::Affine2D ScreenToWorld() { return {1, 0, 0, -1, -568, 320}; }
    void Pointer(engine::InputEvent e) { events.Process(e, world.Root(), ScreenToWorld()); }

    engine::World world;
    engine::MemoryPreferenceStore prefs;
    testing::FakeHttpClient http;
    RecordingHost host;
    engine::EventSystem events;
    LobbyScene* lobby = nullptr;

  private:
    std::string _serverUrl;
};

}  // namespace quill::lobbytest
