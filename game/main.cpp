#include <cstdio>

int main() {
    std::puts("quillmoor: the engine is being built");
    return 0;
}
