/*
 * Supplies the ordered schema steps that set-up in PostgresStorage.cpp applies to a PostgreSQL
 * database. Set-up reads the highest version recorded in schema_migrations, walks this list from
 * the front, and runs and records each step with a higher number. A database at version 5
 * therefore runs 6, 7 and 8, while an empty one runs all eight. A step added with a number at or
 * below the recorded maximum would be skipped on existing databases yet run on new ones, so new
 * steps go at the end with the next number.
 */
#include "server/store/Migrations.h"

namespace quill::server {

// Later steps build on earlier ones: step 3 references the accounts and rounds tables of step 1,
// and step 8 fills its buckets from the tournament_entries of step 3. Set-up runs the pending
// steps in one transaction, so a statement that PostgreSQL refuses inside a transaction block,
// such as CREATE INDEX CONCURRENTLY, cannot be used here. Table names carry no schema, because the
// connection's search_path decides where they are created. The sql raw-string delimiter lets a
// step hold quotes, parentheses and the $$ of a function body unescaped.
const std::vector<Migration>& PostgresMigrations() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. Several rules live in the tables themselves. The CHECKs make a statement fail
    // if it would take a balance below 0. The unique indexes on accounts skip rows with deleted_at
    // set, so a deleted account frees its device or Facebook id for a new one. A ledger
    // idempotency_key is unique across all accounts, not per account, and gifts_sent admits one
    // row per sender, target and day.
    static const std::vector<Migration> steps = {
        {1, "accounts, sessions, ledger, rounds, collections, inbox", R"sql(
CREATE TABLE accounts (
    id BIGSERIAL PRIMARY KEY,
    provider BIGINT NOT NULL,
    device_id TEXT NOT NULL DEFAULT '',
    facebook_id TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL DEFAULT '',
    avatar BIGINT NOT NULL DEFAULT 0,
    level BIGINT NOT NULL DEFAULT 1,
    exp BIGINT NOT NULL DEFAULT 0 CHECK (exp >= 0),
    coin BIGINT NOT NULL DEFAULT 0 CHECK (coin >= 0),
    ticket BIGINT NOT NULL DEFAULT 0 CHECK (ticket >= 0),
    keys BIGINT NOT NULL DEFAULT 0 CHECK (keys >= 0),
    item_coin BIGINT NOT NULL DEFAULT 0 CHECK (item_coin >= 0),
    item_chest BIGINT NOT NULL DEFAULT 0 CHECK (item_chest >= 0),
    item_single_daub BIGINT NOT NULL DEFAULT 0 CHECK (item_single_daub >= 0),
    item_double_daub BIGINT NOT NULL DEFAULT 0 CHECK (item_double_daub >= 0),
    item_bomb BIGINT NOT NULL DEFAULT 0 CHECK (item_bomb >= 0),
    item_instant_bingo BIGINT NOT NULL DEFAULT 0 CHECK (item_instant_bingo >= 0),
    bingo_count BIGINT NOT NULL DEFAULT 0,
    tutorial BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    level_bonus_at BIGINT NOT NULL DEFAULT 0,
    wheel_bonus_at BIGINT NOT NULL DEFAULT 0,
    calendar_bonus_at BIGINT NOT NULL DEFAULT 0,
    calendar_day BIGINT NOT NULL DEFAULT 0,
    ads_day BIGINT NOT NULL DEFAULT 0,
    ads_count BIGINT NOT NULL DEFAULT 0,
    deleted_at BIGINT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX accounts_guest_device ON accounts(device_id)
    WHERE provider = 0 AND device_id <> '' AND deleted_at = 0;
CREATE UNIQUE INDEX accounts_facebook ON accounts(facebook_id)
    WHERE facebook_id <> '' AND deleted_at = 0;

CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    created_at BIGINT NOT NULL,
    expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_account ON sessions(account_id);

CREATE TABLE ledger (
    id BIGSERIAL PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    reason TEXT NOT NULL,
    idempotency_key TEXT NOT NULL UNIQUE,
    d_coin BIGINT NOT NULL, d_ticket BIGINT NOT NULL, d_keys BIGINT NOT NULL,
    d_item_coin BIGINT NOT NULL, d_item_chest BIGINT NOT NULL,
    d_item_single_daub BIGINT NOT NULL, d_item_double_daub BIGINT NOT NULL,
    d_item_bomb BIGINT NOT NULL, d_item_instant_bingo BIGINT NOT NULL,
    d_exp BIGINT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX ledger_account ON ledger(account_id, id);

CREATE TABLE rounds (
    id BIGSERIAL PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    theme_id BIGINT NOT NULL,
    card_count BIGINT NOT NULL,
    auto_daub_count BIGINT NOT NULL,
    started_at BIGINT NOT NULL,
    reported_at BIGINT NOT NULL DEFAULT 0,
    report_digest TEXT NOT NULL DEFAULT ''
);
CREATE INDEX rounds_account ON rounds(account_id, id);

CREATE TABLE collections (
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    theme_id BIGINT NOT NULL,
    pieces TEXT NOT NULL,
    PRIMARY KEY (account_id, theme_id)
);

CREATE TABLE inbox (
    id BIGSERIAL PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    type BIGINT NOT NULL,
    from_facebook_id TEXT NOT NULL DEFAULT '',
    coin BIGINT NOT NULL DEFAULT 0,
    ticket BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    collected_at BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX inbox_account ON inbox(account_id, collected_at);
)sql"},
        {2, "store purchases", R"sql(
CREATE TABLE purchases (
    order_id TEXT PRIMARY KEY,
    purchase_token TEXT NOT NULL UNIQUE,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    product_id TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX purchases_account ON purchases(account_id);
)sql"},
        {3, "tournaments: entries, rounds, rewards", R"sql(
CREATE TABLE tournament_entries (
    tournament_id BIGINT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    best_score BIGINT NOT NULL DEFAULT 0,
    best_records TEXT NOT NULL DEFAULT '',
    rounds_started BIGINT NOT NULL DEFAULT 0,
    extra_rounds BIGINT NOT NULL DEFAULT 0,
    settled BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (tournament_id, account_id)
);
-- Ranks are counted on this index: the entries ahead of a score.
CREATE INDEX tournament_entries_rank ON tournament_entries(tournament_id, best_score DESC, account_id);
CREATE INDEX tournament_entries_unsettled ON tournament_entries(account_id, tournament_id) WHERE settled = 0;

CREATE TABLE tournament_rounds (
    round_id BIGINT PRIMARY KEY REFERENCES rounds(id),
    tournament_id BIGINT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    cards BIGINT NOT NULL,
    score BIGINT NOT NULL DEFAULT -1
);
CREATE INDEX tournament_rounds_player ON tournament_rounds(tournament_id, account_id);

CREATE TABLE tournament_rewards (
    id BIGSERIAL PRIMARY KEY,
    tournament_id BIGINT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    rank BIGINT NOT NULL,
    ticket BIGINT NOT NULL,
    coin BIGINT NOT NULL,
    chest TEXT NOT NULL,
    collected_at BIGINT NOT NULL DEFAULT 0,
    UNIQUE (tournament_id, account_id)
);
CREATE INDEX tournament_rewards_waiting ON tournament_rewards(account_id, id) WHERE collected_at = 0;
)sql"},
        {4, "gifts sent, invites", R"sql(
CREATE TABLE gifts_sent (
    sender_id BIGINT NOT NULL REFERENCES accounts(id),
    target_id BIGINT NOT NULL REFERENCES accounts(id),
    utc_day BIGINT NOT NULL,
    PRIMARY KEY (sender_id, utc_day, target_id)
);
CREATE TABLE invites (
    invitee_id BIGINT PRIMARY KEY REFERENCES accounts(id),
    inviter_id BIGINT NOT NULL REFERENCES accounts(id),
    created_at BIGINT NOT NULL
);
)sql"},
        {5, "promotion offers bought", R"sql(
CREATE TABLE promotion_owns (
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    offer_id TEXT NOT NULL,
    own BIGINT NOT NULL,
    PRIMARY KEY (account_id, offer_id)
);
)sql"},
        {6, "stored social friends", R"sql(
CREATE TABLE social_friends (
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    friend_account_id BIGINT NOT NULL REFERENCES accounts(id),
    PRIMARY KEY (account_id, friend_account_id)
);
)sql"},
        {7, "short invite links", R"sql(
CREATE TABLE short_links (
    code TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL UNIQUE REFERENCES accounts(id),
    created_at BIGINT NOT NULL
);
)sql"},
        {8, "tournament score buckets", R"sql(
-- Ranked entries per 1024 points of best score, kept by the trigger in the
-- transaction that changes the score: a rank sums the buckets above and
-- counts only its own bucket in the rank index. A best score only rises, so
-- a transaction locks its old bucket's row before the higher new one.
CREATE TABLE tournament_score_buckets (
    tournament_id INTEGER NOT NULL,
    bucket BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (tournament_id, bucket)
);
INSERT INTO tournament_score_buckets (tournament_id, bucket, players)
    SELECT tournament_id, best_score >> 10, COUNT(*) FROM tournament_entries
    WHERE best_score > 0 GROUP BY tournament_id, best_score >> 10;
CREATE FUNCTION tournament_entries_bucket() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    old_bucket BIGINT;
    new_bucket BIGINT;
BEGIN
    IF TG_OP <> 'INSERT' AND OLD.best_score > 0 THEN old_bucket := OLD.best_score >> 10; END IF;
    IF TG_OP <> 'DELETE' AND NEW.best_score > 0 THEN new_bucket := NEW.best_score >> 10; END IF;
    IF TG_OP = 'UPDATE' AND old_bucket IS NOT DISTINCT FROM new_bucket
       AND OLD.tournament_id = NEW.tournament_id THEN
        RETURN NULL;
    END IF;
    IF old_bucket IS NOT NULL THEN
        UPDATE tournament_score_buckets SET players = players - 1
            WHERE tournament_id = OLD.tournament_id AND bucket = old_bucket;
    END IF;
    IF new_bucket IS NOT NULL THEN
        INSERT INTO tournament_score_buckets (tournament_id, bucket, players)
            VALUES (NEW.tournament_id, new_bucket, 1)
            ON CONFLICT (tournament_id, bucket)
            DO UPDATE SET players = tournament_score_buckets.players + 1;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER tournament_entries_bucket
    AFTER INSERT OR UPDATE OF best_score, tournament_id OR DELETE ON tournament_entries
    FOR EACH ROW EXECUTE FUNCTION tournament_entries_bucket();
)sql"},
    };
    // Step 8 worked through: best_score >> 10 puts 1000 in bucket 0 and 3000 in bucket 2, so
    // raising an entry from 1000 to 3000 takes one player from bucket 0 and adds one to bucket 2.
    // Going from 1000 to 1020 stays in bucket 0 and returns early. An entry at score 0 has a NULL
    // bucket and is not counted, so its first rise to 500 only adds. Existing entries are counted
    // by the INSERT before the trigger exists; afterwards the trigger alone keeps the counts, and
    // changing the shift would need them rebuilt.
    return steps;
}

}  // namespace quill::server
