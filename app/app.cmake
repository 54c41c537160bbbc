# The application library data/app.so. The shell (theme, shared controls, navigation, window,
# tray, start-up) and the screens form the static library zelvo_shell with their QML views in
# the module "Zelvomesh" (qrc:/Zelvomesh/...); app.so is main.cpp on top of it. A screen's files
# go into app/screens/<screen>/ and are picked up by the globs below.
find_package(Qt6 REQUIRED COMPONENTS Quick QuickControls2 Widgets Svg)
find_package(QCoro6 REQUIRED COMPONENTS Qml)

set(_shell_dirs theme widgets shell screens)
set(_shell_sources "")
set(_shell_qml "")
foreach(_dir IN LISTS _shell_dirs)
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.h)
  list(APPEND _shell_sources ${_found})
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.qml)
  list(APPEND _shell_qml ${_found})
endforeach()
# qt_add_qml_module takes QML files relative to this folder; they keep that path in the module.
list(TRANSFORM _shell_qml REPLACE "^${CMAKE_CURRENT_SOURCE_DIR}/" "")
list(SORT _shell_qml)
set_source_files_properties(shell/Main.qml PROPERTIES QT_RESOURCE_ALIAS Main.qml)

qt_add_library(zelvo_shell STATIC)
qt_add_qml_module(zelvo_shell
  URI Zelvomesh
  VERSION 1.0
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Zelvomesh
  RESOURCE_PREFIX /
  QML_FILES ${_shell_qml}
  SOURCES ${_shell_sources}
)
target_include_directories(zelvo_shell PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The generated type registrations include each header by its bare name, so every folder of
# the shell is on the include path: no header here may share a name with a system header.
set(_shell_header_dirs "")
foreach(_source IN LISTS _shell_sources)
  get_filename_component(_source_dir ${_source} DIRECTORY)
  list(APPEND _shell_header_dirs ${_source_dir})
endforeach()
list(REMOVE_DUPLICATES _shell_header_dirs)
target_include_directories(zelvo_shell PRIVATE ${_shell_header_dirs})
target_link_libraries(zelvo_shell PUBLIC zelvo_desktop zelvo_tunnels zelvo_security zelvo_utils zelvo_events zelvo_state zelvo_models Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2
  Qt6::Widgets Qt6::Svg QCoro6::Core QCoro6::Qml)

add_library(app SHARED ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(app PRIVATE zelvo_shell zelvo_shellplugin zelvo_core zelvo_engine)
set_target_properties(app PROPERTIES PREFIX "" OUTPUT_NAME app
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/data)

# The asset files go beside the application code, under their asset names
# (data/app_assets/assets/...), where the engine's assets folder is.
add_custom_command(TARGET app POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/data/app_assets/assets
  COMMENT "Copying the application's assets")
