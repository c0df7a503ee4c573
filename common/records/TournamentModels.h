/*
 * Holds tournament data as plain records, each pairing names with members once in Fields. A
 * visitor V is called with each name and a reference to the member, so the same list can serve
 * reading and writing. Round records nest in the user and tournament records, and user records in
 * the tournament and the leaderboard, so a visitor has to handle vectors of records as well as
 * numbers, text and times. A member left out of Fields is not visited and keeps its default.
 */
#pragma once
// The tournament records (members `tournament`, `tournamentUserReward`,
// `tournamentSummary`, `leaderboard`).
#include <string>
#include <vector>

#include "common/util/DateTime.h"

namespace quill {

struct TournamentRecordModel {
    int score = 0;
    int card = 0;  // cards played in that round

    // SELF deduces as const for a read-only record and as non-const otherwise, so one list covers
    // both.
    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("score", s.score);
        v("card", s.card);
    }
};

struct TournamentUserModel {
    std::string facebookId;
    int level = 0;
    int rank = 0;
    int bestScore = 0;
    int avatar = 0;
    std::string name;
    std::vector<TournamentRecordModel> bestRecord;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("facebookId", s.facebookId);
        v("level", s.level);
        v("rank", s.rank);
        v("bestScore", s.bestScore);
        v("avatar", s.avatar);
        v("name", s.name);
        v("bestRecord", s.bestRecord);
    }
};

struct TournamentModel {
    int tournamentId = 0;
    // 0001-01-01 until filled, so an unset time compares as long past rather than upcoming.
    DateTime startTime = MinDateTime();
    DateTime endTime = MinDateTime();  // after it the tournament is being calculated
    DateTime nextStartTime = MinDateTime();
    std::vector<TournamentRecordModel> record;  // the player's rounds, at most 4
    std::vector<TournamentRecordModel> bestRecord;
    int bestScore = 0;
    int rank = 0;
    std::vector<TournamentUserModel> topRank;

    // V must take DateTime here, besides int and vectors of records.
    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("tournamentId", s.tournamentId);
        v("startTime", s.startTime);
        v("endTime", s.endTime);
        v("nextStartTime", s.nextStartTime);
        v("record", s.record);
        v("bestRecord", s.bestRecord);
        v("bestScore", s.bestScore);
        v("rank", s.rank);
        v("topRank", s.topRank);
    }
};

struct TournamentRewardModel {
    int id = 0;  // sent back as `rewardId`
    int rank = 0;
    int ticket = 0;
    int coin = 0;
    int chest = 0;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("id", s.id);
        v("rank", s.rank);
        v("ticket", s.ticket);
        v("coin", s.coin);
        v("chest", s.chest);
    }
};

struct TournamentSummaryModel {
    int tournamentId = 0;
    int coinScore = 0;
    int daubScore = 0;
    int bingoScore = 0;
    int totalScore = 0;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("tournamentId", s.tournamentId);
        v("coinScore", s.coinScore);
        v("daubScore", s.daubScore);
        v("bingoScore", s.bingoScore);
        v("totalScore", s.totalScore);
    }
};

struct TournamentLeaderboardModel {
    int rankMax = 0;  // number of ranked players
    // Same user record as in topRank, each user carrying a bestRecord list of their own.
    std::vector<TournamentUserModel> rankUsers;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("rankMax", s.rankMax);
        v("rankUsers", s.rankUsers);
    }
};

}  // namespace quill
