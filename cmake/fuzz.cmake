# Fuzz targets: fuzz/NAME_fuzz.cc defines LLVMFuzzerTestOneInput over the text record layer or
# over whole programs on the in-memory system.
# With GT_FUZZ (clang) each becomes a libFuzzer program, run by ctest for a bounded time;
# otherwise each is linked with a small replay main and its saved corpus runs as a unit test.
file(GLOB fuzz_targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cc)
set(GT_FUZZ_SECONDS 30 CACHE STRING "How long ctest runs each fuzz target")
foreach(target_source IN LISTS fuzz_targets)
  get_filename_component(target ${target_source} NAME_WE)
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
  if(GT_FUZZ)
    add_executable(${target} ${target_source})
    target_link_libraries(${target} PRIVATE gt_app gt_host_testing)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(work_corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${target})
    file(MAKE_DIRECTORY ${work_corpus})
    add_test(NAME ${target}
             COMMAND ${target} -max_total_time=${GT_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                     ${work_corpus} ${corpus})
    set_tests_properties(${target} PROPERTIES LABELS fuzz)
  elseif(GT_TESTS)
    add_executable(${target}_replay ${target_source} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cc)
    target_link_libraries(${target}_replay PRIVATE gt_app gt_host_testing)
    target_include_directories(${target}_replay PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    add_test(NAME ${target}_replay COMMAND ${target}_replay ${corpus})
    set_tests_properties(${target}_replay PROPERTIES LABELS unit)
  endif()
endforeach()
