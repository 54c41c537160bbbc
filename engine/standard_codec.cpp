/*
 * Encodes channel values into the standard binary format and decodes them back, and builds method
 * calls and reply envelopes from them. Writer appends a type byte and then a payload to one
 * growing buffer. Reader walks a byte view with a position and keeps the first failure reason.
 * Numeric payloads are padded to their width counted from the message start, so encoder and
 * decoder must agree on every earlier byte. finish turns a complete read with bytes left over into
 * a failure and copies the reason out.
 */
#include "engine/standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>

namespace engine::codec {

namespace {

class Writer {
public:
    explicit Writer(ByteBuffer &out) : m_out(out) {}

    void byte(std::uint8_t value) { m_out.push_back(value); }

    // Writes the two's complement bits least significant byte first, whatever the host order.
    // little(int32_t(-2)) gives fe ff ff ff.
    template<typename T>
    void little(T value)
    {
        using U = std::make_unsigned_t<T>;
        auto bits = static_cast<U>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void float32(float value) { little(std::bit_cast<std::uint32_t>(value)); }
    void float64(double value) { little(std::bit_cast<std::uint64_t>(value)); }

    // A size below 254 takes one byte. Up to 65535 it takes the marker 254 plus two bytes,
    // otherwise 255 plus four bytes. For example, 300 encodes as fe 2c 01.
    void size(std::size_t value)
    {
        if (value < 254) {
            byte(static_cast<std::uint8_t>(value));
        } else if (value <= 0xffff) {
            byte(254);
            little(static_cast<std::uint16_t>(value));
        } else {
            byte(255);
            little(static_cast<std::uint32_t>(value));
        }
    }

    // Alignment counts from the start of the whole message.
    void align(std::size_t alignment)
    {
        // A 2-byte buffer aligned to 8 gets six zero bytes; an already aligned buffer gets none.
        while (m_out.size() % alignment != 0)
            m_out.push_back(0);
    }

    void raw(const void *data, std::size_t count)
    {
        const auto *bytes = static_cast<const std::uint8_t *>(data);
        m_out.insert(m_out.end(), bytes, bytes + count);
    }

    void value(const EncodableValue &value)
    {
        // Casting to the variant base lets overload resolution pick the write for each
        // alternative.
        std::visit([this](const auto &v) { write(v); }, static_cast<const EncodableVariant &>(value));
    }

private:
    void type(Type t) { byte(static_cast<std::uint8_t>(t)); }

    void write(std::monostate) { type(Type::Null); }
    void write(bool v) { type(v ? Type::True : Type::False); }
    void write(std::int32_t v)
    {
        type(Type::Int32);
        little(v);
    }
    void write(std::int64_t v)
    {
        type(Type::Int64);
        little(v);
    }
    void write(const LargeInteger &v)
    {
        type(Type::LargeInt);
        size(v.hex.size());
        raw(v.hex.data(), v.hex.size());
    }
    void write(double v)
    {
        type(Type::Float64);
        // The padding follows the type byte, so the eight value bytes start at a multiple of 8. A
        // double at the start of a message is 06, seven zeros, then the value.
        align(8);
        float64(v);
    }
    void write(const std::string &v)
    {
        type(Type::String);
        size(v.size());
        raw(v.data(), v.size());
    }
    void write(const std::vector<std::uint8_t> &v)
    {
        type(Type::Uint8List);
        size(v.size());
        raw(v.data(), v.size());
    }
    void write(const std::vector<std::int32_t> &v)
    {
        type(Type::Int32List);
        size(v.size());
        // Typed lists write the count before the padding, so the reader must read the size first
        // and then align, in the same order.
        align(4);
        for (auto e : v)
            little(e);
    }
    void write(const std::vector<std::int64_t> &v)
    {
        type(Type::Int64List);
        size(v.size());
        align(8);
        for (auto e : v)
            little(e);
    }
    void write(const std::vector<float> &v)
    {
        type(Type::Float32List);
        size(v.size());
        align(4);
        for (auto e : v)
            float32(e);
    }
    void write(const std::vector<double> &v)
    {
        type(Type::Float64List);
        size(v.size());
        align(8);
        for (auto e : v)
            float64(e);
    }
    void write(const EncodableList &v)
    {
        type(Type::List);
        size(v.size());
        for (const auto &e : v)
            value(e);
    }
    void write(const EncodableMap &v)
    {
        type(Type::Map);
        size(v.size());
        // Entries go out as key then value, in the map's own entry order.
        for (const auto &entry : v.entries()) {
            value(entry.key);
            value(entry.value);
        }
    }

    ByteBuffer &m_out;
};

class Reader {
public:
    explicit Reader(ByteView data) : m_data(data) {}

