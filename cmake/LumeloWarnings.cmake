# Warnings every target of ours builds with; third-party headers come in as system includes.
add_library(lumelo_warnings INTERFACE)
target_compile_options(lumelo_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wno-unused-parameter
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>)

# Adds our warnings to a target.
function(lumelo_warnings target)
    target_link_libraries(${target} PRIVATE lumelo_warnings)
endfunction()
