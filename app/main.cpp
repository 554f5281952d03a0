#include <cstdio>

int main() {
    std::puts("shooter: headless runner not built yet");
    return 0;
}
