#pragma once
// What the end-to-end suites share: the programs as built, children started
// without a shell, a development server on a port the system hands out, and
// plain form posts for a second device.
//
//   e2e::LocalServer server;
//   ASSERT_TRUE(server.Start(dir)) << server.Log();
//   json answer = e2e::Post(server.url + "/User/login", params);
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace quill::e2e {

inline std::string Bin(const std::string& name) {
    return std::string(QUILL_BUILD_DIR) + "/bin/" + name;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last n characters of a child's output, for failure messages.
inline std::string Tail(const std::string& text, std::size_t n = 3000) {
    return text.size() <= n ? text : "..." + text.substr(text.size() - n);
}

inline int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A child program with its output in files and these variables set; no
// shell in between.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& out,
                   const std::string& err, const std::map<std::string, std::string>& env = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    FILE* o = std::freopen(out.c_str(), "w", stdout);
    FILE* e = std::freopen(err.c_str(), "w", stderr);
    if (!o || !e) _exit(126);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The same with XDG_DATA_HOME set, so the child's data folder is the test's.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& out,
                   const std::string& err, const std::string& dataHome,
                   std::map<std::string, std::string> env = {}) {
    env["XDG_DATA_HOME"] = dataHome;
    return Spawn(args, out, err, env);
}

// The exit code; 128 + the signal when one ended it; -1 (and the child
// killed) when it ran past the limit.
inline int WaitExit(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

inline size_t CollectBody(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// A plain form post of `params`, with a session when one is given; a null
// json when no answer came.
inline nlohmann::json Post(const std::string& url, const std::string& params,
                           const std::string& token = "") {
    CURL* curl = curl_easy_init();
    std::string body;
    char* escaped = curl_easy_escape(curl, params.c_str(), static_cast<int>(params.size()));
    const std::string form = std::string("params=") + escaped;
    curl_free(escaped);
    curl_slist* headers = nullptr;
    if (!token.empty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return code == CURLE_OK ? nlohmann::json::parse(body, nullptr, false) : nlohmann::json();
}

// `quillmoor-server --dev` on SQLite in `dir`, with fresh development
// secrets, on a port the system hands out. Stopped with SIGTERM when it goes.
class LocalServer {
  public:
    std::string url;      // http://127.0.0.1:PORT, once started
    std::string secrets;  // the development secrets file it signs with

    LocalServer() = default;
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    ~LocalServer() { Stop(); }

    bool Start(const std::string& dir, std::vector<std::string> extra = {}) {
        _dir = dir;
        secrets = dir + "/dev-secrets.json";
        pid_t make = Spawn({Bin("quillmoor-server"), "make-dev-secrets", secrets}, dir + "/s.out",
                           dir + "/s.err", dir);
        if (WaitExit(make, 30) != 0) return false;
        std::vector<std::string> args = {
            Bin("quillmoor-server"),
            "--dev",
            "--secrets",
            secrets,
            "--db",
            "sqlite:" + dir + "/server.db",
            "--listen",
            "127.0.0.1:0",
            "--content",
            std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        _pid = Spawn(args, dir + "/server.out", dir + "/server.log", dir);
        // The server names the port the system gave it.
        static const std::regex serving("on 127\\.0\\.0\\.1:([0-9]+)");
        std::smatch m;
        for (int i = 0; i < 500 && url.empty(); ++i) {
            const std::string log = Log();
            if (std::regex_search(log, m, serving) && m[1] != "0")
                url = "http://127.0.0.1:" + m[1].str();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return !url.empty();
    }

    void Stop() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        WaitExit(_pid, 10);
        _pid = -1;
    }

    std::string Log() const { return ReadText(_dir + "/server.log"); }

  private:
    std::string _dir;
    pid_t _pid = -1;
};

}  // namespace quill::e2e
