// A page starts no programs. The desktop's launcher asks for "xdg-open URL"
// to show a link or a mail form; in the browser that is a new tab. Anything
// else is refused as the C library would without process support.
#include <emscripten.h>
#include <spawn.h>

#include <cerrno>
#include <cstring>

extern "C" int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const argv[], char* const[]) {
    if (file && std::strcmp(file, "xdg-open") == 0 && argv && argv[0] && argv[1]) {
        EM_ASM({ window.open(UTF8ToString($0), "_blank"); }, argv[1]);
        if (pid) *pid = 0;
        return 0;
    }
    return ENOSYS;
}
