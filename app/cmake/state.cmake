# The process-wide state and the user's role.
add_library(zelvo_state STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/app_state.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/helpers/user_role.cpp
)
target_link_libraries(zelvo_state PUBLIC zelvo_models)
zelvo_register_area(zelvo_state)
