# lumelo_add_test(NAME SOURCES a.cpp ... LIBS x y [QML] [TIMEOUT s] [ENV A=b ...] [INPUTS f.qml ...])
# One QtTest executable, registered with CTest. QML tests see the build tree's QML modules.
# With INPUTS, every input file is its own CTest test "NAME/<file name>", run as "NAME -input
# <file>" in a process of its own (QtQuickTest's mains), so that they run in parallel.
# Every test runs through cmake/run-test: its own config, data, cache and temporary folders,
# and for QML tests an X display and a runtime folder of their own, so no test waits for
# another's display.
function(lumelo_add_test name)
    cmake_parse_arguments(T "QML" "TIMEOUT" "SOURCES;LIBS;ENV;INPUTS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test testsupport ${T_LIBS})
    lumelo_warnings(${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 180)
    endif()
    set(env "LUMELO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data" "LUMELO_FIXTURES=${CMAKE_BINARY_DIR}/fixtures"
            "QML2_IMPORT_PATH=${LUMELO_QML_DIR}" "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            ${T_ENV})
    set(runner ${CMAKE_SOURCE_DIR}/cmake/run-test)
    if(T_QML)
        list(APPEND runner --display)
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set(tests)
    if(T_INPUTS)
        foreach(input ${T_INPUTS})
            get_filename_component(input_name ${input} NAME_WE)
            add_test(NAME ${name}/${input_name} COMMAND ${runner} $<TARGET_FILE:${name}> -input ${input})
            list(APPEND tests ${name}/${input_name})
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
        set(tests ${name})
    endif()
    set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
