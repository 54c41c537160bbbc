/*
 * Writes each hand-off file under a fresh folder below the private "tmp" folder through the
 * owner-only folder and file calls. copyOwnerOnly copies files to user-chosen targets through the
 * owner-only replace.
 */
#include "core/utils/private_file.h"

#include "core/base/owner_only_file.h"
#include "core/events/file_logger.h"
#include "core/utils/folders.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace Utils {

namespace {

std::string nativePath(const QString &path) { return QFile::encodeName(QDir(path).absolutePath()).toStdString(); }

} // namespace

PrivateHandOffFile::PrivateHandOffFile(const QString &fileName, const QByteArray &bytes)
{
    // A folder per hand-off keeps the file's own name (the save dialog proposes it) without two
    // hand-offs sharing a path.
    m_folder = getAppDataTmpFolder(appDataFolder()) + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
    m_path = m_folder + QLatin1Char('/') + fileName;
    // The file is written only once its folder exists. If either step fails, ok() stays false, but
    // the folder is still removed later.
    m_ok = zelvo::platform::makeOwnerOnlyFolder(nativePath(m_folder))
        && zelvo::platform::writeOwnerOnly(nativePath(m_path), bytes.toStdString());
    if (!m_ok)
        debugLog(QStringLiteral("Could not write ") + m_path);
}

PrivateHandOffFile::~PrivateHandOffFile() { remove(); }

void PrivateHandOffFile::remove()
{
    // The folder is cleared after the first removal, so a later remove() or the destructor does
    // nothing.
    if (m_folder.isEmpty())
        return;
    if (!QDir(m_folder).removeRecursively())
        debugLog(QStringLiteral("Could not remove ") + m_folder);
    m_folder.clear();
}

void copyOwnerOnly(const QString &source, const QString &target)
{
    QFile in(source);
    // An unreadable source throws before the target is touched.
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
    const QByteArray bytes = in.readAll();
    in.close();
    if (!zelvo::platform::replaceOwnerOnly(nativePath(target), bytes.toStdString()))
        throw std::runtime_error("cannot save " + target.toStdString());
}

} // namespace Utils
