#pragma once
// A map from text keys that keeps insertion order, as the records keep the order of the JSON
// object they were read from. Past a few entries a hash of the keys finds them, so a map of
// thousands of devices is read in linear time.

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

template <typename V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const auto &e : entries)
            insert(e.first, e.second);
    }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    bool contains(const QString &key) const { return find(key) != nullptr; }

    V *find(const QString &key)
    {
        auto it = position(key);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    const V *find(const QString &key) const
    {
        auto it = const_cast<OrderedMap *>(this)->position(key);
        return it == m_entries.end() ? nullptr : &it->second;
    }

    V value(const QString &key, const V &fallback = V()) const
    {
        const V *v = find(key);
        return v ? *v : fallback;
    }

    // An existing key keeps its place and takes the new value; a new key goes last.
    void insert(const QString &key, V value)
    {
        if (V *v = find(key))
            *v = std::move(value);
        else
            append(key, std::move(value));
    }

    // A new key goes last; an existing one is left as it is (false).
    bool insertNew(const QString &key, V value)
    {
        if (contains(key))
            return false;
        append(key, std::move(value));
        return true;
    }

    V &operator[](const QString &key)
    {
        if (V *v = find(key))
            return *v;
        append(key, V());
        return m_entries.back().second;
    }

    bool erase(const QString &key)
    {
        auto it = position(key);
        if (it == m_entries.end())
            return false;
        m_entries.erase(it);
        reindex();
        return true;
    }

    QStringList keys() const
    {
        QStringList out;
        out.reserve(size());
        for (const auto &e : m_entries)
            out << e.first;
        return out;
    }

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    // Below this many entries a scan is cheaper than hashing.
    static constexpr std::size_t kIndexedFrom = 16;

    iterator position(const QString &key)
    {
        if (m_entries.size() >= kIndexedFrom) {
            const auto found = m_index.constFind(key);
            return found == m_index.cend() ? m_entries.end() : m_entries.begin() + *found;
        }
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry &e) { return e.first == key; });
    }

    void append(const QString &key, V value)
    {
        m_entries.emplace_back(key, std::move(value));
        if (m_entries.size() > kIndexedFrom)
            m_index.insert(key, m_entries.size() - 1);
        else if (m_entries.size() == kIndexedFrom)
            reindex();
    }

    void reindex()
    {
        m_index.clear();
        if (m_entries.size() < kIndexedFrom)
            return;
        m_index.reserve(qsizetype(m_entries.size()));
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
    }

    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index; // key -> place, once there are kIndexedFrom entries
};
