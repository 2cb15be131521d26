# ASan+UBSan for the whole tree. vptr is off: Qt's libraries are not instrumented.
if(LUMELO_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_san})
    add_link_options(${_san})
endif()
