#include "core/security/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zelvo::storefile {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool prepareFolder(const QString &path, bool ownerOnly)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    if (ownerOnly)
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    return true;
}

} // namespace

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

bool writeAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    if (!prepareFolder(path, ownerOnly))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is restricted before anything is written into it.
    if (ownerOnly && !file.setPermissions(kOwnerOnlyFile))
        QFile::setPermissions(path, kOwnerOnlyFile);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    // commit() syncs the temporary file to disk before renaming it over the old one.
    if (!file.commit())
        return false;
    if (ownerOnly)
        QFile::setPermissions(path, kOwnerOnlyFile);
    return true;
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
