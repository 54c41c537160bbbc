// The JSON reader every outside text goes through must read exactly as the plain reader does:
// the same verdict, the same values, the same number types and the same key order.
#include "models/json.h"
#include "support/json_same.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zelvo::testing::sameJson;

std::string nested(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(JsonParse, ReadsEveryTextAsThePlainReaderDoes)
{
    const std::string texts[] = {
        // values and number types
        R"({"a":1,"b":-1,"c":0,"d":1.5,"e":-0,"f":-0.0,"g":0.0,"h":1e2,"i":true,"j":null,"k":"x"})",
        "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
        "9223372036854775807", "9223372036854775808", "1e400", "-1e-400", "123456789012345678901234567890",
        "[1.7976931348623157e308, 5e-324, 0.1, 1E+2, 1e-2]", "\t-0", "[0,-0]", "[0,\"-0\"]", "[-0E1,0]", "[-01]",
        // keys: order kept; a repeated key keeps its first place and its last value, also in a
        // large object
        R"({"z":1,"a":2,"m":3})", R"({"a":1,"b":2,"a":3})",
        [] {
            std::string t = "{";
            for (int i = 0; i < 40; ++i)
                t += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
            return t + "\"k3\":\"again\",\"k0\":[1]}";
        }(),
        // strings
        R"(["\u00e9\ud83d\ude00", "\u0000", "a\"b\\c\/d\b\f\n\r\t", "ünï"])", R"(["\ud800"])", R"(["\udc00x"])",
        "[\"a\x01\"]", "[\"\xff\"]", "[\"\xed\xa0\x80\"]", "\xef\xbb\xbf{\"bom\":1}",
        // not JSON
        "", " ", "{", "[1,]", "{\"a\":1,}", "[1 2]", "{} {}", "01", "-", "1.", ".5", "+1", "NaN", "[Infinity]", "tru",
        "{'a':1}", "[1]\x00", "  [1]  \n", "\"unterminated",
        // depth: the limit itself, and one past it
        nested(zelvo::json::kMaxDepth), nested(zelvo::json::kMaxDepth + 1),
        R"({"a":)" + nested(zelvo::json::kMaxDepth - 1) + "}", R"({"a":)" + nested(zelvo::json::kMaxDepth) + "}",
    };
    for (const std::string &text : texts) {
        const Json fast = zelvo::json::parse(text);
        const Json plain = zelvo::json::parsePlain(text);
        EXPECT_TRUE(sameJson(fast, plain)) << "text: " << text << "\nfast:  " << (fast.is_discarded() ? "discarded" : fast.dump())
                                       << "\nplain: " << (plain.is_discarded() ? "discarded" : plain.dump());
    }
}

TEST(JsonParse, ALargeTextReadsAsASmallOneDoes)
{
    // Past the size the shared parser takes: a reply of thousands of records.
    std::string text = "{\"devices\":{";
    for (int i = 0; i < 3000; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i * 7919 % 3001) + "\":{\"n\":" + std::to_string(i)
                + ",\"name\":\"Device " + std::to_string(i) + "\",\"on\":" + (i % 2 ? "true" : "false") + "}";
    text += ",\"0\":\"last\"}}";
    ASSERT_GT(text.size(), std::size_t(64 * 1024));
    const Json fast = zelvo::json::parse(text);
    EXPECT_TRUE(sameJson(fast, zelvo::json::parsePlain(text)));
    EXPECT_EQ(fast["devices"].size(), 3000u);
    EXPECT_EQ(fast["devices"].begin().key(), "0");
    EXPECT_EQ(fast["devices"]["0"], "last");
    EXPECT_TRUE(zelvo::json::parse(text.substr(0, text.size() - 1)).is_discarded());
}

} // namespace
