# The Debian package, built by CPack (scripts/package). Library dependencies come from the
# built files through dpkg-shlibdeps; the QML modules the screens import, which no tool sees,
# come from app/desktop/qml-packages.txt.
file(STRINGS ${CMAKE_SOURCE_DIR}/app/desktop/qml-packages.txt _qml_lines REGEX "^[^#]")
set(_qml_packages)
foreach(_line ${_qml_lines})
    string(REGEX REPLACE "^([^ ]+) +(.*)$" "\\2" _packages "${_line}")
    string(REPLACE " " ";" _packages "${_packages}")
    list(APPEND _qml_packages ${_packages})
endforeach()
list(REMOVE_DUPLICATES _qml_packages)
list(SORT _qml_packages)
# Qt Quick draws with OpenGL: Mesa's drivers give it one on any machine.
list(APPEND _qml_packages libgl1-mesa-dri)
string(REPLACE ";" ", " _depends "${_qml_packages}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Lumelo)
set(CPACK_PACKAGE_CONTACT "Lumelo <support@lumelo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for the books you own and for PDF and EPUB files")
# The long description; CPack puts the summary above it and marks its empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumelo is a desktop reader for the books you own in the online book store:
sign in with your mobile number or e-mail and a one-time code, see your
library as shelves of covers, search it, and read PDF and EPUB books while
they are still downloading.

It also opens the PDF and EPUB files on your computer, from the file
manager, the command line, its Open dialog or a drop on its window, and
keeps the place you left each book at. Persian (right to left) and English.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://lumelo.app/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
# The package is made from what is built; cpack builds nothing more.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
