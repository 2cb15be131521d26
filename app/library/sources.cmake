# Library: the book list model, the controller that loads, searches and details books, and
# the places the reader left books at, and the annotations kept for each book.
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BookModel.h
    ${CMAKE_CURRENT_LIST_DIR}/BookModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookController.h
    ${CMAKE_CURRENT_LIST_DIR}/BookController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalBooks.h
    ${CMAKE_CURRENT_LIST_DIR}/LocalBooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeptLibrary.h
    ${CMAKE_CURRENT_LIST_DIR}/KeptLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeptDownloads.h
    ${CMAKE_CURRENT_LIST_DIR}/KeptDownloads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReaderPreferences.h
    ${CMAKE_CURRENT_LIST_DIR}/ReaderPreferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadingPosition.h
    ${CMAKE_CURRENT_LIST_DIR}/ReadingPosition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnnotationLocation.h
    ${CMAKE_CURRENT_LIST_DIR}/AnnotationLocation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Annotations.h
    ${CMAKE_CURRENT_LIST_DIR}/Annotations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShelfModel.h
    ${CMAKE_CURRENT_LIST_DIR}/ShelfModel.cpp
)
