// quillmoor-server: everything lives in the quill_server library.
#include "server/app/ServerApp.h"

int main(int argc, char** argv) {
    return quill::server::RunServerMain(argc, argv);
}
