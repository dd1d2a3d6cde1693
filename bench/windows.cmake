# The plug-in-only benchmark of varnsgen.dll, run under wine (bench/windows_bench.cpp, no Google
# Benchmark): the program, a copy of the DLL and a Common.dll made from the null rules library
# share one folder, so the DLL binds to the null rules as the floors do.
set(bench_windows_dir ${CMAKE_CURRENT_BINARY_DIR}/windows)

add_library(bench_null_common SHARED null_rules.cpp null_common.def)
target_include_directories(bench_null_common PRIVATE ${VARNSGEN_ROOT})
target_link_libraries(bench_null_common PRIVATE varnsgen_headers)
set_target_properties(bench_null_common PROPERTIES
    PREFIX "" OUTPUT_NAME Common RUNTIME_OUTPUT_DIRECTORY ${bench_windows_dir})

add_executable(varnsgen_bench_windows windows_bench.cpp floor.cpp floor_run.cpp)
target_include_directories(varnsgen_bench_windows PRIVATE ${VARNSGEN_ROOT})
target_link_libraries(varnsgen_bench_windows PRIVATE varnsgen_headers varnsgen_platform common_imports)
set_target_properties(varnsgen_bench_windows PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${bench_windows_dir})
add_dependencies(varnsgen_bench_windows bench_null_common)
add_custom_command(TARGET varnsgen_bench_windows POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:varnsgen> ${bench_windows_dir}
    COMMENT "Placing varnsgen.dll beside the Windows benchmark")
add_dependencies(varnsgen_bench_windows varnsgen)
