/*
 * Carries out the file steps the stores share. Reads take a whole file and tell links, folders,
 * refusals and absence apart. Writes are owner-only and atomic, through platform helpers. Damaged
 * files are moved aside under a unique name, and a process-wide worst-problem note is kept for the
 * user to see once.
 */
#include "core/security/store_file.h"

#include "core/base/owner_only_file.h"
#include "core/base/scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelvo::storefile {

namespace {

Problem &notedProblem()
{
    static Problem problem = Problem::none;
    return problem;
}

} // namespace

ReadResult read(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isSymbolicLink())
        return {ReadStatus::notAFile, {}};
    if (!info.exists()) {
        // A folder that cannot be searched hides what is in it: that is not an absent file.
        const QFileInfo folder(info.absolutePath());
        if (folder.exists() && !QDir(folder.absoluteFilePath()).isReadable())
            return {ReadStatus::unreadable, {}};
        return {ReadStatus::absent, {}};
    }
    if (!info.isFile())
        return {ReadStatus::notAFile, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::unreadable, {}};
    QByteArray bytes = file.readAll();
    // A read that fails part-way counts as unreadable, not as a short file.
    if (file.error() != QFileDevice::NoError)
        return {ReadStatus::unreadable, {}};
    return {ReadStatus::ok, std::move(bytes)};
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // The folder is made owner-only first; if that fails, nothing is written.
    if (!platform::makeOwnerOnlyFolder(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString()))
        return false;
    return platform::replaceOwnerOnly(QFile::encodeName(path).toStdString(), bytes.toStdString());
}

bool moveAside(const QString &path)
{
    const QFileInfo info(path);
    // A dangling link does not exist as a file but is still moved aside.
    if (!info.exists() && !info.isSymLink())
        return true;
    const QString stamp = path + QStringLiteral(".damaged-") + QString::number(zelvo::nowMsSinceEpoch());
    QString aside = stamp;
    // An earlier copy is never overwritten: with "x.damaged-1000" taken, the name becomes
    // "x.damaged-1000-2", then "-3", and so on.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, aside) || QDir().rename(path, aside);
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
    // Unlike the stores' own loads, an absent file gives an empty object here, while unreadable
    // and damaged files both give nothing.
    if (file.status == ReadStatus::absent)
        return Json::object();
    if (file.status != ReadStatus::ok)
        return std::nullopt;
    Json object = zelvo::json::parse(file.bytes.toStdString());
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

void noteProblem(Problem problem)
{
    // The enum's order ranks the problems, so the worst one stays: unwritable then unreadable
    // keeps unreadable, and unreadable then unwritable also keeps unreadable.
    if (int(problem) > int(notedProblem()))
        notedProblem() = problem;
}

// Returns the note and resets it in one step, so each problem is reported once.
Problem takeProblem() { return std::exchange(notedProblem(), Problem::none); }

QString problemTextKey(Problem problem)
{
    switch (problem) {
    case Problem::unreadable:
        return QStringLiteral("store_cannot_be_read");
    case Problem::unwritable:
        return QStringLiteral("store_cannot_be_written");
    case Problem::none:
        break;
    }
    return {};
}

} // namespace zelvo::storefile
