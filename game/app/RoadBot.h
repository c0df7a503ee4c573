#pragma once
// Plays the whole road against a server the way a person would, through the
// real input path: the guest button at login, the lobby's popup chain (each
// popup's collect, spin, continue or close button, else the back key), the
// room in view, card selection (a card count the tickets allow, auto-daub
// now and then), the practice round a new account is offered (following its
// pointing hand), the round itself (the round folder's bot), the reward popup and
// whatever follows, round after round. Once the tournament room is open it
// visits the tournament lobby first and plays its rounds there, typing a name
// when asked for one. Out of tickets it buys a ticket pack (a few times at
// most), then stops the app. Offered a video at card selection (short of
// tickets), it watches it to the end.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/node/Component.h"

namespace engine {
class App;
}

namespace quill {

class AdsPopup;
class NickNamePopup;
class RoundPlayer;
class ShopPopup;
class TarnPopup;

class RoadBot : public engine::Component {
  public:
    explicit RoadBot(std::uint64_t seed) : _rng(seed ^ 0x9e3779b97f4a7c15ull), _seed(seed) {}

    // Seconds between two of the bot's steps outside the round.
    double stepSeconds = 0.8;
    // Stop after this many reported rounds (0: never).
    int maxRounds = 0;
    // A store product to buy in the quiet lobby (then stop), paying or
    // cancelling at the store's sheet.
    std::string buyProduct;
    bool payWhenAsked = true;
    // Stop in the quiet lobby once the store holds no pending purchase.
    bool stopInLobby = false;
    // Buy the daily wheel's super spin when it is offered.
    bool buySuperSpin = false;
    // Promotion offers to buy, in order, in their popups (the chain's or
    // opened from the lobby's buttons); then stop in the quiet lobby.
    std::vector<std::string> buyOffers;
    // Extra tournament rounds to buy once the four are played.
    int extraRounds = 0;
    // Typed when asked for a name; empty: the prompt is closed unanswered.
    std::string nickName = "Wren Autoplay";

    void Awake() override;
    void Update(double dt) override;
    void OnDestroy() override;

    RoundPlayer* Rounds() const { return _rounds; }
    bool ReachedLobby() const { return _reachedLobby; }

  private:
    bool Step(engine::App& app);
    bool HandlePopup(engine::App& app, TarnPopup& popup);
    bool AnswerNickName(engine::App& app, NickNamePopup& popup);
    bool Login(engine::App& app);
    bool Lobby(engine::App& app);
    bool CardSelect(engine::App& app);
    bool Tournament(engine::App& app);
    bool TournamentCard(engine::App& app);
    bool TutoCardSelect(engine::App& app);
    // Presses whatever the practice round's hand points at.
    bool TutoGame(engine::App& app);
    void Stop(engine::App& app, const std::string& why);
    bool Buy(engine::App& app);
    // Card selection's offer when tickets are short: plays one video through
    // the popup's play button and waits for the server's credit.
    bool WatchVideo(engine::App& app, AdsPopup& ads);
    bool BuyInShop(engine::App& app, ShopPopup& shop);
    // The next offer of buyOffers, pressed where a player presses it; false
    // when this popup does not hold it.
    bool BuyOffer(engine::App& app, TarnPopup& popup);
    bool OpenOfferPopup(engine::App& app);
    void OfferDone(const std::string& outcome);
    // Out of tickets: buys a ticket pack, with coins when the shop sells one
    // for them, else from the store through its sheet.
    bool Refill();
    void EndRefill();
    static constexpr int MAX_REFILLS = 3;

    std::mt19937_64 _rng;
    std::uint64_t _seed;
    RoundPlayer* _rounds = nullptr;
    double _nextAt = 0;
    bool _reachedLobby = false;
    bool _stopped = false;
    // Taps per popup and button: a button that does nothing is passed over.
    const TarnPopup* _popup = nullptr;
    std::map<std::string, int> _popupTaps;
    int _quietLobbySteps = 0;
    bool _buyStarted = false;
    bool _coinBuy = false;
    bool _coinBuyTapped = false;
    int _purchasesCredited = 0;
    bool _refill = false;
    int _refills = 0;
    int _ticketsBefore = 0;
    // The tournament is visited once per run, its rounds played until none is left.
    bool _tournamentDone = false;
    std::size_t _tournamentRecords = 0;
    int _extraBought = 0;
    bool _roundBuying = false;  // an extra round's purchase under way
    bool _rankingSeen = false;  // the ranking is opened once, before leaving
    int _tutorialStep = 0;      // the practice round's step last pressed
    // Card selection's video offer comes once a run: one video watched.
    bool _videoPlayed = false;
    bool _videoAnswered = false;
    int _ticketsBeforeVideo = 0;
    int _videosCredited = 0;
    // The offer pressed and, once its purchase ends, how it ended.
    bool _offerPressed = false;
    int _offerWaits = 0;
    int _offerOpens = 0;  // the lobby's button pressed for this offer
    std::string _offerOutcome;
    bool _offersGiven = false;  // offers were bought: the bot stops in the lobby after them
};

}  // namespace quill
