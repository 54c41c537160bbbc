#include <cstdio>

int main()
{
    std::puts("zelvomesh: the application window is not built yet; nothing to show.");
    return 0;
}
