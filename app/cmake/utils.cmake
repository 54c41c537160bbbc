# General utilities: translations, folders, time formats, text checks, display names, screen
# metrics and the desktop-service seam.
find_package(ICU REQUIRED COMPONENTS uc i18n)

add_library(zelvo_utils STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/translations.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/folders.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/time_format.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/string_extension.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/screen_metrics.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/display_names.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/desktop_services.cpp
)
target_link_libraries(zelvo_utils PUBLIC zelvo_base zelvo_events zelvo_state PRIVATE ICU::uc ICU::i18n)
zelvo_register_area(zelvo_utils)

# The desktop services on Qt and the input view of idle detection; the application links it
# (the core stays free of Gui).
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets Quick Qml)
add_library(zelvo_desktop STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/qt_desktop_services.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/user_activity_detector.cpp
)
set_target_properties(zelvo_desktop PROPERTIES AUTOMOC ON)
target_link_libraries(zelvo_desktop PUBLIC zelvo_utils zelvo_events Qt6::Gui Qt6::Widgets Qt6::Quick Qt6::Qml)
