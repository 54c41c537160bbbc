// Programs that link the media code in (the tests and the gallery) make the help-video player's
// media with it instead of loading data/app_video.so.
#include "screens/help_video/video_media.h"
#include "screens/help_video/video_media_loader.h"

#include <QtGlobal>

extern "C" VideoMedia *zelvomesh_video_media_create();

namespace {

void useLinkedMedia() { VideoMediaLoader::useFactory(&zelvomesh_video_media_create); }

} // namespace

Q_CONSTRUCTOR_FUNCTION(useLinkedMedia)
