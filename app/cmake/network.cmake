# Reachability checks by ping, and the backend client (transport, handshake and, in files of
# their own named api_caller_*.cpp, the operations).

add_library(zelvo_reachability STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/reachability.cpp
)
target_link_libraries(zelvo_reachability PUBLIC zelvo_base)
zelvo_register_area(zelvo_reachability)
