# The executable: the entry, the download element's start-up registration and the resources.
include(${CMAKE_CURRENT_LIST_DIR}/../fonts/fonts.cmake)

add_executable(lumelo
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuickDownloadStartup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../qml/qml.qrc
    ${LUMELO_FONTS_QRC}
)
target_link_libraries(lumelo PRIVATE lumelo_core)
lumelo_warnings(lumelo)
