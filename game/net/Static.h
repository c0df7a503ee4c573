#pragma once
// References that live for the whole run.

namespace quill {

class LobbyScene;
class GameScene;

struct Static {
    // Set when the lobby scene starts; cleared by it when it goes.
    static inline LobbyScene* lobbyScene = nullptr;
    // Set when the round scene opens; cleared by it when it goes.
    static inline GameScene* gameScene = nullptr;
    // Times the lobby scene has started since launch.
    static inline int lobbyCount = 0;
    // The rewarded-video ticket offer was shown since launch.
    static inline bool didAdsTicketShow = false;
};

}  // namespace quill
