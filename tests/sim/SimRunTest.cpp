/*
 * Runs the simulator inside the test process by calling RunSim with an argument list, and checks
 * its exit code, printed text and report files. The Sim helper captures both output streams
 * through temporary files. The exit codes expected are 2 for a refused command line, 1 when a rule
 * named by --fail-on trips, and 0 otherwise. One test covers refusals and option parsing; the
 * other compares the shipped content with an altered copy.
 */
#include "sim/SimRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/records/JsonRecord.h"
#include "sim/SimOptions.h"
#include "tests/TestFolder.h"

namespace quill::sim {
namespace {

// A file that can't be opened reads as an empty string, so a missing report fails the checks that
// look for text in it.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct SimResult {
    int code = 0;
    std::string out, err;
};

SimResult Sim(std::vector<std::string> args) {
    SimResult r;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    r.code = RunSim(args, out, err);
    for (auto [f, text] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
        // RunSim leaves the position at the end of what it wrote, so the file is rewound before it
        // is read back. Closing a tmpfile also deletes it.
        std::rewind(f);
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text->append(buf, n);
        std::fclose(f);
    }
    return r;
}

std::string Shipped() {
    return std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
}

TEST(SimRunTest, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--cards", "0"}, "--cards takes"},
        {{"--cards", "2-9"}, "--cards takes"},
        {{"--rounds", "x"}, "--rounds takes"},
        {{"--player", "robot"}, "perfect, casual or bot"},
        {{"--fail-on", "pump,nothing"}, "--fail-on rules"},
        {{"--threads"}, "needs a value"},
        {{"--frobnicate"}, "unknown option"},
        {{"--content", "/nonexistent/game.json"}, "cannot read"},
        {{"--content", Shipped(), "--rooms", "12345"}, "no room 12345"},
    };
    for (const Case& c : cases) {
        const SimResult r = Sim(c.args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"--cards", "1,3-4", "--player", "perfect"}, o, error)) << error;
    // Single values and inclusive ranges mix in one list: "1,3-4" gives 1, 3 and 4.
    EXPECT_EQ(o.balance.cards, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(o.balance.player.missChance, 0);
}

TEST(SimRunTest, WritesTheReportsAndFailsOnATrippedRule) {
    const auto dir = quilltest::TestFolder("quill-sim");
    Json doc = Json::parse(Slurp(Shipped()));
    // Only room 10010 differs from the shipped content, and it is the one room simulated below.
    for (Json& r : doc["rooms"])
        if (r["id"] == 10010) r["bingoTicket"] = 80;
    const std::string pump = (dir / "pump.json").string();
    std::ofstream(pump) << doc.dump();

    // Two content files, one room and one card count make two combinations, hence the two data
    // rows expected in the CSV.
    const std::vector<std::string> base = {"--content", Shipped(), "--content", pump,
                                           "--rooms",   "10010",   "--cards",   "2",
                                           "--rounds",  "200",     "--quiet"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--out", (dir / "out").string()});
    const SimResult written = Sim(args);
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_NE(written.out.find("[pump]"), std::string::npos) << written.out;
    const std::string html = Slurp(dir / "out" / "report.html");
    // This also proves the report isn't empty, without which the two absence checks below would
    // pass on a missing file.
    EXPECT_NE(html.find("<svg"), std::string::npos);
    // Self-contained: nothing fetched from elsewhere.
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
    const std::string csv = Slurp(dir / "out" / "balance.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;  // header and two rows
    EXPECT_NE(Slurp(dir / "out" / "warnings.txt").find("pump.json"), std::string::npos);

    // The same simulation as before, which ended with 0 despite its pump warning; naming that rule
    // turns the code into 1.
    args = base;
    args.insert(args.end(), {"--fail-on", "pump"});
    EXPECT_EQ(Sim(args).code, 1);
    args = base;
    // With only other rules named the code is 0 again, so a warning counts only if its rule is
    // listed.
    args.insert(args.end(), {"--fail-on", "collection,level"});
    EXPECT_EQ(Sim(args).code, 0);
}

}  // namespace
}  // namespace quill::sim
