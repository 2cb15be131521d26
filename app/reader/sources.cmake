# The book session: the road from a book's address to its engine document.
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BookContent.h
    ${CMAKE_CURRENT_LIST_DIR}/BookContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookSession.h
    ${CMAKE_CURRENT_LIST_DIR}/BookSession.cpp
)
