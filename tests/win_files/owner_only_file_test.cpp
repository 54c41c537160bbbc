/*
 * Exercises the owner-only file helpers on disk in a temporary folder named per process: making
 * the folder twice, replacing a store file wholesale, writing and appending a log, and sweeping
 * leftover temporaries. Each check reads the file back with a plain binary stream or the
 * file-attribute query, so the assertions see the bytes actually on disk rather than what the
 * helpers report.
 */
#include "core/base/owner_only_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace {

// The process id in the name keeps concurrent test processes apart; GetTempPathA's result already
// ends in a backslash, so no separator is added before the prefix.
std::string folder()
{
    char buffer[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, buffer);
    return std::string(buffer) + "zelvo_files_" + std::to_string(GetCurrentProcessId());
}

// Wine hands out the same process ids again, so an earlier run's files may be there.
void removeFiles(const std::string &dir, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        DeleteFileA((dir + "\\" + name).c_str());
}

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(OwnerOnlyFiles, ReplaceWriteAppendAndLeftoversGo)
{
    const std::string dir = folder() + "\\app";
    ASSERT_TRUE(zelvo::platform::makeOwnerOnlyFolder(dir));
    ASSERT_TRUE(zelvo::platform::makeOwnerOnlyFolder(dir)); // made before: fine
    // The decoy names are deleted too, so decoys from an earlier run cannot skew the existence
    // checks below.
    removeFiles(dir, {"secure_store.dat", "vpn_debug.log", "secure_store.dat.a1B2c3", "secure_store.dat.bkp",
                      "secure_store.dat.a1B2c", "secure_store.dat.a1-2c3"});
    const std::string store = dir + "\\secure_store.dat";
    ASSERT_TRUE(zelvo::platform::replaceOwnerOnly(store, "one"));
    ASSERT_TRUE(zelvo::platform::replaceOwnerOnly(store, "two"));
    EXPECT_EQ(contents(store), "two");

    const std::string log = dir + "\\vpn_debug.log";
    ASSERT_TRUE(zelvo::platform::writeOwnerOnly(log, "a\n", true));
    ASSERT_TRUE(zelvo::platform::writeOwnerOnly(log, "b\n", true));
    EXPECT_EQ(contents(log), "a\nb\n");
    // Without the third argument the write replaces instead of appending, so only "c\n" is left.
    ASSERT_TRUE(zelvo::platform::writeOwnerOnly(log, "c\n"));
    EXPECT_EQ(contents(log), "c\n");

    // Only the replacement's own temporaries go: the path, a dot and six letters or digits.
    for (const char *name : {".a1B2c3", ".bkp", ".a1B2c", ".a1-2c3"})
        std::ofstream(store + name) << "half";
    // Only .a1B2c3 fits the pattern; .bkp and .a1B2c are too short and .a1-2c3 holds a dash, so
    // those three must survive.
    zelvo::platform::removeLeftoverTemporaries(store);
    EXPECT_FALSE(exists(store + ".a1B2c3"));
    EXPECT_TRUE(exists(store + ".bkp"));
    EXPECT_TRUE(exists(store + ".a1B2c"));
    EXPECT_TRUE(exists(store + ".a1-2c3"));
    // The sweep must leave the store file itself untouched.
    EXPECT_EQ(contents(store), "two");
}

} // namespace