    bool atEnd() const { return m_pos == m_data.size(); }
    const std::string &error() const { return m_error; }

    // Only the first reason is kept, tagged with the position. Returning false lets callers write
    // return fail(...).
    bool fail(std::string reason)
    {
        if (m_error.empty())
            m_error = std::move(reason) + " at byte " + std::to_string(m_pos);
        return false;
    }

    bool byte(std::uint8_t &out)
    {
        if (remaining() < 1)
            return fail("message ends early");
        out = m_data[m_pos++];
        return true;
    }

    template<typename T>
    bool little(T &out)
    {
        if (remaining() < sizeof(T))
            return fail("message ends early");
        using U = std::make_unsigned_t<T>;
        U bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<U>(static_cast<U>(m_data[m_pos + i]) << (8 * i));
        m_pos += sizeof(T);
        out = static_cast<T>(bits);
        return true;
    }

    bool size(std::size_t &out)
    {
        std::uint8_t first = 0;
        if (!byte(first))
            return false;
        // Mirrors Writer::size: a 255 marker reads a 32-bit size, so decoded sizes stay below
        // 2^32.
        if (first < 254) {
            out = first;
        } else if (first == 254) {
            std::uint16_t v = 0;
            if (!little(v))
                return false;
            out = v;
        } else {
            std::uint32_t v = 0;
            if (!little(v))
                return false;
            out = v;
        }
        return true;
    }

    bool align(std::size_t alignment)
    {
        // Pads to the next multiple. At position 9 with alignment 8 this is (8 - 1) % 8 = 7; at
        // position 16 it is 0.
        const std::size_t padding = (alignment - m_pos % alignment) % alignment;
        if (remaining() < padding)
            return fail("message ends early");
        m_pos += padding;
        return true;
    }

    // Checks that count elements of elementSize bytes fit in what is left.
    bool fits(std::size_t count, std::size_t elementSize)
    {
        // Dividing the remaining bytes avoids overflow from count * elementSize. With 10 bytes
        // left and width 4, a count of 3 fails because 3 > 2.
        if (elementSize != 0 && count > remaining() / elementSize)
            return fail("size runs past the end");
        return true;
    }

