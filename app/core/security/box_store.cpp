/*
 * Keeps string entries in one JSON object file, "<name>.box", inside a folder that open creates
 * for the owner only. open must succeed first: it sets the file path and removes temporaries left
 * by earlier writes. Each get reads the whole file. Each put reads the file, changes one key and
 * rewrites it atomically. The Utils functions use the shared store, with base58-encoded names as
 * keys.
 */
#include "core/security/box_store.h"

#include "core/security/store_file.h"
#include "core/crypto/base58.h"
#include "models/json.h"
#include "core/base/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBoxStore, "zelvo.boxstore")

namespace zelvo {

namespace {

std::optional<Json> loadBox(const QString &path)
{
    return storefile::readJsonObject(path);
}

} // namespace

BoxStore &BoxStore::shared()
{
    static BoxStore store;
    return store;
}

bool BoxStore::open(const QString &folder, const QString &name)
{
    // Empty arguments fail just like a folder that cannot be made, and leave any earlier path
    // unchanged.
    if (folder.isEmpty() || name.isEmpty()
        || !platform::makeOwnerOnlyFolder(QFile::encodeName(QDir(folder).absolutePath()).toStdString())) {
        qCWarning(lcBoxStore) << "Opening the box" << name << "failed";
        return false;
    }
    m_filePath = QDir(folder).filePath(name + QStringLiteral(".box"));
    storefile::removeLeftoverTemporaries(m_filePath);
    return true;
}

void BoxStore::close() { m_filePath.clear(); }

std::optional<QString> BoxStore::get(const QString &key) const
{
    if (!isOpen())
        return std::nullopt;
    const auto box = loadBox(m_filePath);
    if (!box)
        return std::nullopt;
    const auto it = box->find(key.toStdString());
    // A value that is not a string counts as absent.
    if (it == box->end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool BoxStore::put(const QString &key, const QString &value)
{
    if (!isOpen())
        return false;
    // A cache: an unreadable box starts over.
    Json box = loadBox(m_filePath).value_or(Json::object());
    box[key.toStdString()] = value.toStdString();
    return storefile::writeAtomically(m_filePath, QByteArray::fromStdString(box.dump()));
}

} // namespace zelvo

namespace Utils {

std::optional<QString> getFromBoxStore(const QString &name)
{
    // The name is base58-encoded, so the stored key is never the plain name.
    return zelvo::BoxStore::shared().get(base58EncodeString(name));
}

void saveToBoxStore(const QString &name, const QString &text)
{
    // A failed write is only logged; callers get no result.
    if (!zelvo::BoxStore::shared().put(base58EncodeString(name), text))
        qCWarning(lcBoxStore).noquote() << "Writing the box entry" << name << "failed";
}

} // namespace Utils
