# Reachability checks by ping, and the backend client (transport, handshake and, in files of
# their own named api_caller_*.cpp, the operations).

add_library(zelvo_reachability STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/reachability.cpp
)
target_link_libraries(zelvo_reachability PUBLIC zelvo_state)
zelvo_register_area(zelvo_reachability)

# The backend client's transport and handshake. The operations (api_caller_operations_*.cpp)
# are members of the same class, built in a library of their own.
add_library(zelvo_network STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/network/api_caller.cpp
)
target_link_libraries(zelvo_network PUBLIC zelvo_reachability zelvo_security zelvo_state zelvo_models)
zelvo_register_area(zelvo_network)
