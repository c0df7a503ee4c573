#pragma once
// A picture component that shows a player's social profile picture. The
// default avatar shows at once and stays whenever the picture cannot be had:
// no address, a failed download, a file that does not decode. Loads across
// all components are limited to MAX_LOADING at a time; the rest wait their
// turn. Remote pictures go through the shared picture cache (TarnWWW).
#include <functional>
#include <memory>
#include <string>

#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class Picture;
}

namespace quill {

class TarnPicture : public engine::Component {
  public:
    static constexpr int MAX_LOADING = 5;
    // Loads in progress across all picture components.
    static inline int loadingCount = 0;

    // Where a social id's picture address comes from when no server answer
    // gave one (GameData::PictureUrlOf); unset: the social sign-in service's.
    // Answers "" when there is none.
    using UrlSource =
        std::function<void(const std::string& socialId, std::function<void(const std::string&)>)>;
    static inline UrlSource urlSource;
    // The development server's square picture of a social id; "" for an id
    // that is not plain letters, digits, '-' and '_' (2 to 64 of them).
    static std::string DevServerPictureUrl(const std::string& serverBase,
                                           const std::string& socialId);

    // The id's picture once it has loaded; the default avatar until then.
    void SetFacebookPicture(const std::string& socialId);
    // A local picture at once, ending any load.
    void SetPictureWithSprite(const std::string& resource);
    void CancelLoad();
    bool IsLoading() const { return _loading; }
    // What the last finished load ended with.
    bool LastLoadFailed() const { return _failed; }

    void OnDisable() override { CancelLoad(); }
    void OnDestroy() override { CancelLoad(); }

    // A picture from an address: "file://" paths are read, http(s) through the
    // cache; done(nullptr) on any failure.
    static void Fetch(const std::string& url,
                      std::function<void(std::shared_ptr<engine::Picture>)> done);

  private:
    engine::Routine coLoad(std::string socialId);
    void ShowDefault();
    void Show(const std::shared_ptr<engine::Picture>& picture);

    bool _loading = false;
    bool _failed = false;
    std::shared_ptr<int> _ticket;  // the current load's mark; replaced when it is dropped
};

}  // namespace quill
