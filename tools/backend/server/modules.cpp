/*
 * Keeps a list that static registration objects fill at start-up and hands out copies of it sorted
 * by name.
 */
#include "server/operations.h"

#include <algorithm>

namespace zelvo::backend {

namespace {

std::vector<std::pair<std::string, Module>> &modules()
{
    // Built on first call, so other files' static initialisers can register before main runs.
    static std::vector<std::pair<std::string, Module>> all;
    return all;
}

} // namespace

ModuleRegistration::ModuleRegistration(const char *name, Module module) { modules().emplace_back(name, module); }

std::vector<std::pair<std::string, Module>> registeredModules()
{
    auto all = modules();
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return all;
}

} // namespace zelvo::backend
