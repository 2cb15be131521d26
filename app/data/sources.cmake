# Data objects the screens see: the signed-in user and the library's books.
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UserData.h
    ${CMAKE_CURRENT_LIST_DIR}/UserData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookRate.h
    ${CMAKE_CURRENT_LIST_DIR}/BookRate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InvolvedPerson.h
    ${CMAKE_CURRENT_LIST_DIR}/InvolvedPerson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookData_Attribute.h
    ${CMAKE_CURRENT_LIST_DIR}/BookData_Attribute.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookData_Product.h
    ${CMAKE_CURRENT_LIST_DIR}/BookData_Product.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookExtraData.h
    ${CMAKE_CURRENT_LIST_DIR}/BookExtraData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookData.h
    ${CMAKE_CURRENT_LIST_DIR}/BookData.cpp
)
