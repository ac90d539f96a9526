# The main job: write the bulletins of the bundled example game in a scratch copy and show them.
add_custom_target(example
  COMMAND sh ${CMAKE_SOURCE_DIR}/examples/show.sh $<TARGET_FILE:gtbull> ${CMAKE_SOURCE_DIR}/examples
          ${CMAKE_BINARY_DIR}/example
  USES_TERMINAL
  VERBATIM)
add_dependencies(example ${programs})
