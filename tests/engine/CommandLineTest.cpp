/*
 * Feeds argument lists to the parser and checks both the options they set and the lines it
 * refuses. AddTo registers the engine's flags on a CommandLine, and Parse then writes through them
 * into that same AppOptions, so the options object has to outlive the parsing.
 */
#include <gtest/gtest.h>

#include "engine/app/AppOptions.h"

using namespace engine;

TEST(CommandLine, ParsesTheGameOptions) {
    AppOptions o;
    CommandLine line;
    AppOptions::AddTo(line, o);
    std::string error;
    ASSERT_TRUE(line.Parse(
        {"--headless", "--seed", "42", "--run-for=2.5", "--screenshot", "out.png", "--scene",
         "Scene_Lobby", "--data-dir", "/tmp/q", "--server", "http://127.0.0.1:8080"},
        error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_DOUBLE_EQ(*o.runFor, 2.5);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.scene, "Scene_Lobby");
    EXPECT_EQ(o.dataDir, "/tmp/q");
    EXPECT_EQ(o.serverUrl, "http://127.0.0.1:8080");
}

TEST(CommandLine, RejectsBadLines) {
    // Each list breaks one rule: an unknown flag, a missing value, a malformed number, a run time
    // out of range, a wrong URL scheme, or a value given to a plain flag.
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"},          {"--seed"},           {"--seed", "-1"},        {"--seed", "12x"},
        {"--run-for", "-3"}, {"--run-for", "inf"}, {"--server", "ftp://x"}, {"--headless=1"},
    };
    for (auto& args : bad) {
        AppOptions o;
        CommandLine line;
        AppOptions::AddTo(line, o);
        std::string error;
        EXPECT_FALSE(line.Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, GameCanAddItsOwnFlags) {
    AppOptions o;
    CommandLine line;
    AppOptions::AddTo(line, o);
    int cards = 0;
    line.AddOption("--cards", "N", "cards to play", [&](const std::string& v) {
        cards = std::atoi(v.c_str());
        return cards >= 1 && cards <= 6;
    });
    std::string error;
    EXPECT_TRUE(line.Parse({"--cards", "4", "--headless"}, error));
    EXPECT_EQ(cards, 4);
    // The callback stores 9 before its range check returns false, and that false makes Parse fail.
    EXPECT_FALSE(line.Parse({"--cards", "9"}, error));
    EXPECT_NE(line.Usage("quillmoor").find("--cards N"), std::string::npos);
}
