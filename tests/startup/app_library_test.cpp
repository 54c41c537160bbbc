// Loading the application code (data/app.so) brings in neither the help videos' media nor
// libcrypto nor a widget toolkit: the start-up does not pay for them. The media library beside
// it has its entry.
#include "screens/help_video/video_media.h"

#include <QFileInfo>
#include <dlfcn.h>
#include "support/loaded_library.h"
#include <gtest/gtest.h>

namespace {

TEST(AppLibrary, LoadsWithoutQtMultimediaLibcryptoOrWidgets)
{
    for (const char *library : {"libQt6Multimedia.so.6", "libcrypto.so.3", "libQt6Widgets.so.6"})
        ASSERT_FALSE(libraryLoaded(library)) << library;
    void *app = dlopen(APP_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_TRUE(app) << dlerror();
    EXPECT_TRUE(dlsym(app, "zelvomesh_app_main"));
    for (const char *library : {"libQt6Multimedia.so.6", "libcrypto.so.3", "libQt6Widgets.so.6"})
        EXPECT_FALSE(libraryLoaded(library)) << library;
}

TEST(AppLibrary, TheMediaLibraryLiesBesideItWithItsEntry)
{
    EXPECT_EQ(QFileInfo(QStringLiteral(VIDEO_MEDIA_LIBRARY)).absolutePath(),
              QFileInfo(QStringLiteral(APP_LIBRARY)).absolutePath());
    EXPECT_EQ(QFileInfo(QStringLiteral(VIDEO_MEDIA_LIBRARY)).fileName(), QString::fromLatin1(kVideoMediaLibraryFileName));
    void *media = dlopen(VIDEO_MEDIA_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_TRUE(media) << dlerror();
    EXPECT_TRUE(dlsym(media, kVideoMediaEntry));
}

} // namespace
