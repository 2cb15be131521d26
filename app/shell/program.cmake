# The executable: the entry; the resources and the download element's registration come with lumelo_qml.
add_executable(lumelo
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
)
target_link_libraries(lumelo PRIVATE lumelo_core lumelo_qml)
lumelo_warnings(lumelo)
