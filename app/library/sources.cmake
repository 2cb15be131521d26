# Library: the book list model and the controller that loads, searches and details books.
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BookModel.h
    ${CMAKE_CURRENT_LIST_DIR}/BookModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookController.h
    ${CMAKE_CURRENT_LIST_DIR}/BookController.cpp
)
