# The backend operations: the ApiCaller methods that each send one remote function, and the
# helpers that prepare or read backend data (network-creation request, enrolment keys, warnings).
add_library(zelvo_operations STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_support.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_network.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_exit_nodes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_servers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_pairing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_account.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_group_listing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller_operations_hooks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/setup_request.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/certificates.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/warnings.cpp
)
target_link_libraries(zelvo_operations PUBLIC zelvo_network zelvo_security zelvo_state zelvo_events zelvo_models)
zelvo_register_area(zelvo_operations)
