// Loading the application code (data/app.so) does not bring in the help videos' media: the
// start-up does not pay for it. The media library beside it has its entry.
#include "screens/help_video/video_media.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

bool loaded(const char *soname)
{
    void *handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(AppLibrary, LoadsWithoutQtMultimedia)
{
    ASSERT_FALSE(loaded("libQt6Multimedia.so.6"));
    void *app = dlopen(APP_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_TRUE(app) << dlerror();
    EXPECT_TRUE(dlsym(app, "zelvomesh_app_main"));
    EXPECT_FALSE(loaded("libQt6Multimedia.so.6"));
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
