/*
 * Takes the game from its command line to its exit code. GameMain builds the App, WireServices
 * connects the platform services to the game's screens and managers, RegisterScenes adds scenes,
 * popups and templates, and then the first scene loads and the App runs. The connections are
 * static hooks on the game's classes, either service pointers or functions, which is why they are
 * set before a scene loads and UnwireServices clears them at the end. A development round and the
 * autoplay bots branch off between loading the scene's data and running.
 */
#include "game/app/GameMain.h"

#include <cstdio>
#include <filesystem>

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "engine/app/App.h"
#include "engine/app/StartupNotice.h"
#include "engine/backend/PlatformParts.h"
#include "engine/device/DeviceInfo.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/InstanceLock.h"
#include "engine/scene/SceneManager.h"
#include "engine/showcase/Showcase.h"
#include "game/app/AppLobbyHost.h"
#include "game/app/DevRound.h"
#include "game/app/FailingReports.h"
#include "game/app/ReportResender.h"
#include "game/app/RoadBot.h"
#include "game/app/RoundPlayer.h"
#include "game/app/SceneTable.h"
#include "game/app/SocialBot.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/LobbyLayout.h"
#include "game/lobby/LobbyScene.h"
#include "game/lobby/ads/AdsLayout.h"
#include "game/lobby/ads/AdsManager.h"
#include "game/lobby/ads/VideoAd.h"
#include "game/lobby/collection/CollectionLayout.h"
#include "game/lobby/level/LevelLayout.h"
#include "game/lobby/profile/ProfileLayout.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/round/GameScene.h"
#include "game/round/RoundHost.h"
#include "game/round/RoundLayout.h"
#include "game/round/autoplay/RoundBot.h"
#include "game/round/reward/RewardLayout.h"
#include "game/round/select/CardSelectLayout.h"
#include "game/round/select/CardSelectScene.h"
#include "game/round/tutorial/TutorialPopup.h"
#include "game/shell/GameCenterManager.h"
#include "game/shell/NotificationManager.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/games/AchievementsPopup.h"
#include "game/shell/login/LoginScene.h"
#include "game/shell/login/LoginTemplates.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/settings/SettingsTemplates.h"
#include "game/shell/startup/StartupServices.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/shop/ComboShopPopup.h"
#include "game/shop/PackagePopup.h"
#include "game/shop/PurchaseSheet.h"
#include "game/shop/ShopElement.h"
#include "game/shop/ShopPackageButton.h"
#include "game/shop/StoreManager.h"
#include "game/social/DynamicLinkManager.h"
#include "game/social/InvitePopup.h"
#include "game/social/ShareSheet.h"
#include "game/social/SocialPopup.h"
#include "game/social/SocialTemplates.h"
#include "game/tournament/TournamentPopups.h"
#include "game/tournament/TournamentScene.h"
#include "game/ui/Analytics.h"
#include "game/ui/Effects.h"
#include "game/ui/KeyboardFocus.h"
#include "platform/Platform.h"
#include "platform/notify/DesktopReminders.h"

