# The web edition, built by emscripten: the toolkit-free core (base/, scene/, data/, the music's
# logic, Unit1) and the page's front end in web/. The site it makes in ${POWAPON_SITE_DIR} is plain
# files for any static host; it serves the desktop build's app folder (cg/, dat/) and caption
# atlas, so that both editions show the same files.
set(POWAPON_DESKTOP_BUILD "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "The desktop build tree whose app folder and caption atlas the site serves")
set(POWAPON_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# Without -fexceptions emscripten drops every catch block, and an error would skip its report.
target_compile_options(powapon_build_settings INTERFACE -fexceptions)
target_link_options(powapon_build_settings INTERFACE -fexceptions)

if(BUILD_TESTING)
  enable_testing()
endif()

add_subdirectory(base)
add_subdirectory(scene)
add_subdirectory(data)
add_subdirectory(music)
add_subdirectory(app)
add_subdirectory(web)
