# What every host of the program's QML holds: the root files (qml.qrc), one resource file per
# module folder (found through the import path "qrc:/"), the fonts and the download element's
# start-up registration. An object library, so that the program, the QML tests and the gallery
# are built from the very same parts and no static initializer is dropped by the linker.
include(${CMAKE_CURRENT_LIST_DIR}/../fonts/fonts.cmake)

set(LUMELO_QML_MODULES Styles QmlComponents QmlComponents/Composed QmlInternalPages JsUtilities UiEffects)
# The intro page's parts and the frameless window's controls.
list(APPEND LUMELO_QML_MODULES QmlInternalPages/IntroPage QmlInternalPages/WindowFrame)
# The home page's parts: shelves, covers, dialogs, drawer.
list(APPEND LUMELO_QML_MODULES QmlInternalPages/HomePage)
# The reader screens.
list(APPEND LUMELO_QML_MODULES Readers Readers/PDF)
# The EPUB reader.
list(APPEND LUMELO_QML_MODULES Readers/Epub)
set(_qrc_files ${CMAKE_CURRENT_LIST_DIR}/qml.qrc ${LUMELO_FONTS_QRC})
foreach(module ${LUMELO_QML_MODULES})
    get_filename_component(_name ${module} NAME)
    list(APPEND _qrc_files ${CMAKE_CURRENT_LIST_DIR}/${module}/${_name}.qrc)
endforeach()

add_library(lumelo_qml OBJECT ${_qrc_files} ${CMAKE_CURRENT_LIST_DIR}/../shell/QuickDownloadStartup.cpp)
target_link_libraries(lumelo_qml PRIVATE lumelo_core)
lumelo_warnings(lumelo_qml)
# The readers read the reason of a failed book as text.
target_sources(lumelo_qml PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Readers/ReaderErrorText.cpp)
# The font files the EPUB reader's engine reads from disk.
target_sources(lumelo_qml PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Readers/Epub/EpubFontFiles.cpp)
