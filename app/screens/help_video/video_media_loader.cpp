/*
 * Hands out the help video's media through one factory: the one given to useFactory, else the
 * entry point resolved from the media library beside this code, which is looked up once.
 */
#include "screens/help_video/video_media_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcVideoMedia, "zelvo.helpvideo.media")

namespace VideoMediaLoader {

namespace {

VideoMediaFactory g_factory = nullptr;

// The folder of the code that runs this: data/ in the application, beside app.so.
QString codeFolder()
{
    // dladdr on a function of this module gives the file this code was loaded from.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&create), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

VideoMediaFactory loadLibrary()
{
    const QString path = QDir(codeFolder()).filePath(QString::fromLatin1(kVideoMediaLibraryFileName));
    QLibrary library(path);
    if (!library.load()) {
        qCWarning(lcVideoMedia).noquote() << "the media library cannot be loaded:" << library.errorString();
        return nullptr;
    }
    // Kept loaded for the life of the process.
    auto factory = reinterpret_cast<VideoMediaFactory>(library.resolve(kVideoMediaEntry));
    if (!factory)
        qCWarning(lcVideoMedia).noquote() << "the media library" << path << "has no" << kVideoMediaEntry;
    return factory;
}

} // namespace

VideoMedia *create()
{
    if (!g_factory) {
        // The static is set on the first call only: when the library fails to load, later calls
        // return null without trying again.
        static const VideoMediaFactory loaded = loadLibrary();
        g_factory = loaded;
    }
    return g_factory ? g_factory() : nullptr;
}

void useFactory(VideoMediaFactory factory) { g_factory = factory; }

} // namespace VideoMediaLoader
