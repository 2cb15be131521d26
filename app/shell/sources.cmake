# The application shell: start-up, graphics set-up, fonts, log files, crash reports and the
# download element. The entry itself lives in program.cmake.
set(LUMELO_SENTRY_DSN "" CACHE STRING "Crash-report server DSN; empty keeps every report on this machine")
# A development build finds its own libraries through its run path (CMAKE_BUILD_RPATH), not
# through PATH. A release build compiles no folder of the build in: a build made under /tmp
# would let another user put plug-ins there. It finds its plug-ins beside itself (../qml).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    set(_extra_qml_default "")
else()
    set(_extra_qml_default "${LUMELO_QML_DIR}")
endif()
set(LUMELO_EXTRA_QML_IMPORTS "${_extra_qml_default}" CACHE STRING "Further QML import folders, separated by ' -D'")
if(LUMELO_SENTRY_DSN STREQUAL "")
    message(STATUS "Lumelo crash reports: no DSN, reports stay queued in the data folder")
else()
    message(STATUS "Lumelo crash reports: sent to the configured DSN")
endif()
message(STATUS "Lumelo extra QML imports: ${LUMELO_EXTRA_QML_IMPORTS}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/ShellSettings.h.in ${CMAKE_CURRENT_BINARY_DIR}/shell/ShellSettings.h @ONLY)

set(_shell ${CMAKE_CURRENT_LIST_DIR})
target_sources(lumelo_core PRIVATE
    ${CMAKE_CURRENT_BINARY_DIR}/shell/ShellSettings.h
    ${_shell}/SearchPath.h ${_shell}/SearchPath.cpp
    ${_shell}/GraphicsConfig.h ${_shell}/GraphicsConfig.cpp
    ${_shell}/FontLoader.h ${_shell}/FontLoader.cpp
    ${_shell}/Startup.h ${_shell}/Startup.cpp
    ${_shell}/SingleInstance.h ${_shell}/SingleInstance.cpp
    ${_shell}/QmlTypes.h ${_shell}/QmlTypes.cpp
    ${_shell}/Logger.h ${_shell}/Logger.cpp
    ${_shell}/UrlRedaction.h ${_shell}/UrlRedaction.cpp
    ${_shell}/OfflineLogger.h ${_shell}/OfflineLogger.cpp
    ${_shell}/CrashReporting.h ${_shell}/CrashReporting.cpp
    ${_shell}/sentry/sentry.h ${_shell}/sentry/sentry.cpp
    ${_shell}/sentry/ReportQueue.h ${_shell}/sentry/ReportQueue.cpp
    ${_shell}/sentry/ReportUploader.h ${_shell}/sentry/ReportUploader.cpp
    ${_shell}/sentry/CrashRecorder.h ${_shell}/sentry/CrashRecorder.cpp
    ${_shell}/quickdownload/QuickDownload.h ${_shell}/quickdownload/QuickDownload.cpp
    ${_shell}/quickdownload/QuickDownloadMaster.h ${_shell}/quickdownload/QuickDownloadMaster.cpp
)
target_include_directories(lumelo_core PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
# Log lines carry the source file and line, also in release builds.
target_compile_definitions(lumelo_core PUBLIC QT_MESSAGELOGCONTEXT)
