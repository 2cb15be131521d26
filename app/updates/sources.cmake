# Updates: the release feed check and the installer-driven update.
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Package.h
    ${CMAKE_CURRENT_LIST_DIR}/Package.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Updater.h
    ${CMAKE_CURRENT_LIST_DIR}/Updater.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateController.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateController.cpp
)
