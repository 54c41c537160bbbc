// The executable's resources: icon 101 (one 48x48 PNG image), the manifest and the version.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds the probe's path from this test's own module path: everything up to and including the
// last backslash or slash is kept, so the probe must sit in the same folder as the test
// executable.
std::wstring probePath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"zelvomesh_probe.exe";
}

// Gives the resource's raw bytes, or the empty string when the module has no resource of that name
// and type; the length comes from SizeofResource, so embedded zero bytes are kept.
std::string resource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto *bytes = static_cast<const char *>(::LockResource(loaded));
    return std::string(bytes, ::SizeofResource(module, found));
}

// Reads only the string table named 040904e4, so a value stored under any other table reads as
// empty, as does a value of size zero.
std::wstring versionText(const std::vector<char> &info, const wchar_t *name)
{
    void *value = nullptr;
    UINT size = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &size) || size == 0)
        return {};
    return static_cast<const wchar_t *>(value);
}

} // namespace

TEST(ResourcesTest, IconManifestAndVersionAreThere)
{
    const std::wstring path = probePath();
    // Loaded as a data file, the probe's resources can be read without running any of its code.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);

    // The icon group 101 holds one 48x48 image of 32 bits; the image itself is PNG data.
    const std::string group = resource(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    // A group icon resource is a 6-byte header followed by one 14-byte entry per image, so 20
    // bytes means exactly one image; width and height are the entry's first two bytes, the bit
    // count sits at entry offset 6.
    ASSERT_EQ(group.size(), 6u + 14u);
    EXPECT_EQ(static_cast<unsigned char>(group[6]), 48);
    EXPECT_EQ(static_cast<unsigned char>(group[7]), 48);
    EXPECT_EQ(static_cast<unsigned char>(group[12]), 32);
    // The entry's image id is its last two bytes, little-endian, at offsets 18 and 19.
    const unsigned short imageId = static_cast<unsigned char>(group[18]) | static_cast<unsigned char>(group[19]) << 8;
    // The first four bytes of the PNG file signature.
    EXPECT_EQ(resource(module, MAKEINTRESOURCEW(imageId), MAKEINTRESOURCEW(3) /* RT_ICON */).substr(0, 4), "\x89PNG");

    const std::string manifest = resource(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    EXPECT_NE(manifest.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '{') , 4); // four supported systems
    ::FreeLibrary(module);

    DWORD ignored = 0;
    // The version block is read from the file by its path, so it does not need the module freed
    // just above.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize));
    EXPECT_EQ(fixed->dwFileVersionMS, (2u << 16) | 1u);
    EXPECT_EQ(fixed->dwFileVersionLS, (3u << 16) | 63u);
    EXPECT_EQ(fixed->dwProductVersionMS, (2u << 16) | 1u);
    EXPECT_EQ(fixed->dwProductVersionLS, (3u << 16) | 63u);
    EXPECT_EQ(versionText(info, L"FileVersion"), L"2.1.3+63");
    EXPECT_EQ(versionText(info, L"ProductVersion"), L"2.1.3+63");
    EXPECT_EQ(versionText(info, L"FileDescription"), L"zelvomesh");
    EXPECT_EQ(versionText(info, L"InternalName"), L"zelvomesh");
    EXPECT_EQ(versionText(info, L"ProductName"), L"zelvomesh");
    EXPECT_EQ(versionText(info, L"OriginalFilename"), L"zelvomesh.exe");
}
