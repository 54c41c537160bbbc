#pragma once
// The standard method codec: values, method calls and reply envelopes in the binary format
// both ends of a method channel speak. Plain C++ (no Qt). Decoding never throws: a truncated
// message, a size past the end, an unknown type byte or bytes left over give false and a reason.

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

using ByteBuffer = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

struct MethodCall {
    std::string method;
    EncodableValue arguments;
    bool operator==(const MethodCall &) const = default;
};

struct MethodError {
    std::string code;
    std::optional<std::string> message;
    EncodableValue details;
    bool operator==(const MethodError &) const = default;
};

// One answer to a method call: a success value, an error, or "not implemented".
class MethodReply {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodReply success(EncodableValue value = {}) { return MethodReply(Kind::Success, std::move(value), {}); }
    static MethodReply error(std::string code, std::optional<std::string> message = std::nullopt,
                             EncodableValue details = {})
    {
        return MethodReply(Kind::Error, {}, {std::move(code), std::move(message), std::move(details)});
    }
    static MethodReply notImplemented() { return MethodReply(Kind::NotImplemented, {}, {}); }

    MethodReply() = default; // not implemented

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }
    // The success value (null otherwise).
    const EncodableValue &value() const { return m_value; }
    // The error (empty otherwise).
    const MethodError &error() const { return m_error; }

    bool operator==(const MethodReply &) const = default;

private:
    MethodReply(Kind kind, EncodableValue value, MethodError error)
        : m_kind(kind), m_value(std::move(value)), m_error(std::move(error))
    {
    }

    Kind m_kind = Kind::NotImplemented;
    EncodableValue m_value;
    MethodError m_error;
};

namespace codec {

// Type bytes of the format.
enum class Type : std::uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    LargeInt = 5,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

// Nesting deeper than this is refused, so a hostile message cannot exhaust the stack.
inline constexpr int kMaxNesting = 128;

ByteBuffer encodeValue(const EncodableValue &value);
bool decodeValue(ByteView message, EncodableValue &out, std::string *error = nullptr);

ByteBuffer encodeMethodCall(const MethodCall &call);
bool decodeMethodCall(ByteView message, MethodCall &out, std::string *error = nullptr);

ByteBuffer encodeSuccessEnvelope(const EncodableValue &result);
ByteBuffer encodeErrorEnvelope(const std::string &code, const std::optional<std::string> &message,
                               const EncodableValue &details = {});
// Not implemented encodes as the empty message.
ByteBuffer encodeReply(const MethodReply &reply);
// The empty message decodes as not implemented.
bool decodeReply(ByteView message, MethodReply &out, std::string *error = nullptr);

} // namespace codec
} // namespace engine
