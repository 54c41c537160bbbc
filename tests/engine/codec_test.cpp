// The standard method codec: every value kind round-trips, the bytes follow the format, and a
// malformed message is refused with a reason instead of crashing.
#include "engine/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;
using engine::codec::decodeMethodCall;
using engine::codec::decodeReply;
using engine::codec::decodeValue;
using engine::codec::encodeMethodCall;
using engine::codec::encodeValue;

namespace {

// Builds a ByteBuffer from int literals, keeping each one's low byte, so expected messages can be
// written as plain lists such as {3, 0xfe, 0xff, 0xff, 0xff}.
ByteBuffer bytes(std::initializer_list<int> values)
{
    ByteBuffer out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Decodes a whole message and returns the value. A decode failure is recorded as a non-fatal test
// failure carrying the decoder's reason, and the default value is returned, so the caller's
// comparison fails as well.
EncodableValue decoded(const ByteBuffer &message)
{
    EncodableValue out;
    std::string error;
    EXPECT_TRUE(decodeValue(message, out, &error)) << error;
    return out;
}

// A named value for the round-trip table; the name goes into SCOPED_TRACE so a failure shows which
// kind broke.
struct RoundTrip {
    const char *name;
    EncodableValue value;
};

// Includes boundary cases besides one value per kind: the int32 and int64 extremes, text lengths
// 253, 254, 65535 and 65536 that straddle the one-byte, 16-bit and 32-bit size forms, empty and
// nested containers, and a map with mixed key kinds.
std::vector<RoundTrip> everyKind()
{
    // Filled by insert calls so that keys of different kinds, an int32, a text and a null, share
    // one map.
    EncodableMap mixedKeys;
    mixedKeys.insert(std::int32_t(7), "seven");
    mixedKeys.insert("list", EncodableList{true, EncodableValue(), 2.5});
    mixedKeys.insert(EncodableValue(), std::int64_t(-1));
    // Negative zero and infinity must come back equal; NaN is checked separately below because it
    // never compares equal to itself.
    return {
        {"null", EncodableValue()},
        {"true", true},
        {"false", false},
        {"int32 min", std::numeric_limits<std::int32_t>::min()},
        {"int32 max", std::numeric_limits<std::int32_t>::max()},
        {"int64 small", std::int64_t(5)},
        {"int64 min", std::numeric_limits<std::int64_t>::min()},
        {"int64 max", std::numeric_limits<std::int64_t>::max()},
        {"large integer", LargeInteger{"1234567890abcdef1234567890abcdef"}},
        {"double", 3.25},
        {"double negative zero", -0.0},
        {"double infinity", std::numeric_limits<double>::infinity()},
        {"empty text", ""},
        {"UTF-8 text", "Olá, ü 🙂"},
        {"text 253", std::string(253, 'a')},
        {"text 254", std::string(254, 'b')},
        {"text 65535", std::string(65535, 'c')},
        {"text 65536", std::string(65536, 'd')},
        {"byte list", std::vector<std::uint8_t>{0, 1, 254, 255}},
        {"empty byte list", std::vector<std::uint8_t>{}},
        {"int32 list", std::vector<std::int32_t>{-1, 0, 1, std::numeric_limits<std::int32_t>::max()}},
        {"int64 list", std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 0, 42}},
        {"float32 list", std::vector<float>{1.5f, -2.25f, 0.0f}},
        {"float64 list", std::vector<double>{0.1, -1e300, 2.0}},
        {"empty list", EncodableList{}},
        {"nested list", EncodableList{"a", std::int32_t(1), EncodableList{2.0, EncodableList{}}, EncodableMap{}}},
        {"map with text keys", EncodableMap{{"networkId", "abc"}, {"config", "[Interface]\n"}}},
        {"map with mixed keys", mixedKeys},
        {"list of 300 elements", EncodableList(300, EncodableValue(std::int32_t(9)))},
    };
}

} // namespace

TEST(StandardCodec, EveryValueKindRoundTrips)
{
    // Each value is checked alone and then as the last element of a list.
    for (const auto &[name, value] : everyKind()) {
        SCOPED_TRACE(name);
        const ByteBuffer message = encodeValue(value);
        EXPECT_EQ(decoded(message), value);
        // And at every offset inside a message, so the alignment counts from the message start.
        for (int prefix = 0; prefix < 8; ++prefix) {
            EncodableList list;
            for (int i = 0; i < prefix; ++i)
                list.push_back(true);
            list.push_back(value);
            EXPECT_EQ(decoded(encodeValue(list)), EncodableValue(list)) << "after " << prefix << " values";
        }
    }
    // NaN fails any equality check, so the test checks instead that the decoded kind is double and
    // that isnan holds.
    const auto nan = decoded(encodeValue(std::nan("")));
    ASSERT_TRUE(nan.is<double>());
    EXPECT_TRUE(std::isnan(nan.get<double>()));
}

