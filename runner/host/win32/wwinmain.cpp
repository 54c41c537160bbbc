// The Windows GUI entry point (linked with -municode).
#include "host/win32/runner_main.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, wchar_t *, int)
{
    return zelvomesh::RunZelvomesh(instance);
}
