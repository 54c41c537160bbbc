# The application's QML modules: the shell (Zelvomesh), the theme, the shared widgets and one
# module per group of screens. Each module is a static library of its own folder, with its
# files listed (never globbed); its views are at qrc:/<URI as a path>/<File>.qml and a view
# names another module's view by that URL (viewUrl(uri, "FileView") in C++).
#
# A new group of screens, app/screens/<group>/, adds its module in two steps:
#   1. app/screens/<group>/CMakeLists.txt:
#        zelvo_add_screen_module(<group> URI Zelvomesh.Screens.<Group>
#          QML_FILES <Name>View.qml ...
#          SOURCES <name>.h <name>.cpp ...
#          LIBS <core areas it uses, other screen modules it opens>)
#   2. add_subdirectory(<group>) in app/screens/CMakeLists.txt.
# Its views import the module itself (import Zelvomesh.Screens.<Group>) to see its C++ types,
# and Zelvomesh, Zelvomesh.Theme, Zelvomesh.Widgets for the shell's.

# Every module's library and plugin: the application's view code.
add_library(zelvo_qml_module_libraries INTERFACE)
# The same with the help-video player's media linked in, for the view tests and the tools; the
# application loads the media library with the first video instead.
add_library(zelvo_qml_modules INTERFACE)
target_link_libraries(zelvo_qml_modules INTERFACE zelvo_qml_module_libraries zelvo_video_media_linked)
target_sources(zelvo_qml_modules INTERFACE $<TARGET_OBJECTS:zelvo_video_media_linked>)

# zelvo_add_qml_module(<target> URI <uri> [QML_FILES ...] [SOURCES ...] [LIBS ...])
function(zelvo_add_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;SOURCES;LIBS" ${ARGN})
  string(REPLACE "." "/" _uri_path ${ARG_URI})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${_uri_path}
    RESOURCE_PREFIX /
    QML_FILES ${ARG_QML_FILES}
    SOURCES ${ARG_SOURCES}
  )
  # The generated type registrations include the module's headers by their bare names.
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  target_link_libraries(zelvo_qml_module_libraries INTERFACE ${target} ${target}plugin)
endfunction()

# zelvo_add_screen_module(<group> URI <uri> QML_FILES ... SOURCES ... [LIBS ...]): the module of
# app/screens/<group>/, library zelvo_screen_<group>, on the shell, the theme and the widgets.
function(zelvo_add_screen_module group)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;SOURCES;LIBS" ${ARGN})
  zelvo_add_qml_module(zelvo_screen_${group} URI ${ARG_URI}
    QML_FILES ${ARG_QML_FILES}
    SOURCES ${ARG_SOURCES}
    LIBS zelvo_shell zelvo_theme zelvo_widgets ${ARG_LIBS})
endfunction()
