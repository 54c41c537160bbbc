# The tunnel manager with its fallback through the WireGuard tool, the configuration text and
# the VPN debug log.
add_library(zelvo_tunnels STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/wg_config_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/windows_vpn_plugin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/vpn_manager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/utils/vpn_debug_log.cpp
)
# The accepted-id rule is the runner's own header, shared.
target_include_directories(zelvo_tunnels PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zelvo_tunnels PUBLIC zelvo_models zelvo_state zelvo_utils zelvo_events
  zelvo_reachability zelvo_security zelvo_engine)
zelvo_register_area(zelvo_tunnels)

# Profile export and import, on the stores, the keys and the account.
add_library(zelvo_profile STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/profile_transfer.cpp
)
target_link_libraries(zelvo_profile PUBLIC zelvo_security zelvo_events)
zelvo_register_area(zelvo_profile)

# Exit nodes and the reconciliation of this device's configuration, on the backend operations.
add_library(zelvo_exit_nodes STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/exit_nodes.cpp
)
target_link_libraries(zelvo_exit_nodes PUBLIC zelvo_tunnels zelvo_operations zelvo_events)
zelvo_register_area(zelvo_exit_nodes)