    bool value(EncodableValue &out, int depth = 0)
    {
        std::uint8_t typeByte = 0;
        if (!byte(typeByte))
            return false;
        // A type byte outside the enum matches no case and falls out of the switch to the failure
        // at the end.
        switch (static_cast<Type>(typeByte)) {
        case Type::Null:
            out = std::monostate{};
            return true;
        case Type::True:
            out = true;
            return true;
        case Type::False:
            out = false;
            return true;
        case Type::Int32: {
            std::int32_t v = 0;
            if (!little(v))
                return false;
            out = v;
            return true;
        }
        case Type::Int64: {
            std::int64_t v = 0;
            if (!little(v))
                return false;
            out = v;
            return true;
        }
        case Type::LargeInt: {
            std::string hex;
            if (!text(hex))
                return false;
            out = LargeInteger{std::move(hex)};
            return true;
        }
        case Type::Float64: {
            std::uint64_t bits = 0;
            if (!align(8) || !little(bits))
                return false;
            out = std::bit_cast<double>(bits);
            return true;
        }
        case Type::String: {
            std::string s;
            if (!text(s))
                return false;
            out = std::move(s);
            return true;
        }
        case Type::Uint8List: {
            std::size_t count = 0;
            if (!size(count) || !fits(count, 1))
                return false;
            std::vector<std::uint8_t> v(m_data.begin() + m_pos, m_data.begin() + m_pos + count);
            m_pos += count;
            out = std::move(v);
            return true;
        }
        case Type::Int32List:
            return numbers<std::int32_t, std::int32_t>(out, 4);
        case Type::Int64List:
            return numbers<std::int64_t, std::int64_t>(out, 8);
        case Type::Float32List:
            return numbers<float, std::uint32_t>(out, 4);
        case Type::Float64List:
            return numbers<double, std::uint64_t>(out, 8);
        case Type::List: {
            // Only lists and maps add depth, so the limit bounds recursion whatever the scalars
            // are.
            if (depth >= kMaxNesting)
                return fail("nesting too deep");
            std::size_t count = 0;
            // Each element takes at least one byte, so a count larger than what is left is refused
            // before reserve allocates for it.
            if (!size(count) || !fits(count, 1))
                return false;
            EncodableList list;
            list.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                EncodableValue element;
                if (!value(element, depth + 1))
                    return false;
                list.push_back(std::move(element));
            }
            out = std::move(list);
            return true;
        }
        case Type::Map: {
            if (depth >= kMaxNesting)
                return fail("nesting too deep");
            std::size_t count = 0;
            // A map entry needs at least a key byte and a value byte, hence the element size of 2.
            if (!size(count) || !fits(count, 2))
                return false;
            EncodableMap map;
            map.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                EncodableValue key;
                EncodableValue val;
                if (!value(key, depth + 1) || !value(val, depth + 1))
                    return false;
                map.insert(std::move(key), std::move(val));
            }
            out = std::move(map);
            return true;
        }
        }
        // Stepping back makes the reported position point at the bad type byte itself.
        --m_pos;
        return fail("unknown type byte " + std::to_string(typeByte));
    }

private:
    std::size_t remaining() const { return m_data.size() - m_pos; }

    bool text(std::string &out)
    {
        std::size_t count = 0;
        if (!size(count) || !fits(count, 1))
            return false;
        out.assign(reinterpret_cast<const char *>(m_data.data() + m_pos), count);
        m_pos += count;
        return true;
    }

    template<typename T, typename Bits>
    bool numbers(EncodableValue &out, std::size_t width)
    {
        std::size_t count = 0;
        // Order matters here. The count comes before the padding, matching the Writer, and fits
        // runs after align so the padding is not counted as room for elements.
        if (!size(count) || !align(width) || !fits(count, width))
            return false;
        std::vector<T> v;
        v.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            Bits bits{};
            // fits has already shown that count times width bytes remain, so each read here
            // succeeds; float bits are then reinterpreted with bit_cast.
            little(bits);
            if constexpr (std::is_same_v<T, Bits>)
                v.push_back(bits);
            else
                v.push_back(std::bit_cast<T>(bits));
        }
        out = std::move(v);
        return true;
    }

    ByteView m_data;
    std::size_t m_pos = 0;
    std::string m_error;
};

bool finish(Reader &reader, std::string *error, bool ok)
{
    // A complete value followed by extra bytes still fails, so a message must hold exactly one
    // value.
    if (ok && !reader.atEnd())
        ok = reader.fail("bytes left over after the last value");
    if (!ok && error)
        *error = reader.error();
    return ok;
}

} // namespace

ByteBuffer encodeValue(const EncodableValue &value)
{
    ByteBuffer out;
    Writer(out).value(value);
    return out;
}

