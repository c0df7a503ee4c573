// quillmoor: the game. Everything but the entry point lives in game/app.
#include "game/app/GameMain.h"

int main(int argc, char** argv) {
    return quill::GameMain(argc, argv);
}
