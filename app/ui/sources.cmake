# Application controller, network cache factory, UI utilities and the shelf layout item.
set(_ui ${CMAKE_CURRENT_LIST_DIR})
target_sources(lumelo_core PRIVATE
    ${_ui}/Utilities.h ${_ui}/Utilities.cpp
    ${_ui}/UiUtilities.h ${_ui}/UiUtilities.cpp
    ${_ui}/Clipboard.h ${_ui}/Clipboard.cpp
    ${_ui}/CachedNetFactory.h ${_ui}/CachedNetFactory.cpp
    ${_ui}/ImageBudget.h ${_ui}/ImageBudget.cpp
    ${_ui}/CoverImageProvider.h ${_ui}/CoverImageProvider.cpp
    ${_ui}/CoverImageResponse.h ${_ui}/CoverImageResponse.cpp
    ${_ui}/AppController.h ${_ui}/AppController.cpp
    ${_ui}/HorizontalShelfList.h ${_ui}/HorizontalShelfList.cpp
    ${_ui}/StoreSite.h ${_ui}/StoreSite.cpp
)
