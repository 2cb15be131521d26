# What `cmake --install` puts under the prefix, the usual folders of a Linux desktop program:
#   bin/lumelo                                  the program (run path: ../lib/lumelo)
#   lib/lumelo/                                 its libraries, private to it
#   lib/lumelo/qml/orvane/...                   its two QML plug-ins (found beside the program)
#   share/applications, share/metainfo          the desktop entry and AppStream metadata
#   share/icons/hicolor/*/apps                  the icon in every size, from one SVG source
#   share/mime/packages                         the store's container type
#   share/doc/lumelo, share/man/man1            copyright, changelog and the manual page
# and, through CPack, the Debian package (cmake/LumeloPackage.cmake).
set(LUMELO_APP_ID app.lumelo.Lumelo)
set(LUMELO_INSTALL_LIBDIR lib/lumelo)
set(LUMELO_INSTALL_QMLDIR ${LUMELO_INSTALL_LIBDIR}/qml)
set(_desktop ${CMAKE_SOURCE_DIR}/app/desktop)
set(_out ${CMAKE_BINARY_DIR}/desktop)
file(MAKE_DIRECTORY ${_out})

# Run paths relative to each file, so that the installed program runs from any prefix.
set_target_properties(lumelo PROPERTIES INSTALL_RPATH "$ORIGIN/../${LUMELO_INSTALL_LIBDIR}")
set_target_properties(common folion zel_reader PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(FolionQml PROPERTIES INSTALL_RPATH "$ORIGIN/../../../..")
set_target_properties(ZelReaderQml PROPERTIES INSTALL_RPATH "$ORIGIN/../../..")

install(TARGETS lumelo RUNTIME DESTINATION bin)
install(TARGETS common folion zel_reader LIBRARY DESTINATION ${LUMELO_INSTALL_LIBDIR})
install(TARGETS FolionQml LIBRARY DESTINATION ${LUMELO_INSTALL_QMLDIR}/orvane/folion/qmlcomponents)
install(FILES ${CMAKE_SOURCE_DIR}/folionqml/qmldir DESTINATION ${LUMELO_INSTALL_QMLDIR}/orvane/folion/qmlcomponents)
install(TARGETS ZelReaderQml LIBRARY DESTINATION ${LUMELO_INSTALL_QMLDIR}/orvane/zelreader)
install(FILES ${CMAKE_SOURCE_DIR}/zel_reader_qml/qmldir DESTINATION ${LUMELO_INSTALL_QMLDIR}/orvane/zelreader)

install(FILES ${_desktop}/${LUMELO_APP_ID}.desktop DESTINATION share/applications)
string(TIMESTAMP LUMELO_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${_desktop}/${LUMELO_APP_ID}.metainfo.xml.in ${_out}/${LUMELO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_out}/${LUMELO_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_desktop}/${LUMELO_APP_ID}.mime.xml DESTINATION share/mime/packages RENAME ${LUMELO_APP_ID}.xml)

# Icons: every hicolor size rendered from the one SVG by the program's own SVG renderer.
set(LUMELO_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_icons)
foreach(size ${LUMELO_ICON_SIZES})
    set(_png ${_out}/icons/${size}/${LUMELO_APP_ID}.png)
    add_custom_command(OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons/${size}
        # A build tool: the sanitizer build's leak check has no say over the fonts Qt keeps at exit.
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:svgrender>
                ${_desktop}/${LUMELO_APP_ID}.svg ${_png} ${size}x${size}
        DEPENDS svgrender ${_desktop}/${LUMELO_APP_ID}.svg
        COMMENT "Rendering the ${size}x${size} icon")
    list(APPEND _icons ${_png})
    install(FILES ${_png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${_desktop}/${LUMELO_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)

# The Debian changelog, compressed as Debian's tools do (-n: no name or time inside).
string(TIMESTAMP LUMELO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${_desktop}/changelog.in ${_out}/changelog @ONLY)
add_custom_command(OUTPUT ${_out}/changelog.gz
    COMMAND gzip -9nfk ${_out}/changelog
    DEPENDS ${_out}/changelog
    COMMENT "Compressing the changelog")
install(FILES ${_out}/changelog.gz ${_desktop}/copyright DESTINATION share/doc/lumelo)
add_custom_command(OUTPUT ${_out}/lumelo.1.gz
    COMMAND gzip -9nc ${_desktop}/lumelo.1 > ${_out}/lumelo.1.gz
    DEPENDS ${_desktop}/lumelo.1
    COMMENT "Compressing the manual page")
install(FILES ${_out}/lumelo.1.gz DESTINATION share/man/man1)

add_custom_target(lumelo_desktop_files ALL DEPENDS ${_icons} ${_out}/changelog.gz ${_out}/lumelo.1.gz)

include(${CMAKE_SOURCE_DIR}/cmake/LumeloPackage.cmake)