namespace quill {

// RegisterScenes runs this on the world's registry and also hands it to PrefabPool as a registrar,
// so a template set added here reaches both.
void RegisterAllTemplates(engine::Templates& t) {
    RegisterUserDisplayTemplate(t);
    RegisterRoundTemplates(t);
    RegisterRewardTemplates(t);
    RegisterLoginTemplates(t);
    RegisterSettingsTemplates(t);
    RegisterLevelTemplates(t);
    RegisterCollectionTemplates(t);
    RegisterLobbyTemplates(t);
    RegisterAdsTemplates(t);
    RegisterVideoAdTemplate(t);
    RegisterShopTemplates(t);
    RegisterPromotionTemplates(t);
    RegisterSocialTemplates(t);
    RegisterProfileTemplates(t);
    RegisterAchievementsTemplate(t);
    RegisterTournamentTemplates(t);
    RegisterTutorialTemplates(t);
}

namespace {

// The player's own social picture, wherever an avatar shows it.
void ShowSocialPicture(engine::Node& picture, const std::string& socialId) {
    // Reuses a TarnPicture already on the node, so showing another picture does not stack a second
    // component.
    TarnPicture* p = picture.GetComponent<TarnPicture>();
    if (!p) p = picture.AddComponent<TarnPicture>();
    p->SetFacebookPicture(socialId);
}

// False (and the player told) when another game runs on the same data folder.
// A folder that cannot be locked at all is not a reason to refuse the start.
bool TakeInstanceLock(const engine::AppOptions& options, engine::InstanceLock& lock) {
    const std::string folder = engine::DataFolder::Resolve(options.dataDir);
    std::string error;
    // With no usable folder there is nothing two games could share, so the start goes on without a
    // lock.
    if (folder.empty() || !engine::DataFolder::Ensure(folder, error)) return true;
    switch (lock.Acquire(folder, error)) {
        case engine::InstanceLock::Outcome::Acquired:
            return true;
        case engine::InstanceLock::Outcome::Failed:
            engine::LogWarning("single-game check skipped: ", error);
            return true;
        case engine::InstanceLock::Outcome::HeldByOther:
            break;
    }
    engine::ShowStartupNotice(
        "Quillmoor",
        "Quillmoor is already running with the data folder " + folder +
            ". Close that game first, or start this one with another --data-dir.",
        !options.headless);
    return false;
}

}  // namespace

// Returns the bundle that owns the platform services, or null when there is no data folder or the
// services cannot be created. In that case the hooks further down stay unset, the lobby and round
// hosts among them, and GameMain carries on. The lambdas capture the raw pointer p, so the bundle
// must stay alive for as long as a hook may be called.
std::shared_ptr<platform::Platform> WireServices(engine::App& app, const GameOptions& options) {
    GameData::SetPreferenceStore(app.Prefs());
    if (!options.app.serverUrl.empty()) Define::SetServerUrl(options.app.serverUrl);
    if (options.reportFail > 0 || options.purchaseReportFail > 0 ||
        options.tutorialReportFail > 0) {
        // Has to come before app.Http() is handed to TarnWWW below, or TarnWWW would be given the
        // plain client and no report would be lost. One count above 0 is enough to wrap the
        // client; a count of 0 lets its kind of report through.
        app.SetHttp(std::make_unique<FailingReports>(engine::MakeHttpClient(), options.reportFail,
                                                     options.purchaseReportFail,
                                                     options.tutorialReportFail));
    }
    TarnWWW::Instance().SetHttpClient(app.Http());
    TarnWWW::Instance().SetDataFolder(app.DataFolder());

    if (app.DataFolder().empty()) {
        engine::LogWarning("no data folder: the platform services are off");
        return nullptr;
    }
    platform::PlatformSetup setup;
    setup.dataFolder = app.DataFolder();
    // The scheduler belongs to the app's world, so the platform depends on the App staying alive.
    setup.scheduler = &app.GetWorld().GetScheduler();
    setup.options = options.platform;
    auto made = platform::Platform::Create(std::move(setup));
    if (!made) {
        engine::LogError("platform services: ", made.Error());
        return nullptr;
    }
    std::shared_ptr<platform::Platform> bundle = std::move(made).Value();
    platform::Platform* p = bundle.get();
    SocialAccount::Set(&p->GetSocial());
    UserDisplay::socialUserId = [p] {
        // Without an access token the id is empty.
        auto token = p->GetSocial().CurrentAccessToken();
        return token ? token->userId : std::string();
    };
    UserDisplay::showSocialPicture = ShowSocialPicture;
    DynamicLinkManager::links = &p->GetDeepLinks();
    // Both link bases are built once, from the server address as it stands here, so SetServerUrl
    // has to run first. A later change of address does not reach them.
    DynamicLinkManager::targetBase = Define::ServerUrl() + "/invite";
    DynamicLinkManager::shortBase = Define::ServerUrl() + "/s/";
    // Desktop identities are development ones: their pictures come from the
    // development server, so every machine shows the same picture of a player.
    TarnPicture::urlSource = [](const std::string& id,
                                std::function<void(const std::string&)> done) {
        // Answers before urlSource returns, and reads the server address anew on each call, unlike
        // the link bases above.
        done(TarnPicture::DevServerPictureUrl(Define::ServerUrl(), id));
    };
    InvitePopup::device = &p->GetDevice();
    p->SetShareSheet([](const std::string& text, bool copied) { ShareSheet::Show(text, copied); });
    GameCenterManager::service = &p->GetGames();
    StartupServices::remoteConfig = &p->GetRemoteConfig();
    StartupServices::analytics = &p->GetAnalytics();
    StartupServices::checkDependencies = [p](StartupServices::DependencyAnswer answer) {
        p->CheckDependencies([answer](platform::DependencyStatus status) {
            // Every status other than Available is passed on as a plain "Unavailable", without its
            // reason.
            const bool ok = status == platform::DependencyStatus::Available;
            answer(ok, ok ? "Available" : "Unavailable");
        });
    };
    Analytics::SetSink([p](const std::string& event) { p->GetAnalytics().LogEvent(event); });
    engine::World* world = &app.GetWorld();
    // The world is captured as a pointer because the ad is shown inside the game. The outcome goes
    // back to the platform through finish.
    p->SetAdPresenter([world](const std::string&, double seconds,
                              std::function<void(platform::AdViewOutcome)> finish) {
        VideoAd::Present(*world, seconds, std::move(finish));
    });
    AdsManager::service = &p->GetAds();
    AdsManager::attribution = &p->GetAttribution();
    StartupServices::touchAdsManager = [] { AdsManager::Instance().Touch(); };
    CardSelectScene::rewardedVideoReady = AdsManager::Ready;
    // The system's release text is captured by value here, while the two services are looked up
    // from p on each call.
    StartupServices::touchNotificationManager = [p, os = app.Device().Facts().osRelease] {
        NotificationManager::Instance().Start(
            {.notifications = &p->GetNotifications(), .push = &p->GetPush(), .osDescription = os});
    };

    StoreManager::service = &p->GetStore();
    StoreManager::attribution = &p->GetAttribution();
    StoreManager::analytics = &p->GetAnalytics();
    StoreManager::pendingHandler = ShopPackageButton::DeliverPending;
    // A refused purchase only shows the busy notice; which product it was makes no difference.
    StoreManager::refused = [](const std::string&) { PurchaseBusyNotice::Show(); };
    LoginScene::storeSetUp = [](const std::optional<std::vector<std::string>>& ids) {
        StoreManager::Instance().SetupIap(ids, std::nullopt, std::nullopt, nullptr);
    };
    // The platform leaves the question to the game: the sheet gets the pay callback, whose bool
    // carries the player's answer.
    p->SetPurchaseConfirm([](const platform::StoreProduct& product, std::function<void(bool)> pay) {
        PurchaseSheet::Ask(product, std::move(pay));
    });
    app.OnFocus([](bool gained) {
        // A focus change reaches the store only if a StoreManager exists, but the tournament is
        // told every time.
        if (StoreManager* store = StoreManager::Existing()) store->OnApplicationFocus(gained);
        TournamentScene::OnApplicationFocus(gained);
    });
    UserDisplay::onClickPlus = [](int tab) {
        // Outside a live lobby the plus button does nothing.
        if (LobbyScene* lobby = LobbyScene::Live()) lobby->ShowShopPopup(tab);
    };
    // Both hosts are static because SetCurrent is given their address and they must outlast this
    // function. lobbyHost also keeps the delivered products between a purchase and its
    // confirmation, and the purchase callback holds its this pointer. The tournament lambdas below
    // can name it without a capture for the same reason.
    static AppLobbyHost lobbyHost;
    LobbyHost::SetCurrent(&lobbyHost);
    static AppRoundHost roundHost;
    RoundHost::SetCurrent(&roundHost);
    GameScene::fillMiniShop = ShopElementMini::Fill;
    ShopPopup::openPackagePopup = [](engine::Node& parent) {
        // Opened by name through the current host, so this relies on RegisterScenes having
        // registered "PackagePopup".
        return LobbyHost::Current().OpenPopup("PackagePopup", parent, nullptr);
    };
    // The tournament's extra round is a store product like any other.
    TournamentScene::buyExtraRound = [](const std::string& productId,
                                        TournamentScene::PurchaseDone done) {
        lobbyHost.PerformIAP(productId, [done](bool success, const OrderedJson& receipt) {
            if (done) done(success, receipt);
        });
    };
    TournamentScene::consumeExtraRound = [](const std::string& productId) {
        // Must be the host that made the purchase: only its _delivered map holds the product, and
        // a host without the entry would confirm nothing.
        lobbyHost.ConsumeProduct(productId);
    };
    TournamentScene::extraRoundPrice = [](const std::string& productId) {
        return lobbyHost.LocalizedPrice(productId);
    };
    return bundle;
}

// Clears hooks set by WireServices, and also touchDynamicLinkManager, which GameMain sets. It
// needs no record of what was wired: setting an unset hook to null changes nothing, so it also
// serves a run in which WireServices returned null. A hook newly added to WireServices needs its
// line here too, or it would keep a pointer to something already destroyed.
void UnwireServices() {
    StartupServices::touchNotificationManager = nullptr;
    StartupServices::touchAdsManager = nullptr;
    StartupServices::touchDynamicLinkManager = nullptr;
    CardSelectScene::rewardedVideoReady = nullptr;
    AdsManager::attribution = nullptr;
    AdsManager::service = nullptr;
    NotificationManager::Instance().Stop();
    LobbyHost::SetCurrent(nullptr);
    RoundHost::SetCurrent(nullptr);
    GameScene::fillMiniShop = nullptr;
    ShopPopup::openPackagePopup = nullptr;
    TournamentScene::buyExtraRound = nullptr;
    TournamentScene::consumeExtraRound = nullptr;
    TournamentScene::extraRoundPrice = nullptr;
    UserDisplay::onClickPlus = nullptr;
    LoginScene::storeSetUp = nullptr;
    StoreManager::pendingHandler = nullptr;
    StoreManager::refused = nullptr;
    StoreManager::analytics = nullptr;
    StoreManager::attribution = nullptr;
    StoreManager::service = nullptr;
    Analytics::SetSink(nullptr);
    StartupServices::checkDependencies = nullptr;
    StartupServices::analytics = nullptr;
    StartupServices::remoteConfig = nullptr;
    GameCenterManager::service = nullptr;
    InvitePopup::device = nullptr;
    DynamicLinkManager::links = nullptr;
    DynamicLinkManager::shortBase.clear();
    TarnPicture::urlSource = nullptr;
    UserDisplay::showSocialPicture = nullptr;
    UserDisplay::socialUserId = nullptr;
    SocialAccount::Set(nullptr);
    // The HTTP client and the preference store come from the App, which is still alive here and is
    // destroyed only when GameMain returns.
    TarnWWW::Instance().SetHttpClient(nullptr);
    GameData::SetPreferenceStore(nullptr);
}

// Call this before the first LoadScene, which can only open a scene that is already registered.
void RegisterScenes(engine::App& app) {
    engine::SceneManager& scenes = app.Scenes();
    // Runs before the Has() checks further down, so a scene from the table takes precedence and
    // the separate registrations only fill the gaps.
    SceneTable::RegisterAll(scenes);
    LobbyHost::RegisterPopup("SocialPopup",
                             [](engine::Node& parent, std::function<void()> done, int) {
                                 return OpenSocialPopup(parent, std::move(done));
                             });
    LobbyHost::RegisterPopup("InvitePopup",
                             [](engine::Node& parent, std::function<void()> done, int) {
                                 return OpenInvitePopup(parent, std::move(done));
                             });
    // Nothing waits for this popup to close, so it gets no done callback.
    SocialPopup::openInvite = [](engine::Node& layer) { OpenInvitePopup(layer, nullptr); };
    // The chain's step 0 goes on when the offer is declined; accepting
    // leaves the lobby, so the rest of the chain does not run.
    LobbyHost::RegisterPopup(
        "TutorialPopup", [](engine::Node& parent, std::function<void()> done, int) {
            auto* popup = TarnPopup::Create<TutorialPopup>(PrefabPool::POPUP_TUTORIAL, parent);
            if (popup) popup->onSkipCallback = std::move(done);
            return popup != nullptr;
        });
    // Here done runs when the popup closes. If the popup cannot be created, the result is false
    // and done is dropped uncalled, so the caller has to go on by itself. The package and combo
    // shop popups below follow the same rule.
    LobbyHost::RegisterPopup(
        "TournamentPromoPopup", [](engine::Node& parent, std::function<void()> done, int) {
            auto* popup =
                TarnPopup::Create<TournamentPromoPopup>(TournamentPromoPopup::TEMPLATE, parent);
            if (popup) popup->onClose = std::move(done);
            return popup != nullptr;
        });
    LobbyHost::RegisterPopup("PackagePopup",
                             [](engine::Node& parent, std::function<void()> done, int) {
                                 PackagePopup* popup = PackagePopup::Open(parent);
                                 if (popup) popup->onClose = std::move(done);
                                 return popup != nullptr;
                             });
    LobbyHost::RegisterPopup("ComboShopPopup",
                             [](engine::Node& parent, std::function<void()> done, int) {
                                 ComboShopPopup* popup = ComboShopPopup::Open(parent);
                                 if (popup) popup->onClose = std::move(done);
                                 return popup != nullptr;
                             });
    // Screens whose owners have not joined the table yet.
    if (!scenes.Has(Define::SCENE_SPLASH)) RegisterStartupScenes(scenes);
    if (!scenes.Has(Define::SCENE_LOBBY)) RegisterLobbyScene(scenes);
    if (!scenes.Has(Define::SCENE_CARD_SELECT)) RegisterCardSelectScene(scenes);
    if (!scenes.Has(Define::SCENE_GAME)) RegisterGameScene(scenes);
    engine::RegisterShowcase(scenes);
    // Popups come from the world's registry whichever scene opens first.
    RegisterAllTemplates(app.GetWorld().GetTemplates());
    PrefabPool::AddRegistrar(RegisterAllTemplates);
}

// Returns 0 after help or reminders, 1 when the App cannot start, 2 when the options ask for
// something that cannot be done, 3 when another game holds the data folder, and otherwise the
// result of App::Run.
int GameMain(int argc, const char* const* argv) {
    GameOptions options;
    engine::CommandLine line;
    GameOptions::AddTo(line, options);
    std::string error;
    if (!GameOptions::Parse(argc, argv, options, line, error)) {
        std::fprintf(stderr, "quillmoor: %s\n%s", error.c_str(), line.Usage("quillmoor").c_str());
        return 2;
    }
    if (options.app.help) {
        std::fputs(line.Usage("quillmoor").c_str(), stdout);
        std::fputs(
            "\nScenes for --scene: Scene_Splash (default), Scene_Login, Scene_Lobby, "
            "Scene_CardSelect,\n"
            "Scene_Game (a development round: --room, --cards, --auto-daub), Showcase.\n",
            stdout);
        return 0;
    }
    // Handled before the instance lock is taken, so reminders can be shown while a game is running
    // on the same folder.
    if (options.remind) {
        // No window, no server: the schedule the last start wrote is all it reads.
        const std::string folder = engine::DataFolder::Resolve(options.app.dataDir);
        // Without a folder there is no schedule to read, which is reported but does not count as a
        // failure.
        if (folder.empty()) {
            std::fprintf(stderr, "quillmoor: no data folder\n");
            return 0;
        }
        auto shown = platform::ShowDueReminders(folder, UtcNow());
        std::printf("reminders shown %d, logged %d\n", shown.shown, shown.logged);
        return 0;
    }
    // The terminal keeps warnings and errors; the log file keeps everything.
    // (--remind above prints the reminders it logs: they are what it is for.)
    if (!options.app.verbose) engine::Log::SetStderrMinimumLevel(engine::LogLevel::Warning);
    // The engine (particles) and the game (deals, calls, opponents) each
    // draw from their own source; --seed fixes both (the App seeds the engine's).
    if (options.app.seed) Random::Seed(*options.app.seed);
    // The round rules' own streams: round i of a seeded run as the simulator's round i.
    GameScene::ruleRunSeed = options.app.seed;
    // The round count starts from 0 together with the seed, so that round numbers and rule streams
    // line up.
    GameScene::roundsStarted = 0;

    // Before any window: a second game on this folder would fight the first
    // over its preferences and pending purchases.
    engine::InstanceLock instance;
    // The lock object is declared before app and so is destroyed after it, which means it still
    // exists while the App shuts down.
    if (!TakeInstanceLock(options.app, instance)) return 3;

    engine::App app(options.app);
    if (!app.Ok()) {
        std::fprintf(stderr, "quillmoor: %s\n", app.Error().c_str());
        return 1;
    }
    // The hooks are in place before LoadScene below, so a scene can use them from its first
    // moment.
    std::shared_ptr<platform::Platform> services = WireServices(app, options);
    AttachScreenEffects(app.GetWorld());
    RegisterScenes(app);

    const std::string first = options.app.scene.empty() ? Define::SCENE_SPLASH : options.app.scene;
    // Naming the game scene directly means a round without login or lobby. It gets its own
    // account, its own report folder and its own bot, and goes without the report resender and the
    // link manager.
    const bool devRound = first == Define::SCENE_GAME;
    std::string devFolder;
    if (devRound) {
        DevRoundSettings round;
        // Options left out take the defaults of DevRoundSettings: room 10010 with 1 card.
        round.roomId = options.room.value_or(DevRoundSettings{}.roomId);
        round.cards = options.cards.value_or(DevRoundSettings{}.cards);
        round.autoDaub = options.autoDaub;
        // GameData has to be filled before the scene loads, because a round opened this way has no
        // earlier screen to choose its room and cards.
        if (!SetUpDevRound(app.GetResources().Root(), round, error)) {
            std::fprintf(stderr, "quillmoor: %s\n", error.c_str());
            return 2;
        }
        // The stand-in account has no server: its report goes nowhere (an
        // address the channel refuses) and is kept apart from a real one.
        if (options.app.serverUrl.empty()) Define::SetServerUrl("http://no-server.invalid");
        // Replaces the folder WireServices gave to TarnWWW. A data folder /data gives
        // /data/dev-round; with no data folder the path stays empty and nothing is created.
        devFolder = app.DataFolder().empty() ? "" : app.DataFolder() + "/dev-round";
        std::error_code ignored;
        if (!devFolder.empty()) std::filesystem::create_directories(devFolder, ignored);
        TarnWWW::Instance().SetDataFolder(devFolder);
    } else if (options.room || options.cards || options.autoDaub) {
        // Stops the start instead of quietly ignoring the options. An auto-daub count of 0 passes,
        // since it cannot be told from the option being left out.
        std::fprintf(stderr, "quillmoor: --room, --cards and --auto-daub are for --scene %s\n",
                     Define::SCENE_GAME);
        return 2;
    }
    if (!app.Scenes().LoadScene(first)) {
        std::fprintf(stderr, "quillmoor: no scene named %s\n", first.c_str());
        return 2;
    }

    if (options.showFps)
        app.GetWorld().ServiceLayer().CreateChild("FPSDisplay")->AddComponent<FPSDisplay>();
    KeyboardFocus::Instance(app.GetWorld());
    // One node carries the parts that belong to no single scene: the report resender, the link
    // manager and the bots.
    engine::Node* automation = app.GetWorld().ServiceLayer().CreateChild("Automation");
    // Left out of a development round, whose reports are not meant to reach a server. The resender
    // announces its work only when a bot is playing.
    if (!devRound) automation->AddComponent<ReportResender>()->announce = options.autoplay;
    // links is null when WireServices returned without platform services, and then no link manager
    // is made.
    if (!devRound && DynamicLinkManager::links) {
        automation->AddComponent<DynamicLinkManager>();
        // It lives on the automation node from the first frame; start-up
        // only reports it, instead of warning that it is missing.
        StartupServices::touchDynamicLinkManager = [] {};
    }
    if (options.autoplay) {
        if (!app.Headless()) {
            std::fprintf(stderr,
                         "quillmoor: --autoplay taps through the headless input; add --headless\n");
            return 2;
        }
        // Exactly one kind of bot is chosen, in this order: a development round gets the RoundBot,
        // a social script the SocialBot, and anything else the RoadBot. A social script given
        // along with a development round is therefore not played.
        if (devRound) {
            // The round folder's bot, up to the reward popup.
            autoplay::BotOptions bot;
            // Ends the run by itself once the round is over, as there is no lobby to go back to.
            bot.quitWhenFinished = true;
            bot.miniShopBuy = options.autoplayMiniShop;
            autoplay::RoundBot::AttachTo(*automation, bot)->onFinished =
                [](const std::string& line) {
                    std::printf("%s\n", line.c_str());
                    // Output to a pipe or file is buffered, so without the flush a waiting reader
                    // would see the line only later.
                    std::fflush(stdout);
                };
        } else if (!options.autoplaySocial.empty()) {
            // SetScript returns false for steps it cannot read, and the run then ends before a
            // single step is played.
            if (!automation->AddComponent<SocialBot>()->SetScript(options.autoplaySocial)) {
                std::fprintf(stderr,
                             "quillmoor: --autoplay-social: steps are send:ID or collect:ID\n");
                return 2;
            }
        } else {
            // Without --seed the bot still starts from seed 1, while the game's own Random was
            // left unseeded above. Repeating a whole run therefore needs --seed.
            RoadBot* road = automation->AddComponent<RoadBot>(options.app.seed.value_or(1));
            road->maxRounds = options.autoplayRounds;
            road->buyProduct = options.autoplayBuy;
            // Inverted: the option asks for a cancelled purchase, while the bot's field says
            // whether to pay.
            road->payWhenAsked = !options.autoplayBuyCancel;
            road->stopInLobby = options.autoplayStopInLobby;
            road->buyOffers = options.autoplayOffers;
            road->extraRounds = options.autoplayExtraRounds;
            road->buySuperSpin = options.autoplaySuperSpin;
            if (road->Rounds()) road->Rounds()->holdAtReward = options.holdAtReward;
            // The mini shop choice belongs to the RoundBot, so it is set on the one found on this
            // node, and skipped if there is none.
            if (auto* bot = automation->GetComponent<autoplay::RoundBot>())
                bot->Options().miniShopBuy = options.autoplayMiniShop;
        }
    }
    // Returns only when the game stops, and its result becomes the exit code.
    const int code = app.Run();
    engine::LogInfo("Stopped after ", app.GetWorld().GetClock().GameTime(), " s of game time",
                    app.QuitRequested() ? " (quit)" : "");
    automation = nullptr;
    services.reset();
    UnwireServices();
    // Removes the development round's reports so that they do not pile up in the data folder. An
    // error while removing them does not change the exit code.
    if (!devFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(devFolder, ignored);
    }
    return code;
}

}  // namespace quill
