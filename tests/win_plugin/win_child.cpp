// A child for the process tests: "win_child <ms> <exit code> [<marker file>]" sleeps, writes the
// marker when given, and exits with the code. Run under another name (a planted netsh.exe) it
// only leaves a marker beside itself.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    char self[MAX_PATH] = {};
    const std::string path(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    const std::string name = path.substr(path.rfind('\\') + 1);
    if (_stricmp(name.c_str(), "win_child.exe") != 0) {
        if (FILE *marker = std::fopen((path + ".ran").c_str(), "w"))
            std::fclose(marker);
        return 0;
    }
    if (argc < 3)
        return 2;
    Sleep(static_cast<DWORD>(std::atoi(argv[1])));
    if (argc > 3) {
        if (FILE *marker = std::fopen(argv[3], "w"))
            std::fclose(marker);
    }
    return std::atoi(argv[2]);
}
