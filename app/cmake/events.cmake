# In-app notifications, the file log and idle detection.
add_library(zelvo_events STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/app_notification_center.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/app_notifier.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/notification_manager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/file_logger.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/idle_manager.cpp
)
target_link_libraries(zelvo_events PUBLIC zelvo_base)
zelvo_register_area(zelvo_events)
