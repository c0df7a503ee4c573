#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a
// temporary file in the same folder, is fsynced, renamed over the target and
// the folder fsynced: after a crash the target holds either the old bytes or
// the new ones, never a mix.
#include <string>

namespace engine {

class AtomicFile {
  public:
    enum class ReadResult { Ok, Missing, Failed };

    // Reads the whole file into bytes. Missing when it does not exist; Failed
    // (with error set) when it exists but cannot be read.
    static ReadResult Read(const std::string& path, std::string& bytes, std::string& error);
    // Replaces path with bytes atomically. False with error set on failure, in
    // which case the old file is untouched and no temporary file is left.
    static bool Write(const std::string& path, const std::string& bytes, std::string& error);
};

}  // namespace engine
