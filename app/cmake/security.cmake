# The three stores, the device's keys and envelope, the anonymous account and the network
# records.
add_library(zelvo_security STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/store_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/secure_store.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/preferences_store.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/box_store.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/stored_preferences.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/identity_hooks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/identity.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/auth_service.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/network_records.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/crypto_device.cpp
)
if(WIN32)
  target_sources(zelvo_security PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/data_protection_win32.cpp)
  target_link_libraries(zelvo_security PRIVATE crypt32)
else()
  target_sources(zelvo_security PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/data_protection_posix.cpp)
endif()
target_link_libraries(zelvo_security PUBLIC zelvo_crypto zelvo_models zelvo_state)
zelvo_register_area(zelvo_security)
