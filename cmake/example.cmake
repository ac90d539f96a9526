# The main job: write the bulletins of the bundled example game in a scratch copy and show them.
add_custom_target(example
  COMMAND ${CMAKE_COMMAND} -E echo "Example bulletins are built once the bulletin maker exists."
  USES_TERMINAL)
