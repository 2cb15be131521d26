# Account: sign-in, token check, profile and the stored session.
find_package(Qt5 5.15 REQUIRED COMPONENTS DBus)
find_package(Qt5Keychain REQUIRED)
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AccountInput.h
    ${CMAKE_CURRENT_LIST_DIR}/AccountInput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TokenStore.h
    ${CMAKE_CURRENT_LIST_DIR}/TokenStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserController.h
    ${CMAKE_CURRENT_LIST_DIR}/UserController.cpp
)
target_link_libraries(lumelo_core PUBLIC Qt5::DBus qt5keychain)
