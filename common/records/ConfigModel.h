#pragma once
// Server configuration (member `config`).
#include <string>

namespace quill {

struct ConfigModel {
    ConfigModel();

    int collectionBonusMultiplier = 10;
    int dailyBonusDefault = 30;
    bool isForceUpdate = false;
    std::string updateVersion = "0";
    std::string updateUrl;  // starts as the game's store page
    int videoAdsTicketCount = 3;
    bool useAppleId = false;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("collectionBonusMultiplier", s.collectionBonusMultiplier);
        v("dailyBonusDefault", s.dailyBonusDefault);
        v("isForceUpdate", s.isForceUpdate);
        v("updateVersion", s.updateVersion);
        v("updateUrl", s.updateUrl);
        v("videoAdsTicketCount", s.videoAdsTicketCount);
        v("useAppleId", s.useAppleId);
    }
};

}  // namespace quill
