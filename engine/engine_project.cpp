/*
 * Joins a data folder with the fixed asset, ICU and library names; entrypoint and arguments stay
 * empty.
 */
#include "engine/desktop_embedding.h"

namespace engine {

EngineProject makeEngineProject(const std::filesystem::path &dataFolder)
{
    EngineProject project;
    project.assetsPath = dataFolder / kAssetsFolderName;
    project.icuDataPath = dataFolder / kIcuDataFileName;
    project.appLibraryPath = dataFolder / kAppLibraryFileName;
    return project;
}

} // namespace engine
