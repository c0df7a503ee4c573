#pragma once
// Shared by the platform tests: a throwaway data folder, a main-thread loop
// driven by hand, a fixed wall clock, and development secrets made the way
// the server makes them (one RSA pair for the whole run: making one is slow).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/routine/Scheduler.h"
#include "platform/common/ServiceContext.h"

namespace quill::platform::testing {

struct TestKeys {
    std::string hmacKeyHex;
    std::string privatePem;
    std::string publicPem;
};

// Made once per test program.
const TestKeys& Keys();

// True when signatureBase64 is a valid RSA-SHA1 signature of data.
bool VerifyRsaSha1(const std::string& publicPem, const std::string& data,
                   const std::string& signatureBase64);

std::string ReadText(const std::filesystem::path& path);
// Every line of a JSON-lines file, parsed; a line that does not parse fails the test.
std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& path);

class PlatformTest : public ::testing::Test {
  protected:
    PlatformTest();
    ~PlatformTest() override;

    ServiceContext Context() const;
    // Writes the secrets file into the data folder and returns its path.
    std::string WriteSecrets(bool withStoreKey = true) const;
    std::string SecretsPath() const { return (dataDir / "dev-secrets.json").string(); }
    std::filesystem::path InFolder(const std::string& name) const { return folder / name; }

    // One frame of 1/60 s: the clock moves, due calls run.
    void Frame();
    // Frames until `seconds` of real time have passed.
    void RunFor(double seconds);
    double Elapsed() const { return engine::Clock::TicksToSeconds(clock.RealTicks()); }

    std::filesystem::path dataDir;
    std::filesystem::path folder;  // dataDir / "platform"
    engine::Clock clock;
    engine::Scheduler scheduler{clock};
    DateTime now;  // what the services read as the wall clock
};

}  // namespace quill::platform::testing
