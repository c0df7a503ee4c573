#pragma once
// The lobby ("Scene_Lobby"): the carousel of classic rooms, the buttons
// around it, three countdowns, the inbox badge, and on every entry the popup
// chain — steps 0 to 11, each opening its popup only when its condition
// holds, the next step 0.2 s of real time after that popup closes.
//
// Positions of the carousel are horizontal offsets in layout units: the card
// in view sits at 0, the ones before it at -1000, the ones after at +1000.
#include <optional>
#include <string>
#include <vector>

#include "common/records/Enums.h"
#include "engine/input/PointerHandlers.h"
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class Node;
}

namespace quill {

class ThemeThumbnail;

class LobbyScene : public engine::Component {
  public:
    static constexpr const char* THEME_THUMBNAIL = "THEME_THUMBNAIL";
    static constexpr float CARD_SPACING = 1000;
    static constexpr double SECONDS_PER_UNIT = 0.0005;
    static constexpr float SWIPE_PIXELS = 200;
    static constexpr float RUBBER_BAND_UNITS = 240;
    static constexpr float RUBBER_BAND_FACTOR = 0.1f;
    // A release this fast (layout units per second) carries one room per
    // step of it; slower swipes page by the 200-pixel rule alone.
    static constexpr float FLING_UNITS_PER_ROOM = 1500;
    // Only the finger's last moments count towards its speed.
    static constexpr double FLING_WINDOW = 0.1;
    // A fling over several rooms settles within this, however far it went.
    static constexpr double FLING_MAX_SECONDS = 0.8;
    static constexpr double CHAIN_DELAY = 0.2;
    static constexpr int LAST_STEP = 11;

    engine::Node* uiPopup = nullptr;
    std::vector<ThemeThumbnail*> themes;
    engine::Node* txtPayoutExp = nullptr;
    engine::Node* txtPayoutCoin = nullptr;
    engine::Node* txtPayoutTicket = nullptr;
    engine::Node* themesContainer = nullptr;
    engine::Node* rtButtonLeft = nullptr;
    engine::Node* rtButtonRight = nullptr;
    engine::Node* btnBundleShop = nullptr;
    engine::Node* btnComboShop = nullptr;
    engine::Node* btnVideoAds = nullptr;
    engine::Node* objInboxCountBg = nullptr;
    engine::Node* txtInboxCount = nullptr;
    engine::Node* txtWheelTime = nullptr;
    engine::Node* txtBundlePromotionTime = nullptr;
    engine::Node* txtComboPromotionTime = nullptr;
    engine::Node* btnTournament = nullptr;
    engine::Node* tournamentLocker = nullptr;
    engine::Node* txtTournamentUnlock = nullptr;
    engine::Node* tournamentTimePlate = nullptr;
    engine::Node* txtTournamentTime = nullptr;

    // The lobby that is running, nullptr once its scene has gone.
    static LobbyScene* Live();
    // "{h}:{mm}:{ss}" of a positive time left; hours may pass 24.
    static std::string CountdownText(double seconds);

    // Without a signed-in player the lobby leaves at once for start-up.
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Left / A and Right / D page the carousel while no popup is open.
    void Update(double dt) override;
    ~LobbyScene() override;

    void InitThemeContainer(ThemeMode mode);
    void SetThemeIndex(int index, bool isAnimate);
    int ThemeIndex() const { return _themeIndex; }
    int ThemeCount() const { return _themeCount; }
    void PreviousTheme();
    void NextTheme();

    // Drag events of the carousel and its cards.
    void OnDrag(const engine::PointerEventData& e);
    void OnDragEnd(const engine::PointerEventData& e);
    // The same in numbers: a move of the cards in layout units, and the end
    // of a swipe, press x minus release x in screen pixels, with the finger's
    // speed at release in layout units per second (positive towards the
    // next room).
    void DragBy(float units);
    void ReleaseDrag(float pixels, float unitsPerSecond = 0);

    void DrawUI(int step);
    void RefreshInboxCount();

    void OnClickMe();
    void ShowShopPopup(int tab);
    void OnClickTournament();
    // Shut below the tournament room's level; once open, the time left of the
    // tournament last fetched, hidden when none is known or it has ended.
    void DrawTournamentButton();
    // The tournament's end time for the button's countdown, asked at every
    // entry once the room is open, so it shows before any tournament visit.
    void RequestTournamentTime();
    void ShowSettingPopup();
    void ShowSocialPopup();
    void ShowSocialInvitePopup();
    void OnClickDailyWheel();
    void OnClickBundlePromotion();
    void OnClickComboPromotion();
    void OnClickVideoAds();

  private:
    engine::Routine coTimer();
    void OpenChained(int step, bool opened);
    void ContinueAfter(int step);
    bool IsMoving(int index) const;
    void ShowPromotionTime(PromotionType type, engine::Node* button, engine::Node* label);
    void PlaceCard(int index, float x);

    int _themeIndex = 0;
    int _themeCount = 0;
    bool _leaving = false;
    std::vector<engine::TweenPtr> _moves;
    // The promotions whose buttons the chain showed (their countdowns run).
    std::optional<int> _bundlePromotionId;
    std::optional<int> _comboPromotionId;
    // The drag under way: where its press was and the last x seen (pixels).
    bool _dragging = false;
    engine::Vec2 _dragPress;
    float _dragLastX = 0;
    // Recent pointer x (pixels) by real time, for the speed at release.
    struct DragSample {
        double at;
        float x;
    };
    std::vector<DragSample> _dragSamples;
    double Now();
    float ReleaseSpeed(float releaseX);
    static float ScreenToUnits();
};

}  // namespace quill