bool decodeValue(ByteView message, EncodableValue &out, std::string *error)
{
    Reader reader(message);
    EncodableValue value;
    // The value is decoded into a local first, so out is left untouched on failure.
    const bool ok = finish(reader, error, reader.value(value));
    if (ok)
        out = std::move(value);
    return ok;
}

ByteBuffer encodeMethodCall(const MethodCall &call)
{
    ByteBuffer out;
    Writer writer(out);
    // A method call is two values back to back: the name as a string, then the arguments.
    writer.value(EncodableValue(call.method));
    writer.value(call.arguments);
    return out;
}

bool decodeMethodCall(ByteView message, MethodCall &out, std::string *error)
{
    Reader reader(message);
    EncodableValue name;
    EncodableValue arguments;
    bool ok = reader.value(name);
    // fail returns false, so after a bad name ok stays false and the arguments are not read.
    if (ok && !name.is<std::string>())
        ok = reader.fail("method name is not a text");
    ok = ok && reader.value(arguments);
    if (!finish(reader, error, ok))
        return false;
    // name holds a string here, because finish succeeds only if the name check passed.
    out.method = std::move(std::get<std::string>(name));
    out.arguments = std::move(arguments);
    return true;
}

ByteBuffer encodeSuccessEnvelope(const EncodableValue &result)
{
    ByteBuffer out;
    Writer writer(out);
    // Envelope byte 0 marks success; the error envelope starts with 1.
    writer.byte(0);
    writer.value(result);
    return out;
}

ByteBuffer encodeErrorEnvelope(const std::string &code, const std::optional<std::string> &message,
                               const EncodableValue &details)
{
    ByteBuffer out;
    Writer writer(out);
    writer.byte(1);
    writer.value(EncodableValue(code));
    // A missing message is written as null, which decodeReply turns back into an empty optional.
    writer.value(message ? EncodableValue(*message) : EncodableValue());
    writer.value(details);
    return out;
}

ByteBuffer encodeReply(const MethodReply &reply)
{
    switch (reply.kind()) {
    case MethodReply::Kind::Success:
        return encodeSuccessEnvelope(reply.value());
    case MethodReply::Kind::Error:
        return encodeErrorEnvelope(reply.error().code, reply.error().message, reply.error().details);
    case MethodReply::Kind::NotImplemented:
        break;
    }
    // Not implemented, or any kind not handled above, gives the empty buffer.
    return {};
}

bool decodeReply(ByteView message, MethodReply &out, std::string *error)
{
    if (message.empty()) {
        out = MethodReply::notImplemented();
        return true;
    }
    Reader reader(message);
    std::uint8_t envelope = 0;
    // The message is non-empty here, so this one-byte read succeeds.
    reader.byte(envelope);
    if (envelope == 0) {
        EncodableValue result;
        if (!finish(reader, error, reader.value(result)))
            return false;
        out = MethodReply::success(std::move(result));
        return true;
    }
    // Envelope bytes other than 0 and 1 are refused. The reason is set directly rather than
    // through fail, so it carries no position.
    if (envelope != 1) {
        if (error)
            *error = "unknown envelope byte " + std::to_string(envelope);
        return false;
    }
    EncodableValue code;
    EncodableValue text;
    EncodableValue details;
    bool ok = reader.value(code);
    if (ok && !code.is<std::string>())
        ok = reader.fail("error code is not a text");
    ok = ok && reader.value(text);
    if (ok && !text.is<std::string>() && !text.isNull())
        ok = reader.fail("error message is neither text nor null");
    ok = ok && reader.value(details);
    if (!finish(reader, error, ok))
        return false;
    std::optional<std::string> messageText;
    // A null message stays nullopt and a text becomes the message, matching what
    // encodeErrorEnvelope writes.
    if (const auto *s = text.getIf<std::string>())
        messageText = *s;
    out = MethodReply::error(std::get<std::string>(code), std::move(messageText), std::move(details));
    return true;
}

} // namespace engine::codec
