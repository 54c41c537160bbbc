// Entry of the application library (data/app.so), called by the engine.
#include "engine/app_host.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int zelvomesh_app_main(engine::AppHost *host)
{
    return host ? 0 : 1;
}
