/*
 * Gathers the device's facts once, in the constructor, from the id file, two system text files,
 * system calls and the locale variables. The helpers turn a failed read into an empty string or
 * zero, and the constructor puts a default in place of an empty model or OS release. The id is the
 * one fact written back to disk: LoadOrCreateId reuses a stored id that passes IsValidId and
 * otherwise makes and stores a new one. After that, SetScreenSize changes only the screen fields.
 */
#include "engine/device/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "common/util/Crypto.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"

namespace engine {
namespace {

std::string Trim(const std::string& text) {
    auto begin =
        std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    // The reverse search stops at the last non-space character, and base() turns that into the
    // forward position just past it.
    auto end = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) {
                   return std::isspace(c);
               }).base();
    // For text of nothing but spaces, begin sits at the end and end at the start, so this order
    // check is what yields an empty string.
    return begin < end ? std::string(begin, end) : std::string();
}

std::string ReadText(const std::string& path) {
    std::string bytes, error;
    if (path.empty() || AtomicFile::Read(path, bytes, error) != AtomicFile::ReadResult::Ok)
        return "";
    return bytes;
}

std::string KernelName() {
    utsname name{};
    if (::uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

int MemoryMb() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Multiplying in long long keeps the byte count from overflowing where long has 32 bits:
    // 2097152 pages of 4096 bytes are 8589934592 bytes, which gives 8192.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024LL * 1024));
}

}  // namespace

DeviceInfo::DeviceInfo(const std::string& dataFolder, const DeviceSources& sources) {
    auto env = [&](const char* name) -> std::string {
        const char* value = sources.getenv ? sources.getenv(name) : std::getenv(name);
        return value ? value : "";
    };

    _facts.uniqueId = LoadOrCreateId(dataFolder);

    _facts.model = Trim(ReadText(sources.productNamePath));
    if (_facts.model.empty()) _facts.model = "Desktop";

    _facts.osRelease = PrettyNameOf(ReadText(sources.osReleasePath));
    if (_facts.osRelease.empty()) _facts.osRelease = KernelName();

    _facts.memoryMb = MemoryMb();

    std::string locale;
    // The first non-empty variable wins, in the POSIX order of precedence; when all three are
    // empty, SplitLocale gets an empty string and settles on English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = env(name);
        if (!locale.empty()) break;
    }
    SplitLocale(locale, _facts.language, _facts.country);

    // Sending the default size through the setter makes the safe area match the screen before any
    // window size is reported.
    SetScreenSize(_facts.screenWidth, _facts.screenHeight);
}

void DeviceInfo::SetScreenSize(int width, int height) {
    _facts.screenWidth = width;
    _facts.screenHeight = height;
    _facts.safeArea = ScreenRect{0, 0, width, height};
}

std::string DeviceInfo::PrettyNameOf(const std::string& osReleaseText) {
    std::istringstream lines(osReleaseText);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        const std::string key = "PRETTY_NAME=";
        // A line shorter than the key simply compares unequal; position 0 is valid even in an
        // empty line, so nothing throws.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        // Shell-style quoting: strip one pair of quotes and the escapes inside.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            const char quote = value.front();
            value = value.substr(1, value.size() - 2);
            if (quote == '"') {
                std::string plain;
                for (std::size_t i = 0; i < value.size(); ++i) {
                    // The backslash is dropped and the character after it taken literally, so an
                    // escaped quote does not keep its backslash. A backslash at the very end has
                    // nothing to escape and stays.
                    if (value[i] == '\\' && i + 1 < value.size()) ++i;
                    plain += value[i];
                }
                value = plain;
            }
        }
        return Trim(value);
    }
    return "";
}

void DeviceInfo::SplitLocale(const std::string& locale, std::string& language,
                             std::string& country) {
    // "ll_CC.charset@modifier"; "C", "POSIX" and nothing mean plain English.
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    // "en_US.UTF-8" has become "en_US" by now, which splits into "en" and "US".
    std::string lang = base.substr(0, base.find('_'));
    std::string region = base.find('_') == std::string::npos ? "" : base.substr(base.find('_') + 1);
    auto letters = [](const std::string& s) {
        return !s.empty() && s.size() <= 3 &&
               std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c); });
    };
    // "C" needs its own test because one letter passes the length check; an empty string already
    // fails it.
    if (!letters(lang) || lang == "C" || lang == "POSIX") {
        language = "en";
        country.clear();
        return;
    }
    std::transform(lang.begin(), lang.end(), lang.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    language = lang;
    if (letters(region)) {
        std::transform(region.begin(), region.end(), region.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        country = region;
    } else {
        // A region that is missing or not one to three letters, such as "419", empties the country
        // but keeps the language.
        country.clear();
    }
}

bool DeviceInfo::IsValidId(const std::string& id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

std::string DeviceInfo::NewId() {
    // The OS's random source, not the game's seeded one: two installs must
    // never share an id, whatever seed a test run uses.
    return quill::RandomHex(16);  // 32 digits, 128 random bits
}

std::string DeviceInfo::LoadOrCreateId(const std::string& dataFolder) {
    if (dataFolder.empty()) {
        LogWarning("No data folder: the device id lasts for this run only");
        return NewId();
    }
    const std::string path = DataFolder::Join(dataFolder, ID_FILE_NAME);
    std::string bytes, error;
    AtomicFile::ReadResult read = AtomicFile::Read(path, bytes, error);
    if (read == AtomicFile::ReadResult::Ok) {
        // Trimming removes the newline that the write below adds; with it the id would have 33
        // characters, fail the check and be replaced on every start.
        std::string id = Trim(bytes);
        if (IsValidId(id)) return id;
        LogWarning("Device id file ", path, " holds no valid id; making a new one");
    } else if (read == AtomicFile::ReadResult::Failed) {
        LogWarning("Cannot read the device id: ", error, "; making a new one");
    }
    // Reached when there is no usable stored id. A read result other than Ok or Failed gets no
    // warning, and a failed write still returns the new id.
    std::string id = NewId();
    if (!AtomicFile::Write(path, id + "\n", error))
        LogError("Cannot keep the device id: ", error, "; it lasts for this run only");
    return id;
}

}  // namespace engine
