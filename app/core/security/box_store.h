#pragma once
// The key-value box store: named boxes of texts under base58 keys, each box one JSON file in the
// folder the store is opened in. Until a box is opened reads give none and writes are dropped.

#include <QString>

#include <optional>

namespace zelvo {

class BoxStore {
public:
    // The application's one box, holding the assistant's FAQ cache.
    static constexpr const char *kBoxName = "zelvomesh";

    static BoxStore &shared();

    // Opens the box `name` in `folder` (created when missing); its file is "<name>.box".
    bool open(const QString &folder, const QString &name = QString::fromLatin1(kBoxName));
    void close();
    bool isOpen() const { return !m_filePath.isEmpty(); }
    QString filePath() const { return m_filePath; }

    std::optional<QString> get(const QString &key) const;
    bool put(const QString &key, const QString &value);

private:
    QString m_filePath;
};

} // namespace zelvo

namespace Utils {

// The text under the base58 of the name; none when the box is not open, the value is not a
// text, or anything fails.
std::optional<QString> getFromBoxStore(const QString &name);
// Failures are logged and swallowed.
void saveToBoxStore(const QString &name, const QString &text);

} // namespace Utils
