# zelvo_register_area(<target>): adds a core area library to zelvo_core.
macro(zelvo_register_area target)
  set(ZELVO_CORE_AREAS ${ZELVO_CORE_AREAS} ${target} CACHE INTERNAL "")
endmacro()
