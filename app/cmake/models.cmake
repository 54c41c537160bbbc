# The records of the data model and their enumerations.
file(GLOB _zelvo_models_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/models/*.cpp)
add_library(zelvo_models STATIC ${_zelvo_models_sources})
target_link_libraries(zelvo_models PUBLIC zelvo_base)
zelvo_register_area(zelvo_models)
