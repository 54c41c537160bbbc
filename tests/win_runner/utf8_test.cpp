// UTF-16 to UTF-8 as the engine's entrypoint arguments take it.
#include "host/win32/utf8.h"

#include <gtest/gtest.h>

using zelvomesh::CollectCommandLineArguments;
using zelvomesh::ToUtf8;

// Invalid input gives the empty text for the whole string, never a partial conversion.
TEST(Utf8Test, ConvertsValidTextAndGivesTheEmptyTextOtherwise)
{
    EXPECT_EQ(ToUtf8(nullptr), "");
    EXPECT_EQ(ToUtf8(L""), "");
    EXPECT_EQ(ToUtf8(L"a"), "a");
    EXPECT_EQ(ToUtf8(L"\u00fc"), "\xc3\xbc");
    EXPECT_EQ(ToUtf8(L"\u20ac \U0001F642"), "\xe2\x82\xac \xf0\x9f\x99\x82");
    // Lone surrogates are not valid UTF-16.
    const wchar_t high[] = {0xd800, 0};
    // A lone low surrogate after valid text still empties the whole result.
    const wchar_t lowAfterText[] = {L'a', L'b', 0xdc00, 0};
    // Both halves are present but the low one comes first, which is still invalid.
    const wchar_t reversedPair[] = {0xde42, 0xd83d, 0};
    EXPECT_EQ(ToUtf8(high), "");
    EXPECT_EQ(ToUtf8(lowAfterText), "");
    EXPECT_EQ(ToUtf8(reversedPair), "");
}

TEST(Utf8Test, ArgumentsAfterTheProgramNameBecomeUtf8Texts)
{
    // The program name is dropped; quoting keeps spaces inside one argument, and a quoted pair
    // with nothing inside gives an empty argument.
    EXPECT_EQ(CollectCommandLineArguments(L"zelvomesh.exe a \u00fc"),
              (std::vector<std::string>{"a", "\xc3\xbc"}));
    EXPECT_EQ(CollectCommandLineArguments(L"\"C:\\Program Files\\zelvomesh.exe\" \"two words\" \"\""),
              (std::vector<std::string>{"two words", ""}));
    EXPECT_TRUE(CollectCommandLineArguments(L"zelvomesh.exe").empty());
    const wchar_t broken[] = {L'z', L' ', L'o', L'k', L' ', 0xd800, 0};
    // The broken argument becomes the empty text in its own place while the arguments before it
    // still convert.
    EXPECT_EQ(CollectCommandLineArguments(broken), (std::vector<std::string>{"ok", ""}));
}
