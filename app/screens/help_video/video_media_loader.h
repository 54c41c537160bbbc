#pragma once
// Makes the help-video player's media: through the factory a program handed over (one that links
// the media code in, as the tests do), else through the media library beside the application
// code, loaded the first time.

#include "screens/help_video/video_media.h"

namespace VideoMediaLoader {

// Null when the media library cannot be loaded.
VideoMedia *create();
void useFactory(VideoMediaFactory factory);

} // namespace VideoMediaLoader
