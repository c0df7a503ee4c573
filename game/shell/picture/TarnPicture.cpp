/*
 * Loads profile pictures in steps: wait for a free slot, find the address, fetch the file, decode
 * it and show it. Each load owns a ticket that its callbacks watch weakly; dropping the ticket
 * makes late answers harmless, though a running download is not stopped. The slot count is shared
 * by all components, so each load that took a slot must give it back through CancelLoad.
 */
#include "game/shell/picture/TarnPicture.h"

#include <utility>

#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/resource/Resources.h"
#include "engine/resource/SvgRasterizer.h"
#include "engine/routine/Waits.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "game/net/PictureCache.h"
#include "game/net/TarnWWW.h"
#include "game/shell/SpritePool.h"
#include "game/shell/login/SocialAccount.h"
#include "platform/social/SocialLogin.h"

namespace quill {

namespace {

constexpr const char* FILE_SCHEME = "file://";

// Tries the address from the server's answers, then urlSource, then the sign-in service. The
// callback may run before this returns, and it gets an empty string when no service is set.
void AskUrl(const std::string& socialId, std::function<void(const std::string&)> done) {
    // The server names the pictures of the people it lists; the id only
    // stands in for an address when no answer gave one.
    platform::SocialLogin* social = SocialAccount::Get();
    // The signed-in user's id goes along with the lookup, or an empty one without a token.
    const auto token = social ? social->CurrentAccessToken() : std::nullopt;
    const std::string given =
        GameData::Instance().PictureUrlOf(socialId, token ? token->userId : std::string());
    if (!given.empty()) {
        done(given);
        return;
    }
    if (TarnPicture::urlSource) {
        TarnPicture::urlSource(socialId, std::move(done));
        return;
    }
    if (!social) {
        done("");
        return;
    }
    social->FetchProfilePictureUrl(socialId, std::move(done));
}

// The server hands out promotion pictures as SVG; everything else is PNG.
std::shared_ptr<engine::Picture> LoadCached(const std::string& path) {
    constexpr std::string_view SVG = ".svg";
    // The length is tested first, as the subtraction would wrap round for a path shorter than four
    // characters. For "pic.svg" the comparison starts at 7 - 4 = 3.
    if (path.size() < SVG.size() || path.compare(path.size() - SVG.size(), SVG.size(), SVG) != 0)
        return engine::Resources::LoadPngFile(path);
    engine::PixelImage pixels;
    engine::Vec2 size;
    std::string error;
    // A drawing that rasterizes to no pixels counts as unreadable too.
    if (!engine::SvgRasterizer::Rasterize(path, 1, pixels, size, error) || pixels.Empty()) {
        engine::LogError("TarnPicture: unreadable picture ", path, ": ", error);
        return nullptr;
    }
    return engine::Picture::FromPixels(std::move(pixels));
}

}  // namespace

std::string TarnPicture::DevServerPictureUrl(const std::string& serverBase,
                                             const std::string& socialId) {
    // The id becomes part of a path, so slashes, dots and query signs are refused. An id "ab_1"
    // gives the base followed by "/dev/pictures/ab_1_square.png".
    if (serverBase.empty() || socialId.size() < 2 || socialId.size() > 64) return "";
    for (char c : socialId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return "";
    }
    return serverBase + "/dev/pictures/" + socialId + "_square.png";
}

void TarnPicture::Fetch(const std::string& url,
                        std::function<void(std::shared_ptr<engine::Picture>)> done) {
    if (url.rfind(FILE_SCHEME, 0) == 0) {
        done(LoadCached(url.substr(std::char_traits<char>::length(FILE_SCHEME))));
        return;
    }
    const std::string folder = TarnWWW::Instance().DataFolder();
    // The download reports only success or failure, so the cache path is worked out beforehand and
    // kept for the callback.
    auto path = PictureCache::PathFor(folder, url);
    if (url.empty() || !path) {
        done(nullptr);
        return;
    }
    TarnWWW::Instance().PreloadTexture(
        url, [path = *path, done](bool ok) { done(ok ? LoadCached(path) : nullptr); });
}

// The old load is dropped before the new one starts, so a reused component cannot end up with the
// previous player's picture. Stopping the routines also removes a load still waiting for a slot.
void TarnPicture::SetFacebookPicture(const std::string& socialId) {
    CancelLoad();
    ShowDefault();
    StopAllRoutines();
    StartRoutine(coLoad(socialId));
}

void TarnPicture::SetPictureWithSprite(const std::string& resource) {
    CancelLoad();
    StopAllRoutines();
    if (auto* image = GetNode().GetComponent<engine::Image>()) image->SetPicture(resource);
}

// Calling this again does no harm: _loading guards the count, so a slot is returned once. A load
// still waiting has taken none.
void TarnPicture::CancelLoad() {
    _ticket.reset();
    if (!_loading) return;
    _loading = false;
    --loadingCount;
}

engine::Routine TarnPicture::coLoad(std::string socialId) {
    // A slot frees when any load ends, so every picture gets its turn.
    co_await engine::WaitUntil([] { return loadingCount < MAX_LOADING; });
    // Nothing suspends between the check above and the increment, so two waiting routines cannot
    // both take the last slot.
    _loading = true;
    ++loadingCount;
    auto ticket = std::make_shared<int>(0);
    _ticket = ticket;
    // The callbacks must not hold the ticket strongly, or dropping _ticket would no longer expire
    // the mark.
    std::weak_ptr<int> mark = ticket;
    auto finish = [this, mark](std::shared_ptr<engine::Picture> picture) {
        // Cancelled, replaced or destroyed meanwhile: the picture is nobody's.
        if (mark.expired()) return;
        // The slot is freed on success and failure alike, before the picture is shown.
        CancelLoad();
        _failed = picture == nullptr;
        if (picture)
            Show(picture);
        else
            engine::LogWarning("TarnPicture: no picture, the default avatar stays");
    };
    AskUrl(socialId, [mark, finish](const std::string& url) {
        // Checked before fetching, so a load cancelled during the address lookup starts no
        // download.
        if (mark.expired()) return;
        if (url.empty()) {
            finish(nullptr);
            return;
        }
        Fetch(url, finish);
    });
}

void TarnPicture::ShowDefault() {
    // Without a sprite pool or avatars the node keeps what it shows.
    const SpritePool* pool = SpritePool::Existing();
    if (pool && !pool->spAvatars.empty()) pool->spAvatars[0].ApplyTo(&GetNode());
}

void TarnPicture::Show(const std::shared_ptr<engine::Picture>& picture) {
    if (auto* image = GetNode().GetComponent<engine::Image>()) image->SetPicture(picture);
}

}  // namespace quill
