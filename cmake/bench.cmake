# Benchmarks: bench/NAME_bench.cc, built with Google Benchmark by the bench preset and never run
# as tests.
if(GT_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cc)
  foreach(bench_source IN LISTS bench_sources)
    get_filename_component(bench ${bench_source} NAME_WE)
    add_executable(${bench} ${bench_source})
    # The in-memory system and the test support run a main routine without the OS around it.
    target_link_libraries(${bench} PRIVATE gt_app gt_host_testing benchmark::benchmark_main)
    target_include_directories(${bench} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endforeach()
  # The reference run of bench/whole_runs.py --floor: maint without its field reading, linked as
  # the programs are.
  add_executable(maint_floor ${CMAKE_SOURCE_DIR}/bench/maint_floor.cc)
  target_link_libraries(maint_floor PRIVATE gt_app)
  gt_program_link_options(maint_floor)
  # And gtbull's: its system calls alone, written straight, linked as the programs are.
  add_executable(gtbull_floor ${CMAKE_SOURCE_DIR}/bench/gtbull_floor.cc)
  gt_program_link_options(gtbull_floor)
endif()
