#pragma once
// The values a method channel carries, in plain C++ (no Qt), so the runner's Windows code and
// the fuzzer can use them. Maps keep their entries in wire order.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class EncodableValue;
struct EncodableMapEntry;

using EncodableList = std::vector<EncodableValue>;

// An integer too large for 64 bits, carried as its hexadecimal text.
struct LargeInteger {
    std::string hex;
    bool operator==(const LargeInteger &) const = default;
};

// Entries in the order they were added or decoded; lookups take the first entry with the key.
class EncodableMap {
public:
    // Defined below, where the entry type is complete.
    EncodableMap();
    ~EncodableMap();
    EncodableMap(const EncodableMap &other);
    EncodableMap(EncodableMap &&other) noexcept;
    EncodableMap &operator=(const EncodableMap &other);
    EncodableMap &operator=(EncodableMap &&other) noexcept;
    EncodableMap(std::initializer_list<std::pair<EncodableValue, EncodableValue>> entries);

    void insert(EncodableValue key, EncodableValue value);
    const EncodableValue *find(const EncodableValue &key) const;
    const EncodableValue *find(const std::string &key) const;
    const EncodableValue *find(const char *key) const { return find(std::string(key)); }
    bool contains(const std::string &key) const { return find(key) != nullptr; }

    const std::vector<EncodableMapEntry> &entries() const { return m_entries; }
    std::size_t size() const;
    bool empty() const;
    void reserve(std::size_t count);

    bool operator==(const EncodableMap &other) const;

private:
    std::vector<EncodableMapEntry> m_entries;
};

using EncodableVariant = std::variant<std::monostate,           // null
                                      bool,                     // true / false
                                      std::int32_t,             // 32-bit integer
                                      std::int64_t,             // 64-bit integer
                                      LargeInteger,             // large integer
                                      double,                   // 64-bit float
                                      std::string,              // UTF-8 text
                                      std::vector<std::uint8_t>, // byte list
                                      std::vector<std::int32_t>, // 32-bit integer list
                                      std::vector<std::int64_t>, // 64-bit integer list
                                      std::vector<float>,       // 32-bit float list
                                      std::vector<double>,      // 64-bit float list
                                      EncodableList,            // list
                                      EncodableMap>;            // map

class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;
    using EncodableVariant::operator=;

    EncodableValue() = default;
    // Without these a string literal would turn into a bool.
    EncodableValue(const char *text) : EncodableVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
    template<typename T>
    bool is() const { return std::holds_alternative<T>(*this); }
    template<typename T>
    const T &get() const { return std::get<T>(*this); }
    template<typename T>
    const T *getIf() const { return std::get_if<T>(this); }

    bool operator==(const EncodableValue &other) const
    {
        return static_cast<const EncodableVariant &>(*this) == static_cast<const EncodableVariant &>(other);
    }
};

struct EncodableMapEntry {
    EncodableValue key;
    EncodableValue value;
    bool operator==(const EncodableMapEntry &) const = default;
};

inline EncodableMap::EncodableMap() = default;
inline EncodableMap::~EncodableMap() = default;
inline EncodableMap::EncodableMap(const EncodableMap &other) = default;
inline EncodableMap::EncodableMap(EncodableMap &&other) noexcept = default;
inline EncodableMap &EncodableMap::operator=(const EncodableMap &other) = default;
inline EncodableMap &EncodableMap::operator=(EncodableMap &&other) noexcept = default;

inline EncodableMap::EncodableMap(std::initializer_list<std::pair<EncodableValue, EncodableValue>> entries)
{
    m_entries.reserve(entries.size());
    for (const auto &entry : entries)
        m_entries.push_back({entry.first, entry.second});
}

inline void EncodableMap::insert(EncodableValue key, EncodableValue value)
{
    m_entries.push_back({std::move(key), std::move(value)});
}

inline const EncodableValue *EncodableMap::find(const EncodableValue &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.key == key)
            return &entry.value;
    }
    return nullptr;
}

inline const EncodableValue *EncodableMap::find(const std::string &key) const
{
    for (const auto &entry : m_entries) {
        if (const auto *text = entry.key.getIf<std::string>(); text && *text == key)
            return &entry.value;
    }
    return nullptr;
}

inline std::size_t EncodableMap::size() const { return m_entries.size(); }
inline bool EncodableMap::empty() const { return m_entries.empty(); }
inline void EncodableMap::reserve(std::size_t count) { m_entries.reserve(count); }

inline bool EncodableMap::operator==(const EncodableMap &other) const { return m_entries == other.m_entries; }

} // namespace engine