TEST(StandardCodec, BytesFollowTheFormat)
{
    // Each message is a type byte followed by the body; multi-byte numbers are little-endian, so
    // -2 becomes fe ff ff ff.
    EXPECT_EQ(encodeValue(EncodableValue()), bytes({0}));
    EXPECT_EQ(encodeValue(true), bytes({1}));
    EXPECT_EQ(encodeValue(false), bytes({2}));
    EXPECT_EQ(encodeValue(std::int32_t(-2)), bytes({3, 0xfe, 0xff, 0xff, 0xff}));
    // 0x0102030405060708 is written low byte first: 8, 7, 6 down to 1.
    EXPECT_EQ(encodeValue(std::int64_t(0x0102030405060708)), bytes({4, 8, 7, 6, 5, 4, 3, 2, 1}));
    // A large integer travels as its text digits with a size prefix: size 2, then 'f', 'f'.
    EXPECT_EQ(encodeValue(LargeInteger{"ff"}), bytes({5, 2, 'f', 'f'}));
    // 1.0 after its type byte: seven bytes of padding, then the little-endian bits.
    EXPECT_EQ(encodeValue(1.0), bytes({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    // Text sizes count UTF-8 bytes rather than characters: "hé" has size 3 because é is 0xc3 0xa9.
    EXPECT_EQ(encodeValue("hé"), bytes({7, 3, 'h', 0xc3, 0xa9}));
    EXPECT_EQ(encodeValue(std::vector<std::uint8_t>{9, 8}), bytes({8, 2, 9, 8}));
    // The count byte sits at offset 1, so two zero bytes bring the 4-byte elements to offset 4.
    EXPECT_EQ(encodeValue(std::vector<std::int32_t>{1}), bytes({9, 1, 0, 0, 1, 0, 0, 0}));
    // The count is at offset 1, so six zero bytes pad to offset 8 before the 8-byte element.
    EXPECT_EQ(encodeValue(std::vector<std::int64_t>{1}), bytes({10, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // An empty float64 list still pads to offset 8 after its count, leaving six zero bytes and no
    // elements.
    EXPECT_EQ(encodeValue(std::vector<double>{}), bytes({11, 0, 0, 0, 0, 0, 0, 0}));
    // Float32 lists use type byte 14 and pad to a 4-byte boundary; 1.0f has the bits 0x3f800000,
    // written 0, 0, 0x80, 0x3f.
    EXPECT_EQ(encodeValue(std::vector<float>{1.0f}), bytes({14, 1, 0, 0, 0, 0, 0x80, 0x3f}));
    // Generic lists and maps give a count, then each element with its own type byte; a map
    // alternates keys and values, here text "k" then false.
    EXPECT_EQ(encodeValue(EncodableList{true, EncodableValue()}), bytes({12, 2, 1, 0}));
    EXPECT_EQ(encodeValue(EncodableMap{{"k", false}}), bytes({13, 1, 7, 1, 'k', 2}));

    // Sizes: one byte below 254, then 254 + 16 bits, then 255 + 32 bits.
    const auto sizeBytes = [](std::size_t n) {
        // The size field lies between the type byte and the n text bytes, so the lambda cuts off
        // the first byte and the last n.
        const ByteBuffer m = encodeValue(std::string(n, 'x'));
        return ByteBuffer(m.begin() + 1, m.end() - static_cast<std::ptrdiff_t>(n));
    };
    EXPECT_EQ(sizeBytes(253), bytes({253}));
    // 254 takes marker 254 plus 16 bits little-endian (254, 0). 65535 is the largest 16-bit size,
    // and 65536 switches to marker 255 plus 32 bits (0, 0, 1, 0).
    EXPECT_EQ(sizeBytes(254), bytes({254, 254, 0}));
    EXPECT_EQ(sizeBytes(65535), bytes({254, 0xff, 0xff}));
    EXPECT_EQ(sizeBytes(65536), bytes({255, 0, 0, 1, 0}));
}

TEST(StandardCodec, MethodCallsAndReplies)
{
    // The arguments include an empty map so that a nested container ends the call.
    const MethodCall call{"startTunnel",
                          EncodableMap{{"networkId", "n1"}, {"config", "c"}, {"interface", EncodableMap{}}}};
    const ByteBuffer message = encodeMethodCall(call);
    // A call starts with its name as a text value: type 7, size 11, then the eleven characters.
    EXPECT_EQ(ByteBuffer(message.begin(), message.begin() + 13), bytes({7, 11, 's', 't', 'a', 'r', 't', 'T', 'u', 'n', 'n', 'e', 'l'}));
    MethodCall back;
    ASSERT_TRUE(decodeMethodCall(message, back));
    EXPECT_EQ(back, call);
    // Alignment counts from the start of the call: "m" takes bytes 0-2, the double's type byte 3.
    EXPECT_EQ(encodeMethodCall({"m", 1.0}), bytes({7, 1, 'm', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    // With empty arguments the call ends with a null value, type byte 0.
    EXPECT_EQ(encodeMethodCall({"isConnected", {}}).back(), 0);

    // A reply starts with an envelope byte: 0 is followed by the value, 1 by code, message and
    // details, each a value; an absent message and absent details are encoded as nulls.
    EXPECT_EQ(codec::encodeSuccessEnvelope(true), bytes({0, 1}));
    EXPECT_EQ(codec::encodeErrorEnvelope("E", std::nullopt), bytes({1, 7, 1, 'E', 0, 0}));
    // A not-implemented reply is an empty message, and the round trip below turns it back into
    // notImplemented.
    EXPECT_EQ(codec::encodeReply(MethodReply::notImplemented()), ByteBuffer{});

    // These cover success with and without a value, an error with only details text, and the empty
    // not-implemented reply.
    const MethodReply replies[] = {
        MethodReply::success(false),
        MethodReply::success(),
        MethodReply::success(2.5), // aligned from the envelope byte
        MethodReply::error("INVALID_CONFIG", std::string("No config provided")),
        MethodReply::error("Unimplemented", std::nullopt, "Method x not implemented"),
        MethodReply::notImplemented(),
    };
    for (const auto &reply : replies) {
        // The output starts as a different reply, so the equality check shows that decodeReply
        // overwrote it.
        MethodReply out = MethodReply::success("sentinel");
        std::string error;
        ASSERT_TRUE(decodeReply(codec::encodeReply(reply), out, &error)) << error;
        EXPECT_EQ(out, reply);
    }
}

TEST(StandardCodec, MalformedMessagesAreRefused)
{
    // Each case pairs a malformed message with a phrase that the decoder's reason must contain.
    struct Case {
        const char *name;
        ByteBuffer message;
        const char *reason;
    };
    // "ends early" marks a fixed-size field or padding that runs short, "past the end" a declared
    // size or count larger than the bytes left, and "left over" trailing bytes. Counts are
    // compared with the remaining bytes before any element is read, including sizes near the
    // 32-bit maximum.
    const Case values[] = {
        {"empty message", {}, "ends early"},
        {"unknown type byte 15", bytes({15}), "unknown type byte 15"},
        {"unknown type byte 255", bytes({255}), "unknown type byte 255"},
        {"bytes after the value", bytes({1, 0}), "left over"},
        {"int32 cut short", bytes({3, 1, 2, 3}), "ends early"},
        {"int64 cut short", bytes({4, 1, 2, 3, 4, 5, 6, 7}), "ends early"},
        {"double padding past the end", bytes({6, 0, 0}), "ends early"},
        {"double body cut short", bytes({6, 0, 0, 0, 0, 0, 0, 0, 1, 2}), "ends early"},
        {"text size past the end", bytes({7, 5, 'a', 'b'}), "past the end"},
        {"missing size", bytes({7}), "ends early"},
        {"16-bit size cut short", bytes({7, 254, 1}), "ends early"},
        {"32-bit size cut short", bytes({8, 255, 1, 0, 0}), "ends early"},
        {"32-bit size past the end", bytes({8, 255, 0xff, 0xff, 0xff, 0xff, 1}), "past the end"},
        {"int32 list past the end", bytes({9, 2, 0, 0, 1, 0, 0, 0}), "past the end"},
        {"int64 list padding past the end", bytes({10, 1, 0, 0}), "ends early"},
        {"float32 list past the end", bytes({14, 255, 0xff, 0xff, 0xff, 0x3f}), "ends early"},
        {"float64 list huge count", bytes({11, 255, 0xff, 0xff, 0xff, 0xff, 0, 0}), "past the end"},
        {"list huge count", bytes({12, 255, 0xff, 0xff, 0xff, 0xff}), "past the end"},
        {"list element cut short", bytes({12, 2, 3, 0}), "ends early"},
        {"list count past the end", bytes({12, 2, 1}), "past the end"},
        {"list element unknown", bytes({12, 1, 99}), "unknown type byte 99"},
        {"map value missing", bytes({13, 1, 7, 1, 'k'}), "ends early"},
        {"map huge count", bytes({13, 254, 0xff, 0xff, 0, 0}), "past the end"},
        {"large integer cut short", bytes({5, 3, 'a'}), "past the end"},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(c.name);
        // The sentinel text shows that a failed decode leaves the caller's value unchanged.
        EncodableValue out = "untouched";
        std::string error;
        EXPECT_FALSE(decodeValue(c.message, out, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out, EncodableValue("untouched"));
    }

    // Nesting deeper than the limit is refused rather than recursing without end.
    ByteBuffer deep;
    // Builds kMaxNesting + 1 single-element lists around a null, one level over the limit.
    // Removing the outermost list pair then leaves exactly kMaxNesting levels, which must decode.
    for (int i = 0; i <= codec::kMaxNesting; ++i) {
        deep.push_back(12);
        deep.push_back(1);
    }
    deep.push_back(0);
    std::string error;
    EncodableValue out;
    EXPECT_FALSE(decodeValue(deep, out, &error));
    EXPECT_NE(error.find("nesting"), std::string::npos) << error;
    deep.erase(deep.begin(), deep.begin() + 2);
    EXPECT_TRUE(decodeValue(deep, out, &error)) << error;

    // Calls add their own failures: a name that is not a text value, a name with no arguments
    // value after it, and bytes after the arguments.
    const Case calls[] = {
        {"empty call", {}, "ends early"},
        {"name that is not a text", bytes({3, 1, 0, 0, 0, 0}), "not a text"},
        {"name without arguments", bytes({7, 1, 'm'}), "ends early"},
        {"arguments then extra bytes", bytes({7, 1, 'm', 0, 0}), "left over"},
        {"name past the end", bytes({7, 9, 'm', 0}), "past the end"},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        MethodCall call;
        std::string why;
        EXPECT_FALSE(decodeMethodCall(c.message, call, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }

    // The envelope must be 0 or 1, an error code must be text, the message text or null, and
    // details must follow the message.
    const Case replies[] = {
        {"unknown envelope", bytes({2, 0}), "envelope"},
        {"success without value", bytes({0}), "ends early"},
        {"success with extra bytes", bytes({0, 1, 1}), "left over"},
        {"error code not a text", bytes({1, 3, 0, 0, 0, 0, 0, 0}), "not a text"},
        {"error message a number", bytes({1, 7, 1, 'E', 3, 0, 0, 0, 0, 0}), "neither text nor null"},
        {"error without details", bytes({1, 7, 1, 'E', 0}), "ends early"},
        {"error with extra bytes", bytes({1, 7, 1, 'E', 0, 0, 0}), "left over"},
    };
    for (const auto &c : replies) {
        SCOPED_TRACE(c.name);
        MethodReply reply;
        std::string why;
        EXPECT_FALSE(decodeReply(c.message, reply, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(StandardCodec, EveryTruncationOfARichMessageIsRefused)
{
    // The arguments hold padded doubles and int32s, a text with a 16-bit size and nested
    // containers, so each cut lands inside a size, padding or body.
    const MethodCall call{"startTunnel",
                          EncodableMap{{"networkId", "zelvo"},
                                       {"config", std::string(300, 'k')},
                                       {"numbers", std::vector<double>{1.0, 2.0}},
                                       {"ints", std::vector<std::int32_t>{1, 2, 3}},
                                       {"peers", EncodableList{EncodableMap{{"publicKey", EncodableValue()}}}},
                                       {"port", std::int64_t(51820)}}};
    const ByteBuffer message = encodeMethodCall(call);
    // Every proper prefix, the empty one included, must be refused: none may form a complete call.
    for (std::size_t length = 0; length < message.size(); ++length) {
        MethodCall out;
        EXPECT_FALSE(decodeMethodCall(ByteView(message.data(), length), out)) << "length " << length;
    }
    // The error carries the whole argument map as its details, so the cuts reach deep inside a
    // value.
    const ByteBuffer reply = codec::encodeReply(MethodReply::error("E", std::string("m"), call.arguments));
    // Length 0 is skipped because an empty reply decodes as notImplemented.
    for (std::size_t length = 1; length < reply.size(); ++length) {
        MethodReply out;
        EXPECT_FALSE(decodeReply(ByteView(reply.data(), length), out)) << "length " << length;
    }
}
