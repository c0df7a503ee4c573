#pragma once
// A bot for the social screens, headless: signs in with the social service,
// then in the lobby runs its script of steps, each on a freshly opened social
// popup, and prints what it saw and the balance the server answered:
//   send:ID      taps Send on the friend with that social id
//   collect:ID   taps Collect on that friend's gift
//   invite:ID    taps Collect on the invite bonus that friend's acceptance earned
//   wait-invite  waits until an invite this game received is accepted
//   guest        (first) signs in as a guest instead
//   connect      connects through the be-social popup, back to a lobby
// and quits. Lines start with "social: ".
#include <string>
#include <vector>

#include "engine/node/Component.h"

namespace engine {
class App;
}

namespace quill {

class LobbyScene;
class SocialPopup;
class SocialCell;

class SocialBot : public engine::Component {
  public:
    // False with nothing kept when the script does not read.
    bool SetScript(const std::string& script);

    void Update(double dt) override;

  private:
    struct Action {
        std::string verb, id;
    };
    bool Step(engine::App& app);
    bool Connect(engine::App& app, LobbyScene& lobby);
    // Two invites in a row from the invite popup.
    bool Share(engine::App& app, LobbyScene& lobby);
    SocialCell* FindCell(const std::string& id, bool invite) const;
    void Finish(engine::App& app, const std::string& why);

    std::vector<Action> _actions;
    std::size_t _next = 0;
    SocialPopup* _popup = nullptr;
    int _phase = 0;     // 0 open, 1 wait for cells, 2 wait for the answer
    double _since = 0;  // real seconds
    double _nextAt = 0;
    bool _loginTapped = false;
    bool _stopped = false;
};

}  // namespace quill
