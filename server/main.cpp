#include <cstdio>

int main() {
    std::puts("quillmoor-server: being built");
    return 0;
}
