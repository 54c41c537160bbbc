#include "core/security/store_file.h"

#include "core/base/owner_only_file.h"

#include <QFile>
#include <QFileInfo>

namespace zelvo::storefile {

ReadResult read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {ReadStatus::absent, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::failed, {}};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {ReadStatus::failed, {}};
    return {ReadStatus::ok, std::move(bytes)};
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (!platform::makeOwnerOnlyFolder(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString()))
        return false;
    return platform::replaceOwnerOnly(QFile::encodeName(path).toStdString(), bytes.toStdString());
}

void removeLeftoverTemporaries(const QString &path)
{
    platform::removeLeftoverTemporaries(QFile::encodeName(path).toStdString());
}

bool remove(const QString &path)
{
    QFile file(path);
    return !file.exists() || file.remove();
}

std::optional<Json> readJsonObject(const QString &path)
{
    const auto file = read(path);
    if (file.status == ReadStatus::absent)
        return Json::object();
    if (file.status == ReadStatus::failed)
        return std::nullopt;
    Json object = zelvo::json::parse(file.bytes.toStdString());
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

} // namespace zelvo::storefile
