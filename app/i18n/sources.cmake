# Translations: the .ts sources here are compiled by lrelease into ":/i18n/*.qm", a resource
# of lumelo_core. lumelo::initTranslationResources() keeps it from being dropped by the linker.
set(_i18n_src ${CMAKE_CURRENT_LIST_DIR})
set(_i18n_out ${CMAKE_CURRENT_BINARY_DIR}/i18n)
set(_i18n_ts ${_i18n_src}/lumelo_fa_IR.ts ${_i18n_src}/lumelo_en_US.ts)
set_source_files_properties(${_i18n_ts} PROPERTIES OUTPUT_LOCATION ${_i18n_out})
qt5_add_translation(_i18n_qm ${_i18n_ts})

# The resource file lists the .qm files beside it, in the build tree.
set(_i18n_qrc ${_i18n_out}/lumelo_i18n.qrc)
file(MAKE_DIRECTORY ${_i18n_out})
file(CONFIGURE OUTPUT ${_i18n_qrc} CONTENT [[
<RCC>
    <qresource prefix="/i18n">
        <file>lumelo_fa_IR.qm</file>
        <file>lumelo_en_US.qm</file>
    </qresource>
</RCC>
]])
set_source_files_properties(${_i18n_qrc} PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(_i18n_rcc ${_i18n_qrc})

target_sources(lumelo_core PRIVATE
    ${_i18n_src}/TranslationResources.h ${_i18n_src}/TranslationResources.cpp
    ${_i18n_ts} ${_i18n_qm} ${_i18n_rcc}
)
