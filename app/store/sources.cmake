# The store client: the HTTP worker, the store protocol and its parsers, the server addresses.
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HttpFilePart.h
    ${CMAKE_CURRENT_LIST_DIR}/HttpFilePart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpRequestParams.h
    ${CMAKE_CURRENT_LIST_DIR}/HttpRequestParams.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpRequestWorker.h
    ${CMAKE_CURRENT_LIST_DIR}/HttpRequestWorker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoginSMSData.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginSMSFallbackData.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginVerifyData.h
    ${CMAKE_CURRENT_LIST_DIR}/Response.h
    ${CMAKE_CURRENT_LIST_DIR}/Response.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PayloadValue.h
    ${CMAKE_CURRENT_LIST_DIR}/PayloadValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoreLink.h
    ${CMAKE_CURRENT_LIST_DIR}/StoreLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoreParsers.h
    ${CMAKE_CURRENT_LIST_DIR}/StoreParsers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetController.h
    ${CMAKE_CURRENT_LIST_DIR}/NetController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServerSettings.h
    ${CMAKE_CURRENT_LIST_DIR}/ServerSettings.cpp
)
