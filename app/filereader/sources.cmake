# File access: a book URL, local or remote, as an open, readable, seekable device.
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileReader.h
    ${CMAKE_CURRENT_LIST_DIR}/FileReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookType.h
    ${CMAKE_CURRENT_LIST_DIR}/BookType.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RemoteSource.h
    ${CMAKE_CURRENT_LIST_DIR}/RemoteSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeptBooks.h
    ${CMAKE_CURRENT_LIST_DIR}/KeptBooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeptIndex.h
    ${CMAKE_CURRENT_LIST_DIR}/KeptIndex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeptRefresh.h
    ${CMAKE_CURRENT_LIST_DIR}/KeptRefresh.cpp
)
