# The fonts the program ships under ":/fonts/": Vazirmatn for text (its text, UI and Persian-digit
# families in nine weights each), Font Awesome 5 Free for icons: 30 files,
# installed by scripts/setup into third_party/node_modules. The resource list is written at
# configure time from whatever those folders hold.
set(_modules ${CMAKE_SOURCE_DIR}/third_party/node_modules)
file(GLOB _font_files CONFIGURE_DEPENDS
    ${_modules}/vazirmatn/fonts/ttf/*.ttf
    ${_modules}/vazirmatn/misc/UI/fonts/ttf/*.ttf
    ${_modules}/vazirmatn/misc/Farsi-Digits/fonts/ttf/*.ttf
    ${_modules}/@fortawesome/fontawesome-free/webfonts/fa-*.ttf)
list(SORT _font_files)
list(LENGTH _font_files _font_count)
if(_font_count EQUAL 0)
    message(WARNING "Lumelo fonts: none found under ${_modules}; run scripts/setup")
else()
    message(STATUS "Lumelo fonts: ${_font_count} files")
endif()

set(_qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/fonts\">\n")
foreach(_font ${_font_files})
    get_filename_component(_name ${_font} NAME)
    string(APPEND _qrc "    <file alias=\"${_name}\">${_font}</file>\n")
endforeach()
string(APPEND _qrc "</qresource>\n</RCC>\n")
set(LUMELO_FONTS_QRC ${CMAKE_CURRENT_BINARY_DIR}/fonts/fonts.qrc)
file(CONFIGURE OUTPUT ${LUMELO_FONTS_QRC} CONTENT "${_qrc}" @ONLY)
