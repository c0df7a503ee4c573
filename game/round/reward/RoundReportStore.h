#pragma once
// The round report kept on the device until the server has accepted it, so
// a round is never lost to a closed app or a dead battery: the reward popup
// keeps it before the first send and drops it once accepted; the next start
// sends a kept one again right after login. The server credits a round once
// however often it hears of it.
//
// One report at most, as one JSON file in the app's data folder, replaced
// atomically: a newer round's report replaces it, since the server credits
// only the account's last started round anyway.
#include <functional>
#include <optional>
#include <string>

#include "common/wire/ApiRequest.h"

namespace quill {

class RoundReportStore {
public:
    static constexpr const char* FILE_NAME = "round_report.json";

    // The store in a data folder; an empty folder keeps nothing.
    explicit RoundReportStore(std::string folder) : _folder(std::move(folder)) {}
    // The running app's data folder (the request channel's, else the app's).
    static RoundReportStore Default();

    // False (logged) when it could not be written; the old file stays.
    bool Keep(const api::ApiRequest& report) const;
    // The kept report; empty when there is none or the file is unreadable.
    std::optional<api::ApiRequest> Load() const;
    void Clear() const;
    std::string Path() const;

    enum class Resend { Nothing, Accepted, Refused, Failed, OtherPlayer };
    // Login's step once GameData holds the signed-in player: sends a report
    // kept for this player. Accepted: its answer is applied and the report
    // dropped. Refused (the server read it and said no, which it will keep
    // saying): dropped. Failed (no answer): kept for the next start.
    // A report of another account waits for that account.
    static void ResendPending(std::function<void(Resend)> done = nullptr);
    void ResendPendingFrom(std::function<void(Resend)> done) const;

private:
    std::string _folder;
};

}  // namespace quill
