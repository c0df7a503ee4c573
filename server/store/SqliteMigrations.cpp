/*
 * Holds the SQLite schema as an ordered list of steps, each with a version number, a title and the
 * SQL that makes the change. Nothing is executed here; the caller gets the list and runs it. The
 * order matters because later steps build on earlier ones: the tables of steps 2 to 7 refer to
 * accounts from step 1, tournament_rounds also refers to rounds, and step 8 fills its buckets from
 * the entries table of step 3. After step 8 the database keeps those buckets itself through
 * triggers, so code that writes entries does not update them.
 */
#include "server/store/Migrations.h"

namespace quill::server {

// Versions run from 1 to 8 without a gap, and a schema change belongs in a new step at the end.
// Editing a step does nothing for a database that already took it, and would leave it different
// from a new one. The CREATE statements have no IF NOT EXISTS, so running a step twice on one
// database fails at its first table. A column added later to a filled table needs a default if it
// is NOT NULL, since SQLite must have a value for the rows already there. SQLite enforces the
// REFERENCES clauses only on connections where foreign_keys is switched on.
const std::vector<Migration>& SqliteMigrations() {
    // Several rules live in the tables themselves. The CHECKs stop an overdraft: taking 50 from a
    // coin of 30 would store -20, so the statement fails. Ledger deltas have no such check and may
    // be negative, but a repeated idempotency_key is refused. The unique indexes on accounts cover
    // rows with deleted_at = 0, so a deleted account frees its device or facebook id for a new
    // row. A tournament round starts at score -1, which keeps an unscored round apart from one
    // that scored 0. The partial indexes on settled = 0 and collected_at = 0 help only queries
    // that state that condition.
    static const std::vector<Migration> steps = {
        {1, "accounts, sessions, ledger, rounds, collections, inbox", R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    provider INTEGER NOT NULL,
    device_id TEXT NOT NULL DEFAULT '',
    facebook_id TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL DEFAULT '',
    avatar INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 1,
    exp INTEGER NOT NULL DEFAULT 0 CHECK (exp >= 0),
    coin INTEGER NOT NULL DEFAULT 0 CHECK (coin >= 0),
    ticket INTEGER NOT NULL DEFAULT 0 CHECK (ticket >= 0),
    keys INTEGER NOT NULL DEFAULT 0 CHECK (keys >= 0),
    item_coin INTEGER NOT NULL DEFAULT 0 CHECK (item_coin >= 0),
    item_chest INTEGER NOT NULL DEFAULT 0 CHECK (item_chest >= 0),
    item_single_daub INTEGER NOT NULL DEFAULT 0 CHECK (item_single_daub >= 0),
    item_double_daub INTEGER NOT NULL DEFAULT 0 CHECK (item_double_daub >= 0),
    item_bomb INTEGER NOT NULL DEFAULT 0 CHECK (item_bomb >= 0),
    item_instant_bingo INTEGER NOT NULL DEFAULT 0 CHECK (item_instant_bingo >= 0),
    bingo_count INTEGER NOT NULL DEFAULT 0,
    tutorial INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    level_bonus_at INTEGER NOT NULL DEFAULT 0,
    wheel_bonus_at INTEGER NOT NULL DEFAULT 0,
    calendar_bonus_at INTEGER NOT NULL DEFAULT 0,
    calendar_day INTEGER NOT NULL DEFAULT 0,
    ads_day INTEGER NOT NULL DEFAULT 0,
    ads_count INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX accounts_guest_device ON accounts(device_id)
    WHERE provider = 0 AND device_id <> '' AND deleted_at = 0;
CREATE UNIQUE INDEX accounts_facebook ON accounts(facebook_id)
    WHERE facebook_id <> '' AND deleted_at = 0;

CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_account ON sessions(account_id);

CREATE TABLE ledger (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    reason TEXT NOT NULL,
    idempotency_key TEXT NOT NULL UNIQUE,
    d_coin INTEGER NOT NULL, d_ticket INTEGER NOT NULL, d_keys INTEGER NOT NULL,
    d_item_coin INTEGER NOT NULL, d_item_chest INTEGER NOT NULL,
    d_item_single_daub INTEGER NOT NULL, d_item_double_daub INTEGER NOT NULL,
    d_item_bomb INTEGER NOT NULL, d_item_instant_bingo INTEGER NOT NULL,
    d_exp INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX ledger_account ON ledger(account_id, id);

CREATE TABLE rounds (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    theme_id INTEGER NOT NULL,
    card_count INTEGER NOT NULL,
    auto_daub_count INTEGER NOT NULL,
    started_at INTEGER NOT NULL,
    reported_at INTEGER NOT NULL DEFAULT 0,
    report_digest TEXT NOT NULL DEFAULT ''
);
CREATE INDEX rounds_account ON rounds(account_id, id);

CREATE TABLE collections (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    theme_id INTEGER NOT NULL,
    pieces TEXT NOT NULL,
    PRIMARY KEY (account_id, theme_id)
);

CREATE TABLE inbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    type INTEGER NOT NULL,
    from_facebook_id TEXT NOT NULL DEFAULT '',
    coin INTEGER NOT NULL DEFAULT 0,
    ticket INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    collected_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX inbox_account ON inbox(account_id, collected_at);
)sql"},
        {2, "store purchases", R"sql(
CREATE TABLE purchases (
    order_id TEXT PRIMARY KEY,
    purchase_token TEXT NOT NULL UNIQUE,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    product_id TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX purchases_account ON purchases(account_id);
)sql"},
        {3, "tournaments: entries, rounds, rewards", R"sql(
CREATE TABLE tournament_entries (
    tournament_id INTEGER NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    best_score INTEGER NOT NULL DEFAULT 0,
    best_records TEXT NOT NULL DEFAULT '',
    rounds_started INTEGER NOT NULL DEFAULT 0,
    extra_rounds INTEGER NOT NULL DEFAULT 0,
    settled INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (tournament_id, account_id)
);
-- Ranks are counted on this index: the entries ahead of a score.
CREATE INDEX tournament_entries_rank ON tournament_entries(tournament_id, best_score DESC, account_id);
CREATE INDEX tournament_entries_unsettled ON tournament_entries(account_id, tournament_id) WHERE settled = 0;

CREATE TABLE tournament_rounds (
    round_id INTEGER PRIMARY KEY REFERENCES rounds(id),
    tournament_id INTEGER NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    cards INTEGER NOT NULL,
    score INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX tournament_rounds_player ON tournament_rounds(tournament_id, account_id);

CREATE TABLE tournament_rewards (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    tournament_id INTEGER NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    rank INTEGER NOT NULL,
    ticket INTEGER NOT NULL,
    coin INTEGER NOT NULL,
    chest TEXT NOT NULL,
    collected_at INTEGER NOT NULL DEFAULT 0,
    UNIQUE (tournament_id, account_id)
);
CREATE INDEX tournament_rewards_waiting ON tournament_rewards(account_id, id) WHERE collected_at = 0;
)sql"},
        {4, "gifts sent, invites", R"sql(
CREATE TABLE gifts_sent (
    sender_id INTEGER NOT NULL REFERENCES accounts(id),
    target_id INTEGER NOT NULL REFERENCES accounts(id),
    utc_day INTEGER NOT NULL,
    PRIMARY KEY (sender_id, utc_day, target_id)
);
CREATE TABLE invites (
    invitee_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    inviter_id INTEGER NOT NULL REFERENCES accounts(id),
    created_at INTEGER NOT NULL
);
)sql"},
        {5, "promotion offers bought", R"sql(
CREATE TABLE promotion_owns (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    offer_id TEXT NOT NULL,
    own INTEGER NOT NULL,
    PRIMARY KEY (account_id, offer_id)
);
)sql"},
        {6, "stored social friends", R"sql(
CREATE TABLE social_friends (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    friend_account_id INTEGER NOT NULL REFERENCES accounts(id),
    PRIMARY KEY (account_id, friend_account_id)
);
)sql"},
        {7, "short invite links", R"sql(
CREATE TABLE short_links (
    code TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id),
    created_at INTEGER NOT NULL
);
)sql"},
        {8, "tournament score buckets", R"sql(
-- Ranked entries per 1024 points of best score, kept by the triggers in the
-- transaction that changes the score: a rank sums the buckets above and
-- counts only its own bucket in the rank index.
CREATE TABLE tournament_score_buckets (
    tournament_id INTEGER NOT NULL,
    bucket INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (tournament_id, bucket)
) WITHOUT ROWID;
INSERT INTO tournament_score_buckets (tournament_id, bucket, players)
    SELECT tournament_id, best_score >> 10, COUNT(*) FROM tournament_entries
    WHERE best_score > 0 GROUP BY tournament_id, best_score >> 10;
CREATE TRIGGER tournament_entries_bucket_in AFTER INSERT ON tournament_entries
WHEN NEW.best_score > 0 BEGIN
    INSERT INTO tournament_score_buckets (tournament_id, bucket, players)
        VALUES (NEW.tournament_id, NEW.best_score >> 10, 1)
        ON CONFLICT (tournament_id, bucket) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER tournament_entries_bucket_move AFTER UPDATE OF best_score, tournament_id
ON tournament_entries
WHEN (CASE WHEN OLD.best_score > 0 THEN OLD.best_score >> 10 END) IS NOT
     (CASE WHEN NEW.best_score > 0 THEN NEW.best_score >> 10 END)
  OR OLD.tournament_id <> NEW.tournament_id BEGIN
    UPDATE tournament_score_buckets SET players = players - 1
        WHERE OLD.best_score > 0 AND tournament_id = OLD.tournament_id
        AND bucket = OLD.best_score >> 10;
    INSERT INTO tournament_score_buckets (tournament_id, bucket, players)
        SELECT NEW.tournament_id, NEW.best_score >> 10, 1 WHERE NEW.best_score > 0
        ON CONFLICT (tournament_id, bucket) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER tournament_entries_bucket_out AFTER DELETE ON tournament_entries
WHEN OLD.best_score > 0 BEGIN
    UPDATE tournament_score_buckets SET players = players - 1
        WHERE tournament_id = OLD.tournament_id AND bucket = OLD.best_score >> 10;
END;
)sql"},
    };
    // In step 8 a score of 3000 is in bucket 2 (3000 >> 10) and 3500 in bucket 3, so that change
    // moves one player; 3000 to 3050 stays in bucket 2 and the move trigger does not fire. From 0
    // to 500 the old side is NULL, and IS NOT, unlike <>, still sees a difference. Emptied buckets
    // remain with players 0, so sum players and do not count rows. Change scores with UPDATE or an
    // upsert: INSERT OR REPLACE drops the old row without the delete trigger unless
    // recursive_triggers is on, leaving its bucket one too high.
    return steps;
}

}  // namespace quill::server
