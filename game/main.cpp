// quillmoor: parses the standard command line and runs the game. Until the
// game's own scenes are registered here, it opens the engine showcase.
#include <cstdio>

#include "engine/app/App.h"
#include "engine/app/AppOptions.h"
#include "engine/app/CommandLine.h"
#include "engine/showcase/Showcase.h"
#include "game/util/Random.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    engine::CommandLine line;
    engine::AppOptions::AddTo(line, options);
    std::string error;
    if (!line.Parse(argc, argv, error)) {
        std::fprintf(stderr, "quillmoor: %s\n%s", error.c_str(), line.Usage("quillmoor").c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(line.Usage("quillmoor").c_str(), stdout);
        return 0;
    }
    // The engine (particles) and the game (deals, calls, opponents) each
    // draw from their own source; --seed fixes both.
    if (options.seed) quill::Random::Seed(*options.seed);
    engine::App app(options);
    if (!app.Ok()) {
        std::fprintf(stderr, "quillmoor: %s\n", app.Error().c_str());
        return 1;
    }
    engine::RegisterShowcase(app.Scenes());
    std::string first = options.scene.empty() ? engine::SHOWCASE_SCENE : options.scene;
    if (!app.Scenes().LoadScene(first)) {
        std::fprintf(stderr, "quillmoor: no scene named %s\n", first.c_str());
        return 2;
    }
    return app.Run();
}
